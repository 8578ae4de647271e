// The SDIF writers' bytes for varied sets, pinned by a hash: frames, row
// order and offsets must come out exactly as they did when the hashes were
// taken, whatever the writers do inside to be fast. And what a set holds
// comes back whole, however late its times. (Taken with partial indices
// from 1, every offset giving its time back exactly, and the breakpoints of
// one partial at one time in the partial's own order.)

#include "formats/ImportData.h"
#include "formats/SaveData.h"
#include "formats/SdifPartials.h"
#include "support/RecordingHost.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// A fixed pseudo-random sequence in [0, 1).
class Sequence {
public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  float Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(state_ >> 40) / 16777216.0f;
  }

private:
  std::uint64_t state_;
};

// Partials on one common frame grid, as the phase vocoder and the tracker
// without reassignment make them: many equal times across partials.
void GridSet(ZT_ParSet& set) {
  Sequence r(1);
  const float hop = 512.0f / 44100.0f;
  for (int p = 0; p < 300; ++p) {
    const int first = static_cast<int>(r.Next() * 400), length = 1 + static_cast<int>(r.Next() * 60);
    std::vector<std::vector<float>> rows;
    for (int i = 0; i < length; ++i)
      rows.push_back(
          {hop * static_cast<float>(first + i), 50.0f + 10.0f * p + r.Next(), r.Next(), 6 * r.Next() - 3});
    set.AppendElem(MakePartial(4, rows));
  }
}

// Every partial at every frame, as the phase vocoder makes them: the
// writers may take the frames straight from the partials. width 5 adds a
// noise column. With a flaw, one breakpoint of one partial is a little
// late and the set is no such grid.
void FullGridSet(ZT_ParSet& set, int width, bool flaw) {
  Sequence r(6);
  const float hop = 512.0f / 44100.0f;
  for (int p = 0; p < 129; ++p) {
    std::vector<std::vector<float>> rows;
    for (int i = 0; i < 150; ++i) {
      std::vector<float> row = {hop * static_cast<float>(i), 44100.0f / 256.0f * p + r.Next(), r.Next(),
                                6 * r.Next() - 3};
      if (width >= 5) row.push_back(r.Next());
      rows.push_back(row);
    }
    if (flaw && p == 77) rows[40][0] += 1e-4f;
    set.AppendElem(MakePartial(width, rows));
  }
}
void FullGrid(ZT_ParSet& set) { FullGridSet(set, 4, false); }
void FullGridWithNoise(ZT_ParSet& set) { FullGridSet(set, 5, false); }
void FlawedGrid(ZT_ParSet& set) { FullGridSet(set, 4, true); }

// Every partial on its own jittered times, some starting before 0 (each
// reaching past it) and some ending on quarter-second boundaries, with a
// noise column.
void JitterSet(ZT_ParSet& set) {
  Sequence r(2);
  for (int p = 0; p < 400; ++p) {
    float t = p % 17 == 0 ? -0.2f * r.Next() : 6.0f * r.Next();
    const int length = 2 + static_cast<int>(r.Next() * 40);
    std::vector<std::vector<float>> rows;
    for (int i = 0; i < length; ++i) {
      rows.push_back({t, 100.0f + p, r.Next(), r.Next(), r.Next()});
      t += p % 5 == 0 || p % 17 == 0 ? 0.25f : 0.003f + 0.02f * r.Next();
    }
    set.AppendElem(MakePartial(5, rows));
  }
}

// Three values per breakpoint; long and short partials whose times mix a
// shared grid and times of their own.
void MixedGridSet(ZT_ParSet& set) {
  Sequence r(3);
  for (int p = 0; p < 120; ++p) {
    std::vector<std::vector<float>> rows;
    const float start = 0.01f * static_cast<float>(static_cast<int>(r.Next() * 300));
    for (int i = 0; i < 5 + (p % 9) * 20; ++i)
      rows.push_back({start + 0.01f * i + (p % 3 == 0 ? 0.0f : 0.0001f * (p % 7)), 200.0f + p, r.Next()});
    set.AppendElem(MakePartial(3, rows));
  }
}

// Reassigned times: a partial may hold two breakpoints at one time, and
// partials share some times.
void RepeatedTimesSet(ZT_ParSet& set) {
  Sequence r(4);
  for (int p = 0; p < 200; ++p) {
    std::vector<std::vector<float>> rows;
    float t = 0.01f * static_cast<float>(static_cast<int>(r.Next() * 200));
    for (int i = 0; i < 3 + p % 30; ++i) {
      rows.push_back({t, 300.0f + p + i, r.Next(), r.Next()});
      if (r.Next() > 0.2f) t += 0.01f * static_cast<float>(1 + static_cast<int>(r.Next() * 2));
    }
    set.AppendElem(MakePartial(4, rows));
  }
}

// Partials whose times run backwards: each jumps seconds ahead and then
// comes back, so it ends before its latest breakpoint and the writers carry
// it past the end of its listing; among them partials in plain order.
void BackwardsTimesSet(ZT_ParSet& set) {
  Sequence r(5);
  for (int p = 0; p < 150; ++p) {
    std::vector<std::vector<float>> rows;
    float t = 0.01f * static_cast<float>(static_cast<int>(r.Next() * 300));
    for (int i = 0; i < 2 + p % 7; ++i) {
      rows.push_back({t, 200.0f + p + i, r.Next(), r.Next()});
      t += 0.01f * static_cast<float>(1 + static_cast<int>(r.Next() * 3));
    }
    if (p % 3 != 0) {
      rows.push_back({t + 2.0f + 40.0f * r.Next(), 200.0f + p, r.Next(), r.Next()});
      rows.push_back({t + 0.5f * r.Next(), 200.0f + p, r.Next(), r.Next()});
    }
    set.AppendElem(MakePartial(4, rows));
  }
}

std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

struct LayoutCase {
  const char* name;
  std::function<void(ZT_ParSet&)> build;
  int mode;
  std::uint64_t hash;
};

class SdifWriteLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SdifWriteLayout, BytesAreUnchanged) {
  ZT_ParSet set;
  GetParam().build(set);
  Prepare(set);
  bool written = false;
  const std::string bytes = WriteToBytes(set, {}, GetParam().mode, &written);
  EXPECT_TRUE(written);
  EXPECT_EQ(Fnv1a(bytes), GetParam().hash) << bytes.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Sets, SdifWriteLayout,
    ::testing::Values(
        LayoutCase{"GridDocument", GridSet, kSdifWriteDocument, 4478624534984518758ull},
        LayoutCase{"GridRbep", GridSet, kSdifWriteRBEP, 9079315421292831643ull},
        LayoutCase{"GridExact", GridSet, kSdifWrite1TRCExact, 2229861137119192207ull},
        LayoutCase{"GridResampled", GridSet, kSdifWrite1TRCResampled, 11655828728662930221ull},
        LayoutCase{"FullGridDocument", FullGrid, kSdifWriteDocument, 8195254365565352028ull},
        LayoutCase{"FullGridRbep", FullGrid, kSdifWriteRBEP, 1859331835874905307ull},
        LayoutCase{"FullGridNoiseDocument", FullGridWithNoise, kSdifWriteDocument, 7759305035130279675ull},
        LayoutCase{"FullGridNoiseRbep", FullGridWithNoise, kSdifWriteRBEP, 7419067294767542094ull},
        LayoutCase{"FlawedGridDocument", FlawedGrid, kSdifWriteDocument, 11802656373023835527ull},
        LayoutCase{"JitterDocument", JitterSet, kSdifWriteDocument, 7985264108362064508ull},
        LayoutCase{"JitterRbep", JitterSet, kSdifWriteRBEP, 16576927959609835009ull},
        LayoutCase{"JitterExact", JitterSet, kSdifWrite1TRCExact, 10698164471676929537ull},
        LayoutCase{"JitterResampled", JitterSet, kSdifWrite1TRCResampled, 13044636179056631880ull},
        LayoutCase{"RepeatedDocument", RepeatedTimesSet, kSdifWriteDocument, 11986231740302452124ull},
        LayoutCase{"RepeatedRbep", RepeatedTimesSet, kSdifWriteRBEP, 15849767920923733498ull},
        LayoutCase{"RepeatedExact", RepeatedTimesSet, kSdifWrite1TRCExact, 5404237462842922304ull},
        LayoutCase{"RepeatedResampled", RepeatedTimesSet, kSdifWrite1TRCResampled, 9008957072798878585ull},
        LayoutCase{"BackwardsDocument", BackwardsTimesSet, kSdifWriteDocument, 14852299565294234099ull},
        LayoutCase{"BackwardsRbep", BackwardsTimesSet, kSdifWriteRBEP, 3182738111885279349ull},
        LayoutCase{"MixedResampled", MixedGridSet, kSdifWrite1TRCResampled, 10587384928228671434ull},
        LayoutCase{"MixedDocument", MixedGridSet, kSdifWriteDocument, 439024080630196361ull},
        LayoutCase{"MixedExact", MixedGridSet, kSdifWrite1TRCExact, 13099553094613520020ull}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// A text partials file whose partial runs from 86,399.99 s to 86,400.5 s,
// past 24 hours: saved and exported in every format and read back, it keeps
// every breakpoint (the resampled formats: frames to its end).
TEST(SdifWriteLateTimes, EveryFormatKeepsBreakpointsPastADay) {
  const std::string dir = MakeTestDir("late");
  const std::string source =
      WriteTestFile(dir, "late.txt",
                    "par-text-partials-format\n"
                    "point-type time frequency amplitude\n"
                    "partials-count 1\npartials-data\n"
                    "0 4 86399.99 86400.5\n"
                    "86399.99 440 0.5 86400 441 0.5 86400.25 442 0.5 86400.5 443 0.5\n");
  ZTImportedData in;
  ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(source), in));
  ASSERT_EQ(in.set->count, 1);
  ASSERT_EQ(in.set->Partial(0)->count, 4);
  const float lastTime = in.set->Partial(0)->Elem(3)[0];

  struct Target {
    int format; // 0: the document
    bool resampled;
  };
  const Target targets[] = {{0, false},
                            {kExportTextFrames, true},
                            {kExportTextPartials, false},
                            {kExportSdif1TRCResampled, true},
                            {kExportSdif1TRCExact, false},
                            {kExportSdifRBEP, false},
                            {kExportColl, false}};
  for (const Target& target : targets) {
    const std::string path = dir + "/out" + std::to_string(target.format);
    ZTPropertyMap info;
    ASSERT_TRUE(target.format == 0 ? SaveDocumentData(wxString::FromUTF8(path), *in.set, info, 44100.0)
                                   : ExportDocumentData(wxString::FromUTF8(path), *in.set, target.format))
        << target.format;
    ZTImportedData back;
    ASSERT_TRUE(ImportAnalysisData(wxString::FromUTF8(path), back)) << target.format;
    ASSERT_EQ(back.set->count, 1) << target.format;
    const ZT_Par& partial = *back.set->Partial(0);
    if (target.resampled) {
      EXPECT_GE(partial.count, 2) << target.format;
    } else {
      ASSERT_EQ(partial.count, 4) << target.format;
      for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(partial.Elem(i)[1], in.set->Partial(0)->Elem(i)[1], 0.01f) << target.format << " " << i;
    }
    // Resampled frames run on from the start at the interval: the last is
    // within one interval (and one float step at this time) of the end.
    // Coll lines carry no times.
    if (target.format != kExportColl) {
      EXPECT_NEAR(partial.Elem(partial.count - 1)[0], lastTime, target.resampled ? 0.02f : 0.0f)
          << target.format;
    }
  }
}

// Every breakpoint's time and frequency, in order.
std::vector<std::pair<float, float>> Breakpoints(const ZT_ParSet& set) {
  std::vector<std::pair<float, float>> all;
  for (int p = 0; p < set.count; ++p)
    for (int i = 0; i < set.Partial(p)->count; ++i)
      all.emplace_back(set.Partial(p)->Elem(i)[0], set.Partial(p)->Elem(i)[1]);
  std::sort(all.begin(), all.end());
  return all;
}

// Times far apart: the index stays small (longer slots), and every writer
// still writes every breakpoint of every partial.
TEST(SdifWriteLateTimes, DistantTimesKeepTheIndexSmallAndLoseNothing) {
  ZT_ParSet set;
  set.AppendElem(MakePartial(4, {{0.0f, 100, 0.5f}, {0.5f, 100, 0.5f}, {1e30f, 100, 0.5f}}));
  set.AppendElem(MakePartial(4, {{-5.0f, 200, 0.5f}, {-4.0f, 200, 0.5f}}));
  set.AppendElem(MakePartial(4, {{1e6f, 300, 0.5f}, {1e6f + 0.5f, 300, 0.5f}, {1e7f, 300, 0.5f}}));
  set.AppendElem(MakePartial(4, {{3e38f, 400, 0.5f}}));
  Prepare(set);
  EXPECT_LE(set.timeIndex.size(), 24u * 3600u * 4u);
  std::size_t entries = 0;
  for (const auto& slot : set.timeIndex) entries += slot.size();
  EXPECT_LE(entries, 24u * 3600u * 4u);

  for (const int mode : {kSdifWriteDocument, kSdifWriteRBEP, kSdifWrite1TRCExact}) {
    FILE* f = std::tmpfile();
    ASSERT_TRUE(WriteSDIFStream(f, set, {}, mode)) << mode;
    const long size = std::ftell(f);
    std::rewind(f);
    ZT_ParSet back;
    ZTPropertyMap info;
    ASSERT_TRUE(ReadSDIFStream(f, size, back, info)) << mode;
    std::fclose(f);
    // The reader may group them into partials its own way (a partial with
    // a long gap comes back as two); every breakpoint must be there. The
    // exact export adds values interpolated at the other partials' times.
    const auto written = Breakpoints(set), read = Breakpoints(back);
    if (mode == kSdifWrite1TRCExact)
      EXPECT_TRUE(std::includes(read.begin(), read.end(), written.begin(), written.end()));
    else
      EXPECT_EQ(read, written) << mode;
  }
  // Resampling 1e30 s is refused, not attempted.
  FILE* f = std::tmpfile();
  EXPECT_FALSE(WriteSDIFStream(f, set, {}, kSdifWrite1TRCResampled));
  std::fclose(f);
}

// A time that is not a number cannot be placed: the write fails instead of
// leaving breakpoints out.
TEST(SdifWriteLateTimes, TimeThatIsNotANumberFailsTheWrite) {
  ZT_ParSet set;
  set.AppendElem(MakePartial(4, {{0.0f, 100, 0.5f}, {std::numeric_limits<float>::quiet_NaN(), 100, 0.5f}}));
  Prepare(set);
  for (const int mode : {kSdifWriteDocument, kSdifWriteRBEP, kSdifWrite1TRCExact, kSdifWrite1TRCResampled}) {
    FILE* f = std::tmpfile();
    EXPECT_FALSE(WriteSDIFStream(f, set, {}, mode)) << mode;
    std::fclose(f);
  }
}

} // namespace
