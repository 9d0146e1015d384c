// The smooth model and the tester's pictures on arbitrary notebooks: a
// notebook the reader accepts is reduced under both models, every figure a
// number or a NaN the reports print as missing, and its Foucault and Ronchi
// pictures (64 px, the knife, slit, cut and grating taken from the input's
// first bytes) hold brightnesses within 0 ... 1. A crash or a hang is a fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/surface.h"
#include "fuzz/scratch_file.h"
#include "notebook/notebook.h"
#include "optics/tester_image.h"

namespace {

// A finite number from 8 bytes, within +-limit.
double number(const std::uint8_t* data, double limit) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, data, sizeof bits);
  return limit * (static_cast<double>(bits >> 11) * 0x1.0p-53 * 2 - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace foucault;
  constexpr std::size_t kHeader = 33;
  if (size < kHeader) return 0;
  static const fuzz::ScratchFile scratch("tester-fuzz", ".toml");
  const std::string& path = scratch.write(data + kHeader, size - kHeader);
  notebook::Notebook book;
  try {
    book = notebook::read_notebook(path);
  } catch (const notebook::InputError&) {
    return 0;
  }
  if (book.sessions.empty() || book.sessions.back().sets.empty()) return 0;
  optics::TesterSetup setup;
  setup.knife_mm = number(data, 50);
  setup.slit_mm = std::abs(number(data + 8, 1));
  setup.cut_mm = number(data + 16, 1);
  setup.lines_per_mm = 0.01 + std::abs(number(data + 24, 40));
  setup.side = data[32] & 1 ? optics::KnifeSide::left : optics::KnifeSide::right;
  setup.mask = data[32] & 2;
  setup.framing = optics::square_framing(64);
  for (analysis::SurfaceModel model :
       {analysis::SurfaceModel::steps, analysis::SurfaceModel::smooth}) {
    analysis::Options options;
    options.surface = model;
    options.monte_carlo_draws = 20;
    options.reading_sd_mm = 0.01;
    options.reference = data[32] & 4 ? analysis::Reference::pv : analysis::Reference::rms;
    const analysis::Analysis a = analysis::analyse(book.mirror, book.sessions.back().sets, options);
    if (a.wavefront.rms_waves < 0 || a.surface.pv_waves < 0) std::abort();
    const analysis::Surface surface = analysis::make_surface(book.mirror, a, model);
    for (optics::TesterPattern pattern :
         {optics::TesterPattern::foucault, optics::TesterPattern::ronchi}) {
      setup.pattern = pattern;
      for (const analysis::Surface* s :
           {&surface, static_cast<const analysis::Surface*>(nullptr)}) {
        const optics::Image image = optics::tester_image(book.mirror, s, setup);
        for (double v : image.value) {
          if (!(v >= 0 && v <= 1) && !std::isnan(v)) std::abort();
        }
      }
    }
  }
  return 0;
}
