// What a user waits for on the screen: a whole stage from a keystroke to the
// next wait, the pictures of the entry screens and their fills, and the
// frames the backends show or write.
#include <benchmark/benchmark.h>

#include <string>

#include "console/headless/headless_backend.h"
#include "console/headless/screen_files.h"
#include "console/program_exit.h"
#include "graphics/title_disc.h"
#include "graphics/title_picture.h"
#include "shell/program_flow.h"

namespace foucault {
namespace {

constexpr const char* kTypicalRun = "x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n1.68\n\n1";

// The program from its start to the results table, as the headless runner
// runs it, without the process around it.
void BM_TypicalRunToTheTable(benchmark::State& bench) {
  for (auto _ : bench) {
    HeadlessBackend backend(kTypicalRun);
    Console console(backend);
    ProgramState state;
    try {
      run_program(console, state);
    } catch (const ProgramExit&) {
    }
    benchmark::DoNotOptimize(console.screen().pixel(0, 0));
  }
}
BENCHMARK(BM_TypicalRunToTheTable)->Unit(benchmark::kMicrosecond);

// The form of the mirror's questions: two outlines and two checkered fills.
void BM_EntryForm(benchmark::State& bench) {
  HeadlessBackend backend("");
  Console console(backend);
  ProgramState state;
  draw_title_picture(console, state);
  for (auto _ : bench) {
    draw_entry_form(console, state);
    benchmark::DoNotOptimize(console.screen().pixel(320, 280));
  }
}
BENCHMARK(BM_EntryForm)->Unit(benchmark::kMicrosecond);

// The readings' screen: the title picture put over the form by exclusive or.
void BM_ShowTitlePicture(benchmark::State& bench) {
  HeadlessBackend backend("");
  Console console(backend);
  ProgramState state;
  draw_title_picture(console, state);
  draw_entry_form(console, state);
  for (auto _ : bench) {
    show_title_picture(console, state);
    benchmark::DoNotOptimize(console.screen().pixel(320, 200));
  }
}
BENCHMARK(BM_ShowTitlePicture)->Unit(benchmark::kMicrosecond);

// The title disc drawn with its fills, as the build draws it once.
void BM_TitleDiscDrawing(benchmark::State& bench) {
  HeadlessBackend backend("");
  Console console(backend);
  for (auto _ : bench) {
    draw_title_disc(console);
    benchmark::DoNotOptimize(console.screen().pixel(320, 200));
  }
}
BENCHMARK(BM_TitleDiscDrawing)->Unit(benchmark::kMicrosecond);

// The largest fill there is: the whole screen but a circle, plain and tiled.
void BM_FloodFillWholeScreen(benchmark::State& bench) {
  HeadlessBackend backend("");
  Console console(backend);
  console.set_mode(ScreenMode::graphics);
  console.draw_ellipse({320, 240}, 100, EllipseOptions{.color = 15});
  const std::string checker("\x55\x55\x55\x00\xAA\xAA\xAA\x00", 8);
  int turn = 0;
  for (auto _ : bench) {
    if (++turn % 2 == 0) {
      console.flood_fill({0, 0}, turn % 14 + 1, 15);
    } else {
      console.flood_fill_tiled({0, 0}, checker, 15);
    }
    benchmark::DoNotOptimize(console.screen().pixel(0, 0));
  }
}
BENCHMARK(BM_FloodFillWholeScreen)->Unit(benchmark::kMicrosecond);

// The --screen-png dump of the results table.
void BM_ScreenPng(benchmark::State& bench) {
  HeadlessBackend backend(kTypicalRun);
  Console console(backend);
  ProgramState state;
  try {
    run_program(console, state);
  } catch (const ProgramExit&) {
  }
  for (auto _ : bench) {
    const std::string error = write_screen_png(console.screen(), "/dev/null");
    if (!error.empty()) bench.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_ScreenPng)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace foucault
