// Pen strings of arbitrary text, from a last point and under a world window
// chosen by the first bytes. Nothing may crash or hang, nothing outside the
// graphics screen is touched, and the current colour stays as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/backend.h"
#include "console/console.h"

namespace {

class NoHost final : public foucault::Backend {
 public:
  void present(const foucault::Screen&, std::optional<foucault::EntryCursor>) override {}
  std::string poll_key() override { return {}; }
  std::string wait_key() override { return "x"; }
  void tone(double, double) override {}
};

// A coordinate from two bytes: mostly on the screen, sometimes far off.
double coordinate(std::uint8_t high, std::uint8_t low) {
  const int v = (high << 8) | low;
  if ((high & 0xC0) == 0xC0) return (v - 0xE000) * 1e9;
  return v % 1200 - 300;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  NoHost host;
  foucault::Console console(host);
  console.set_mode(foucault::ScreenMode::graphics);
  const int colour = data[0] & 0x0F;
  console.set_color(colour);
  if ((data[0] & 0x10) != 0) console.set_window(0, -24, 255, 175, foucault::Orientation::upward);
  console.plot_point({coordinate(data[1], data[2]), coordinate(data[3], data[4])});
  const std::string_view pen(reinterpret_cast<const char*>(data + 5), size - 5);
  console.draw_pen_string(pen);
  if (console.color() != colour) std::abort();
  if ((data[0] & 0x20) != 0) {
    // A second string from where the first left the pen.
    console.draw_pen_string(pen);
  }
  return 0;
}
