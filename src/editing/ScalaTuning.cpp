/*
 * Reads Scala scale text into a ZTTuning. ReadScalaTuning loads the file's bytes, stopping once
 * past the size limit, and hands them to ParseScalaTuning. The parser drops comment lines, then
 * reads the description, the count and the pitch lines in that order, turning each pitch into
 * cents through ParsePitch and reducing all but the last pitch into one period. Every refusal
 * fills error with the name, the file's own line number and a reason. The tuning's fields are
 * written only after every check has passed.
 */
#include "editing/ScalaTuning.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A line kept after comment lines are dropped, paired with its position in the whole text so that
// messages can point at it.
struct Line {
  int number; // 1-based
  std::string text;
};

// True only for a non-empty run of ASCII digits, so a sign, a space or an empty denominator as in
// "3/" fails.
bool IsDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// White space other than the newline, which the line splitting has already used up.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsSpace(s[a])) ++a;
  while (b > a && IsSpace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// The first word of a line, after leading white space.
std::string FirstWord(const std::string& s) {
  size_t a = 0;
  while (a < s.size() && IsSpace(s[a])) ++a;
  size_t b = a;
  while (b < s.size() && !IsSpace(s[b])) ++b;
  return s.substr(a, b - a);
}

// A cents value: an optional sign, digits with one "." somewhere, at least
// one digit.
bool ParseCents(const std::string& word, double& cents) {
  // Precondition: word is not empty, since ParsePitch checks FirstWord's result first. The sign is
  // skipped and every other character must be a digit or the dot, so "+.", "1.2.3" and "1e3." are
  // refused and strtod only ever sees plain decimal text such as "-5." or ".5".
  size_t i = (word[0] == '+' || word[0] == '-') ? 1 : 0;
  int digits = 0, dots = 0;
  for (size_t k = i; k < word.size(); ++k) {
    if (word[k] == '.')
      ++dots;
    else if (word[k] >= '0' && word[k] <= '9')
      ++digits;
    else
      return false;
  }
  if (dots != 1 || digits == 0) return false;
  // errno is cleared so that an ERANGE left by an earlier call is not taken for one from this
  // conversion.
  errno = 0;
  cents = std::strtod(word.c_str(), nullptr);
  return errno != ERANGE && std::isfinite(cents);
}

// One pitch line into cents; false with the reason.
bool ParsePitch(const std::string& line, double& cents, std::string& why) {
  const std::string word = FirstWord(line);
  if (word.empty()) {
    why = "an empty line where a pitch was expected";
    return false;
  }
  // A dot anywhere in the first word makes it cents; whatever follows the first white space, such
  // as a trailing remark, is ignored.
  if (word.find('.') != std::string::npos) {
    if (!ParseCents(word, cents)) {
      why = "\"" + word + "\" is not a number of cents";
      return false;
    }
    // Refuses magnitudes above a million cents, even when the value is finite.
    if (std::fabs(cents) > 1.0e6) {
      why = "\"" + word + "\" cents is beyond any tuning";
      return false;
    }
    return true;
  }
  // Without a slash the whole word is the numerator and the denominator is "1", so "5" means 5/1.
  // A trailing slash leaves an empty denominator, which IsDigits refuses.
  const size_t slash = word.find('/');
  const std::string num = word.substr(0, slash);
  const std::string den = slash == std::string::npos ? "1" : word.substr(slash + 1);
  if (!IsDigits(num) || !IsDigits(den)) {
    why = "\"" + word + "\" is neither cents (with a \".\") nor a ratio of positive whole numbers (a/b)";
    return false;
  }
  // A very long digit string makes strtod return infinity, which the check below refuses; "0" in
  // either place is refused as not above 0.
  const double a = std::strtod(num.c_str(), nullptr), b = std::strtod(den.c_str(), nullptr);
  if (!(a > 0.0) || !(b > 0.0) || !std::isfinite(a) || !std::isfinite(b)) {
    why = "the ratio \"" + word + "\" must be of whole numbers above 0";
    return false;
  }
  // Example: 3/2 gives 1200 × (log2 3 − 1) ≈ 701.955 cents, and 2/1 gives 1200.
  cents = 1200.0 * (std::log2(a) - std::log2(b));
  if (!std::isfinite(cents)) {
    why = "the ratio \"" + word + "\" is out of range";
    return false;
  }
  return true;
}

} // namespace

bool ParseScalaTuning(const std::string& text, const std::string& name, ZTTuning& tuning,
                      std::string& error) {
  const std::string where = "\"" + name + "\"";
  // Checked before any splitting, so an oversize text never builds a line vector.
  if (static_cast<long>(text.size()) > kScalaMaxFileBytes) {
    error = where + " is larger than 1 MiB; it is not a Scala tuning.";
    return false;
  }
  if (text.find('\0') != std::string::npos) {
    error = where + " holds a zero byte; it is not a Scala tuning (a text file).";
    return false;
  }
  // The lines that are not comments.
  std::vector<Line> lines;
  int number = 0;
  size_t start = 0;
  // Splits on \n only, and a \r just before it is dropped so CRLF files read alike. Lines with "!"
  // in the first column are dropped but still counted, so line numbers match the file; a "!" after
  // leading white space is not a comment. Text ending in \n yields no extra empty line.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++number;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] != '!') lines.push_back({number, line});
    start = end + 1;
  }
  if (lines.empty()) {
    error = where + " has no description line; it is not a Scala tuning.";
    return false;
  }
  // lines[0] is the description and lines[1] the count; the pitches start at lines[2].
  if (lines.size() < 2) {
    error = where + " has no line giving the number of pitches after its description.";
    return false;
  }
  const Line& countLine = lines[1];
  const std::string countText = Trimmed(countLine.text);
  // At most six digits keeps atoi within int range; a value such as 999999 is then refused by the
  // limit below.
  if (!IsDigits(countText) || countText.size() > 6) {
    error = where + " line " + std::to_string(countLine.number) + ": \"" + countText +
            "\" is not the number of pitches (a whole number).";
    return false;
  }
  const int count = std::atoi(countText.c_str());
  if (count < 1) {
    error = where + " line " + std::to_string(countLine.number) + ": the tuning has no pitches.";
    return false;
  }
  if (count > kScalaMaxPitches) {
    error = where + " line " + std::to_string(countLine.number) + ": " + countText +
            " pitches are more than " + std::to_string(kScalaMaxPitches) + ".";
    return false;
  }
  // Blank non-comment lines count as available here, but a blank one among the first count lines
  // is refused by ParsePitch.
  const int available = static_cast<int>(lines.size()) - 2;
  if (available < count) {
    // Trailing blank lines are not pitches: say how many pitch lines there are.
    error = where + " declares " + std::to_string(count) + " pitches on line " +
            std::to_string(countLine.number) + " but has only " + std::to_string(available) +
            " lines after it.";
    return false;
  }
  std::vector<double> cents(count);
  for (int i = 0; i < count; ++i) {
    const Line& line = lines[2 + i];
    std::string why;
    if (!ParsePitch(line.text, cents[i], why)) {
      error = where + " line " + std::to_string(line.number) + ": " + why + ".";
      return false;
    }
  }
  // After the declared pitches only blank lines may follow; any other text means more pitches than
  // declared.
  for (size_t i = 2 + count; i < lines.size(); ++i) {
    if (Trimmed(lines[i].text).empty()) continue;
    error = where + " line " + std::to_string(lines[i].number) + ": more pitches than the " +
            std::to_string(count) + " declared on line " + std::to_string(countLine.number) + ".";
    return false;
  }
  // The last pitch is the period, for example 2/1 = 1200 cents. A period of 0 or less (1/1, or
  // "-5.") is refused. lines[1 + count] is the last pitch line.
  const double period = cents.back();
  if (!(period > 0.0)) {
    error = where + " line " + std::to_string(lines[1 + count].number) +
            ": the last pitch is the period (the octave) and must be above 1/1.";
    return false;
  }
  std::vector<double> degrees{0.0};
  // Every pitch but the period is reduced into [0, period): with period 1200, 1900 cents becomes
  // 700 and −100 becomes 1100. The 0 seeded above stands for 1/1.
  for (int i = 0; i + 1 < count; ++i) {
    double d = std::fmod(cents[i], period);
    if (d < 0.0) d += period;
    if (d >= period) d = 0.0; // rounding of a value just below a period
    degrees.push_back(d);
  }
  // Sorts ascending and drops only exact duplicates. A pitch equal to the period reduces to 0 and
  // merges with the seeded 0, while near-equal values such as 3/2 and 701.955 stay distinct.
  std::sort(degrees.begin(), degrees.end());
  degrees.erase(std::unique(degrees.begin(), degrees.end()), degrees.end());
  // The tuning is written only here, so a refused text leaves it as it was; its reference is never
  // touched.
  tuning.degrees = degrees;
  tuning.periodCents = period;
  const std::string description = Trimmed(lines[0].text);
  tuning.name = description.empty() ? name : description;
  return true;
}

bool ReadScalaTuning(const std::string& path, ZTTuning& tuning, std::string& error) {
  // The deleter closes the file on every return path.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    error = "The Scala tuning \"" + path + "\" could not be opened: " + std::strerror(errno) + ".";
    return false;
  }
  std::string text;
  char buffer[8192];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    text.append(buffer, n);
    // Reading stops once past the limit, so at most one buffer beyond kScalaMaxFileBytes is held;
    // ParseScalaTuning then refuses the text as too large.
    if (static_cast<long>(text.size()) > kScalaMaxFileBytes) break; // refused below, unread beyond
  }
  if (std::ferror(file.get())) {
    error = "The Scala tuning \"" + path + "\" could not be read: " + std::strerror(errno) + ".";
    return false;
  }
  // path serves both as the name in messages and as the tuning's name when the description line is
  // empty.
  return ParseScalaTuning(text, path, tuning, error);
}
