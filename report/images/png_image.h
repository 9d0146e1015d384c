// The images of the optics as files: an 8-bit grey PNG in memory, written out
// whole or embedded in a page as a data address.
#pragma once

#include <string>

#include "optics/image.h"
#include "optics/tester_image.h"

namespace foucault::report {

// The image as the bytes of an 8-bit grey PNG, each pixel round(255 v).
std::string grey_png(const optics::Image& image);
std::string grey_png(const optics::GreyImage& image);

// The tester's picture as the PNG bytes of grey_png(tester_grey_image(...)),
// each row encoded while the rows below it are still being drawn.
std::string tester_png(const analysis::Mirror& mirror, const analysis::Surface* surface,
                       const optics::TesterSetup& setup);

// A "data:image/png;base64,..." address of PNG bytes, for an <img> that needs
// no outside request.
std::string png_data_address(const std::string& png_bytes);

}  // namespace foucault::report
