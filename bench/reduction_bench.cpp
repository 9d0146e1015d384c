// How long the work behind one keystroke takes: a reduction, the table and
// graph screens, and composing the frame a backend shows.
#include <benchmark/benchmark.h>

#include "console/headless/headless_backend.h"
#include "graphics/profile_graph.h"
#include "reduction/reduction.h"
#include "reduction/results_table.h"

namespace foucault {
namespace {

// The values come from a formula, so each call gives the same state: row 1 holds 10 and 0.05, row
// 10 holds 100 and 5.
ProgramState ten_zone_mirror() {
  ProgramState state;
  state.mirror = {200, 1200, 0, -1, 10};
  for (int i = 1; i <= 10; ++i) {
    state.zones.at(i, kRadExt) = static_cast<float>(10 * i);
    state.zones.at(i, kDro1) = 0.05f * static_cast<float>(i * i);
  }
  state.y_scale = 1;
  state.inverse_wavelength = 1785.714f;
  return state;
}

// One state is reduced again and again in place, so from the second pass on the work starts with
// the previous results already in it.
void BM_Reduction(benchmark::State& bench) {
  ProgramState state = ten_zone_mirror();
  for (auto _ : bench) {
    compute_reduction(state);
    benchmark::DoNotOptimize(state.result.lambda_fraction);
  }
}
BENCHMARK(BM_Reduction);

void BM_ProfileGraph(benchmark::State& bench) {
  ProgramState state = ten_zone_mirror();
  // Reduced once before the loop, which keeps this step out of the measured time.
  compute_reduction(state);
  for (auto _ : bench) {
    // A new console for each pass means no graph is drawn over the last one; building it counts in
    // the time.
    HeadlessBackend backend("x");
    Console console(backend);
    console.set_mode(ScreenMode::graphics);
    console.set_window(0, -24, 255, 175, Orientation::upward);
    show_profile_graph(console, state);
    benchmark::DoNotOptimize(console.screen().pixel(0, 0));
  }
}
BENCHMARK(BM_ProfileGraph);

void BM_ComposeFrame(benchmark::State& bench) {
  Screen screen;
  // Nothing is drawn after this reset, so each pass composes the same untouched graphics screen.
  screen.reset(ScreenMode::graphics);
  for (auto _ : bench) {
    IndexedFrame frame = screen.compose();
    benchmark::DoNotOptimize(frame.pixels.data());
  }
}
BENCHMARK(BM_ComposeFrame);

}  // namespace
}  // namespace foucault
