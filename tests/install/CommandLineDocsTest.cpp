// The manual page and the bash completion of zolta-cli against the
// program's own --help: every subcommand and every option it lists must be
// documented and completed, and neither may offer an option it lacks.
// Subcommands are discovered from --help, so a new one fails here until it
// is documented.

#include "cli/CliRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Standard output of a shell command; fails the test on a non-zero status.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run: " << command;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The options and subcommands of one --help page: the first word of each
// entry line that starts with a dash, in any section (split at commas:
// "-o,--output"), and of each entry under "Subcommands:".
struct HelpPage {
  std::set<std::string> options, subcommands;
};

HelpPage ParseHelp(const std::string& text) {
  HelpPage page;
  std::string section;
  for (const std::string& line : Lines(text)) {
    if (!line.empty() && line[0] != ' ') {
      section = line;
      continue;
    }
    if (line.size() < 3 || line[2] == ' ') continue; // blank, or a wrapped description
    const std::string first = line.substr(2, line.find(' ', 2) - 2);
    if (first[0] == '-') { // under "Options:" or the heading of an option group
      std::istringstream names(first);
      for (std::string name; std::getline(names, name, ',');) page.options.insert(name);
    } else if (section == "Subcommands:") {
      page.subcommands.insert(first);
    }
  }
  return page;
}

HelpPage Help(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> withHelp = args;
  withHelp.push_back("--help");
  const CliResult r = RunCli(dir, withHelp);
  EXPECT_EQ(r.status, 0) << r.err;
  return ParseHelp(r.out);
}

// Option-like words (-x, --long-name) in a piece of rendered text.
std::set<std::string> OptionWords(const std::string& text) {
  static const std::regex word("(^|[^A-Za-z0-9_-])(--?[A-Za-z][A-Za-z0-9-]*)");
  std::set<std::string> words;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
    words.insert((*it)[2].str());
  return words;
}

// The manual page as plain text, wide enough that nothing wraps or
// hyphenates, cut into sections: "OPTIONS" for a top-level section, the
// subcommand's name for a subsection.
std::map<std::string, std::string> ManSections(const std::string& page) {
  const std::string text = Shell("groff -man -Tascii -rLL=250n -rHY=0 -P-c -P-b -P-u " + Quote(page));
  std::map<std::string, std::string> sections;
  std::string current;
  for (const std::string& line : Lines(text)) {
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    if (indent == 0 || indent == 3)
      current = line.substr(indent);
    else
      sections[current] += line + "\n";
  }
  return sections;
}

// What the installed completion offers for the command line `words`, the
// last word being the one under the cursor. Goes through `complete -p`, so
// the registration for zolta-cli is tested too.
std::set<std::string> Completions(const std::vector<std::string>& words) {
  std::string script = "source " + Quote(ZOLTA_COMPLETION_FILE) +
                       "; f=$(complete -p zolta-cli | sed -n 's/.*-F \\([^ ]*\\).*/\\1/p');"
                       " COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); \"$f\" zolta-cli;"
                       " printf '%s\\n' \"${COMPREPLY[@]}\"";
  std::string command = "bash -c " + Quote(script) + " bash";
  for (const std::string& w : words) command += " " + Quote(w);
  std::set<std::string> offered;
  for (const std::string& line : Lines(Shell(command)))
    if (!line.empty()) offered.insert(line);
  return offered;
}

class CommandLineDocsTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "/zolta-docs";
    Shell("mkdir -p " + Quote(dir_));
    top_ = Help({}, dir_);
    ASSERT_FALSE(top_.subcommands.empty()) << "no subcommands found in zolta-cli --help";
    ASSERT_TRUE(top_.options.count("--version"));
  }
  std::string dir_;
  HelpPage top_;
};

TEST_F(CommandLineDocsTest, ManualPageHasEverySubcommandAndOption) {
  auto sections = ManSections(ZOLTA_MAN_CLI_PAGE);
  for (const std::string& option : top_.options)
    EXPECT_TRUE(OptionWords(sections["OPTIONS"]).count(option)) << "OPTIONS lacks " << option;
  for (const std::string& sub : top_.subcommands) {
    SCOPED_TRACE(sub);
    ASSERT_TRUE(sections.count(sub)) << "no subsection for the subcommand " << sub;
    const std::set<std::string> documented = OptionWords(sections[sub]);
    const HelpPage page = Help({sub}, dir_);
    for (const std::string& option : page.options)
      EXPECT_TRUE(documented.count(option)) << "the subsection lacks " << option;
    for (const std::string& word : documented)
      EXPECT_TRUE(page.options.count(word))
          << "the subsection documents " << word << ", which " << sub << " does not take";
  }
}

TEST_F(CommandLineDocsTest, CompletionOffersEverySubcommandAndOption) {
  EXPECT_EQ(Completions({"zolta-cli", ""}), top_.subcommands);
  EXPECT_EQ(Completions({"zolta-cli", "-"}), top_.options);
  for (const std::string& sub : top_.subcommands) {
    SCOPED_TRACE(sub);
    EXPECT_EQ(Completions({"zolta-cli", sub, "-"}), Help({sub}, dir_).options);
    EXPECT_EQ(Completions({"zolta-cli", "-v", sub, "-"}), Help({sub}, dir_).options);
  }
}

TEST_F(CommandLineDocsTest, CompletionOffersTheValuesOfChoiceOptionsAndFileNames) {
  const std::string kCorpus = ZOLTA_CORPUS_DIR;
  struct Case {
    std::vector<std::string> words;
    std::set<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{"zolta-cli", "synth", "--method", ""}, {"osc", "phase", "ifft", "pvoc"}},
      {{"zolta-cli", "convert", "in.sdif", "--format", "text-"}, {"text-frames", "text-partials"}},
      {{"zolta-cli", "synth", "--data-format", "32"}, {"32\\ bit\\ PCM", "32\\ bit\\ float"}},
      {{"zolta-cli", "subtract", "--file-format", "\"WAV"}, {"WAV\\ \\(Microsoft\\)"}},
      {{"zolta-cli", "analyze", "--resolution", ""}, {}},
      {{"zolta-cli", "info", kCorpus + "/ats-cuda/c"}, {kCorpus + "/ats-cuda/cl.ats"}},
      {{"zolta-cli", "synth", "-o", kCorpus + "/ats-cuda/v"}, {kCorpus + "/ats-cuda/viola.ats"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Completions(c.words), c.expected) << c.words[c.words.size() - 2];
}

// The values completed for convert's --format are exactly the choices that
// convert --help lists.
TEST_F(CommandLineDocsTest, CompletedFormatsAreTheOnesConvertAccepts) {
  const CliResult r = RunCli(dir_, {"convert", "--help"});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex("--format TEXT:\\{([^}]*)\\}")));
  std::set<std::string> accepted;
  std::istringstream names(m[1].str());
  for (std::string name; std::getline(names, name, ',');) accepted.insert(name);
  EXPECT_EQ(Completions({"zolta-cli", "convert", "--format", ""}), accepted);
}

} // namespace
