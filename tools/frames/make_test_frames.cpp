// make-test-frames: a run of knife-edge photographs of a notebook's mirror
// (its latest session, or the perfect mirror with --target), made from the
// tester's images, with the frame list foucault-report photos reads.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "analysis/surface.h"
#include "notebook/notebook.h"
#include "tools/frames/frame_maker.h"

// Works out the settings of a run and leaves the rendering and the frame list to write_frame_run.
// The latest session is reduced to a stepped surface; a sweep along the mirror's radius then finds
// the lowest and highest null, and the knife travels between them with a margin at each end.
// Options that need no arithmetic are bound straight to the run's fields, while the others pass
// through locals first.
int main(int argc, char** argv) {
  using namespace foucault;
  CLI::App app{"Makes knife-edge photographs of a notebook's mirror for foucault-report photos.",
               "make-test-frames"};
  std::string notebook_path;
  std::string folder;
  bool target = false;
  bool no_mask = false;
  double step = 0.05;
  double margin = 0.6;
  int size = 512;
  double off_centre = 0;
  frames::FrameRun run;
  // Zero stands for "not given": the range check below applies to values from the command line, so
  // a user cannot pass 0, and without the option the run keeps its PNG default.
  int jpeg = 0;
  app.add_option("notebook", notebook_path, "The mirror notebook (TOML)")->required();
  app.add_option("folder", folder, "Where the frames and frames.csv go (made if need be)")
      ->required();
  app.add_flag("--target", target, "The perfect mirror in place of the latest session's");
  app.add_flag("--no-mask", no_mask, "Without the zone screen");
  app.add_option("--step", step, "The knife's step in mm (default 0.05)")
      ->check(CLI::Range(0.001, 10.0));
  app.add_option("--margin", margin, "How far beyond the outermost nulls, mm (default 0.6)")
      ->check(CLI::Range(0.0, 20.0));
  app.add_option("--size", size, "The frame's width in pixels; the height is 3/4 of it")
      ->check(CLI::Range(64, 8000));
  app.add_option("--off-centre", off_centre,
                 "The disc moved off centre, as a fraction of the width")
      ->check(CLI::Range(-0.2, 0.2));
  app.add_option("--noise", run.noise, "Normal noise, in full scale")->check(CLI::Range(0.0, 0.5));
  app.add_option("--exposure", run.exposure, "The brightest light, in full scale (default 0.9)")
      ->check(CLI::Range(0.01, 10.0));
  app.add_option("--vignetting", run.vignetting, "Light from 1 - V to 1 + V across the frame")
      ->check(CLI::Range(0.0, 0.9));
  app.add_option("--gamma", run.gamma, "The camera's gamma")->check(CLI::Range(0.1, 10.0));
  app.add_option("--jpeg", jpeg, "JPEG frames at this quality (default: 8-bit PNG)")
      ->check(CLI::Range(1, 100));
  CLI11_PARSE(app, argc, argv);
  try {
    const notebook::Notebook book = notebook::read_notebook(notebook_path);
    run.mirror = book.mirror;
    const analysis::Session& session = book.sessions.back();
    const analysis::Analysis reduced =
        analysis::analyse(book.mirror, session.sets, analysis::Options{});
    const analysis::Surface surface =
        analysis::make_surface(book.mirror, reduced, analysis::SurfaceModel::steps);
    // The run holds only a pointer, so the surface must live until write_frame_run returns. It is
    // built with --target too, because theory_mm takes it below.
    run.surface = target ? nullptr : &surface;
    // The nulls of the rings span the knife's run.
    const std::vector<double> h = analysis::effective_radii(book.mirror);
    // Both limits start far outside the readings, so the first one replaces them.
    double low = 1e300;
    double high = -1e300;
    for (double rho = 0.5; rho <= book.mirror.zones_mm.back(); rho += 0.5) {
      const double x = target ? analysis::theory_mm(book.mirror, surface, rho)
                              : analysis::null_reading_mm(book.mirror, surface, rho);
      low = std::min(low, x);
      high = std::max(high, x);
    }
    // With the default step and margin, nulls from 1.00 to 3.00 mm give a run from 0.40 to 3.60 mm
    // in 64 steps.
    run.knife_mm = frames::knife_steps(low - margin, high + margin, step);
    run.width = size;
    run.height = size * 3 / 4;
    // Size 512 gives 384 rows and a radius of 176.64 pixels, 0.345 of the width; an --off-centre
    // beyond 0.155 either way therefore carries the disc past the frame's side.
    run.radius_px = 0.46 * run.height;
    run.centre_x_px = run.width / 2.0 + off_centre * run.width;
    run.centre_y_px = run.height / 2.0;
    run.mask = !no_mask;
    if (jpeg > 0) {
      run.format = frames::FrameFormat::jpeg;
      run.jpeg_quality = jpeg;
    }
    // Must come before write_frame_run, which needs the folder to exist; one that is already there
    // is no error.
    std::filesystem::create_directories(folder);
    const std::string list = frames::write_frame_run(run, folder);
    std::printf("%zu frames, knife %.2f to %.2f mm: %s\n", run.knife_mm.size(),
                run.knife_mm.front(), run.knife_mm.back(), list.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make-test-frames: %s\n", error.what());
    return 1;
  }
  return 0;
}
