// make-ronchi-photos: Ronchi photographs of a notebook's mirror (its latest
// session, or the perfect mirror with --target) as an ordinary camera takes
// them, made from the tester's Ronchi images, with the list foucault-report
// ronchi-photos reads: one photograph at each --at position.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "analysis/surface.h"
#include "notebook/notebook.h"
#include "optics/tester_image.h"
#include "tools/frames/frame_maker.h"

// Reduces the notebook's last session to a smooth surface, then for each --at value renders one
// image, turns its values into a camera's grey bytes and saves them as a JPEG. The list gains a
// row in the same loop and is written after the last photograph. One generator with a fixed seed
// serves the whole run, so the noise in a photograph depends on the draws made for those before
// it.
int main(int argc, char** argv) {
  using namespace foucault;
  CLI::App app{"Makes Ronchi photographs of a notebook's mirror for foucault-report ronchi-photos.",
               "make-ronchi-photos"};
  std::string notebook_path;
  std::string folder;
  std::vector<double> at;
  bool target = false;
  int width = 800;
  double noise = 0.02;
  double vignetting = 0.2;
  app.add_option("notebook", notebook_path, "The mirror notebook (TOML)")->required();
  app.add_option("folder", folder, "Where the photographs and frames.csv go (made if need be)")
      ->required();
  app.add_option("--at", at, "The grating's positions, mm in the readings' scale")->required();
  app.add_flag("--target", target, "The perfect mirror in place of the latest session's");
  app.add_option("--size", width, "The width in pixels; the height is 3/4 of it")
      ->check(CLI::Range(64, 8000));
  app.add_option("--noise", noise, "Normal noise, in full scale")->check(CLI::Range(0.0, 0.5));
  app.add_option("--vignetting", vignetting, "Light from 1 - V to 1 + V across the frame")
      ->check(CLI::Range(0.0, 0.9));
  CLI11_PARSE(app, argc, argv);
  try {
    const notebook::Notebook book = notebook::read_notebook(notebook_path);
    const analysis::Analysis reduced =
        analysis::analyse(book.mirror, book.sessions.back().sets, analysis::Options{});
    const analysis::Surface surface =
        analysis::make_surface(book.mirror, reduced, analysis::SurfaceModel::smooth);
    std::filesystem::create_directories(folder);
    const int height = width * 3 / 4;
    std::string csv = "file,offset_mm\n";
    std::mt19937_64 random(1);
    std::normal_distribution<double> normal(0, noise);
    for (std::size_t i = 0; i < at.size(); ++i) {
      optics::TesterSetup setup;
      setup.pattern = optics::TesterPattern::ronchi;
      setup.knife_mm = at[i];
      // The disc 5 % off centre, as a camera not quite on the axis sees it.
      setup.framing = {width, height, width * 0.55, height * 0.48, height * 0.44};
      const optics::Image image =
          optics::tester_image(book.mirror, target ? nullptr : &surface, setup);
      std::vector<std::uint8_t> grey(image.value.size());
      for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
          const std::size_t p = static_cast<std::size_t>(r) * width + c;
          // Taken at the pixel's middle, which keeps the fall-off symmetric: at width 800 the
          // columns run from -0.99875 to 0.99875.
          const double across = (c + 0.5) / width * 2 - 1;
          // Dividing by 1 + V keeps the brighter edge near 0.8 whatever the vignetting: with V =
          // 0.2 an image value of 1 gives about 0.53 at the left, 0.67 in the middle and 0.8 at
          // the right, before noise.
          double v =
              0.8 / (1 + vignetting) * image.value[p] * (1 + vignetting * across) + normal(random);
          // The clamp must come first: noise can push a dark pixel below zero, where a fractional
          // power is not a number. A value of 0.5 becomes 0.73 and is stored as 186.
          v = std::pow(std::clamp(v, 0.0, 1.0), 1 / 2.2);
          grey[p] = static_cast<std::uint8_t>(std::lround(255 * v));
        }
      }
      // Room for the longest name a 64-bit index can give: 7 + 20 + 4 characters and the closing
      // null.
      char name[32];
      std::snprintf(name, sizeof name, "ronchi_%02zu.jpg", i);
      std::ofstream out(std::filesystem::path(folder) / name, std::ios::binary);
      const std::string bytes = frames::encode_jpeg(width, height, 1, grey, 85);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      char line[64];
      std::snprintf(line, sizeof line, "%s,%.2f\n", name, at[i]);
      csv += line;
    }
    // The temporary stream closes at the end of this statement, so the list is written out before
    // its path is printed.
    std::ofstream(std::filesystem::path(folder) / "frames.csv") << csv;
    std::printf("%s\n", (std::filesystem::path(folder) / "frames.csv").c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make-ronchi-photos: %s\n", error.what());
    return 1;
  }
  return 0;
}
