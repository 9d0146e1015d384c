// The frame list's CSV on arbitrary text: it is read, every knife reading
// finite and every line number in the text, or refused with a PhotoError
// naming the list and a line; anything else is a fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "photos/frame_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const auto frames = foucault::photos::parse_frame_list(text, "runs/frames.csv");
    int last = 0;
    for (const auto& frame : frames) {
      if (!std::isfinite(frame.knife_mm) || frame.line <= last) std::abort();
      if (frame.path.empty()) std::abort();
      last = frame.line;
    }
  } catch (const foucault::photos::PhotoError& error) {
    if (std::string(error.what()).rfind("runs/frames.csv:", 0) != 0) std::abort();
  }
  return 0;
}
