// Writing what the screen shows, and the tones played, to files.
#pragma once

#include <string>
#include <vector>

#include "console/headless/headless_backend.h"
#include "console/screen.h"

namespace foucault {

// Each returns an empty text on success, else a message naming the failure.

// An indexed-colour PNG: pixel values are the attributes, the PLTE chunk is
// the palette in force in 8 bits per component.
std::string write_screen_png(const Screen& screen, const std::string& path);
// The text grid in UTF-8, one line per row, trailing blanks removed.
std::string write_screen_text(const Screen& screen, const std::string& path);
// One line per tone: the frequency in hertz, a blank, the duration in ticks.
std::string write_tones(const std::vector<RecordedTone>& tones, const std::string& path);

}  // namespace foucault
