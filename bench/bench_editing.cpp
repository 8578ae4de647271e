// Editing a large analysis: 10,000 partials of 100 breakpoints (1,000,000
// breakpoints of 4 values, as the sinusoidal analysis makes them). One
// transpose of everything, one Cut of about half the breakpoints (a time
// band over the first half of the set), one warp of everything to equal
// temperament and one Insert of a short clipboard in the middle of the set
// (which splits the partials sounding there and moves the later half),
// each recorded for undo as the menu commands record it, and the Undo and
// the Redo of each; and the count Select By Rule's dialog makes on every
// change of a field, with every rule ticked. Each iteration
// times one command alone (manual timing); the set is brought back between
// iterations untimed. Counters: undo_MB and redo_MB are the bytes one step
// writes to the undo and redo cache files.

#include "editing/EditScopes.h"
#include "editing/FrequencyWarp.h"
#include "editing/SelectionCommands.h"
#include "editing/SelectionRules.h"
#include "editing/StructuralEdits.h"
#include "editing/Transforms.h"
#include "editing/UndoManager.h"
#include "model/PartialSet.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

constexpr int kPartials = 10000;
constexpr int kPoints = 100;

// Partials start on a 10 ms grid over ten seconds and last one second.
std::unique_ptr<ZT_ParSet> LargeSet() {
  auto set = std::make_unique<ZT_ParSet>(kPartials);
  for (int p = 0; p < kPartials; ++p) {
    auto* partial = new ZT_Par(4, kPoints);
    const float start = 0.01f * (p % 1000) + 0.0001f * (p % 7);
    for (int i = 0; i < kPoints; ++i) {
      const float row[4] = {start + 0.01f * i, 100.0f + p * 0.5f + i, 0.01f + 0.0001f * i, 0.1f * i};
      partial->AppendElem(row, 4);
    }
    partial->UpdateStats();
    set->AppendElem(partial);
  }
  set->UpdateTimeSet();
  return set;
}

long FileBytes(const wxString& path) {
  struct stat st;
  return stat(path.utf8_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// One large set with its own current undo manager.
class Session {
public:
  Session() : set(LargeSet()), undo(new ZTUndoManager(nullptr)) {
    ZTUndoManager::SetCurrentManager(undo.get());
  }
  ~Session() {
    ZTUndoManager::SetCurrentManager(nullptr);
    delete clipboard;
  }
  std::unique_ptr<ZT_ParSet> set;
  std::unique_ptr<ZTUndoManager> undo;
  ZT_ParSet* clipboard = nullptr;
};

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs edit and its undo as iterations: phase 0 times the edit (then
// undoes it), 1 times the undo, 2 times the redo (then undoes it).
void RunEditUndoRedo(benchmark::State& state, const std::function<void(Session&)>& prepare,
                     const std::function<void(Session&)>& edit) {
  Session s;
  prepare(s);
  const int phase = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double seconds = 0.0;
    if (phase == 0)
      seconds = Seconds([&] { edit(s); });
    else
      edit(s);
    if (phase == 1)
      seconds = Seconds([&] { UndoEdit(s.undo.get(), *s.set); });
    else
      UndoEdit(s.undo.get(), *s.set);
    if (phase == 2) {
      seconds = Seconds([&] { RedoEdit(s.undo.get(), *s.set); });
      UndoEdit(s.undo.get(), *s.set);
    }
    state.SetIterationTime(seconds);
  }
  // Every step is written from the same offset, so the files hold one.
  state.counters["undo_MB"] = FileBytes(s.undo->UndoPath()) / 1e6;
  state.counters["redo_MB"] = FileBytes(s.undo->RedoPath()) / 1e6;
}

void BM_TransposeAll(benchmark::State& state) {
  RunEditUndoRedo(
      state, [](Session&) {}, [](Session& s) { RunTransformCommand(*s.set, ZTTransform::Transpose, 12.0); });
}

void BM_CutHalf(benchmark::State& state) {
  RunEditUndoRedo(
      state,
      [&state](Session& s) {
        SelectPointsIntersecting(*s.set, 0.0f, 5.5f, 0.0f, 1e6f, kSelectReplace, false);
        long selected = 0;
        for (int i = 0; i < s.set->count; ++i)
          for (const auto& r : s.set->Partial(i)->selection) selected += r.second - r.first;
        state.counters["cut_breakpoints"] = static_cast<double>(selected);
      },
      [](Session& s) { CutSelection(*s.set, s.clipboard); });
}

void BM_WarpAllToEqualTemperament(benchmark::State& state) {
  ZTFrequencyWarp warp;
  warp.toTuning = true;
  warp.tuning = EqualTemperament(12, 440.0);
  RunEditUndoRedo(
      state, [](Session&) {}, [warp](Session& s) { RunFrequencyWarp(*s.set, warp); });
}

void BM_InsertInTheMiddle(benchmark::State& state) {
  RunEditUndoRedo(
      state,
      [](Session& s) {
        SelectPointsIntersecting(*s.set, 0.0f, 0.1f, 0.0f, 1e6f, kSelectReplace, false);
        CopySelection(*s.set, s.clipboard);
        s.set->SelectNone();
      },
      [](Session& s) { InsertClipboard(*s.set, s.clipboard, 5.005f); });
}

void BM_SelectByRulePreviewCount(benchmark::State& state) {
  Session s;
  ZTSelectionRules rules;
  std::string error;
  ParseSelectionRules("time=2..8,freq=500..4000,freq-any=..4000,db=-60..,dur=0.5..", rules, error);
  int matched = 0;
  for (auto _ : state) {
    matched = CountPartialsMeetingRules(*s.set, rules);
    benchmark::DoNotOptimize(matched);
  }
  state.counters["matched"] = matched;
}

void Phases(benchmark::internal::Benchmark* b) {
  b->ArgName("edit0_undo1_redo2")->Arg(0)->Arg(1)->Arg(2);
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}

} // namespace

BENCHMARK(BM_TransposeAll)->Apply(Phases);
BENCHMARK(BM_CutHalf)->Apply(Phases);
BENCHMARK(BM_WarpAllToEqualTemperament)->Apply(Phases);
BENCHMARK(BM_InsertInTheMiddle)->Apply(Phases);
BENCHMARK(BM_SelectByRulePreviewCount)->Unit(benchmark::kMillisecond);
