// The grey PNG of an optics image and its data address.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include "report/images/png_image.h"

namespace foucault::report {
namespace {

// Base64 turns three bytes into four characters, so the lengths here cover each remainder: "M"
// leaves one byte and ends in "==", "Ma" leaves two and ends in "=", "Man" needs no padding. The
// bytes ff fe fd split into the six-bit values 63, 63, 59 and 61, and 63 must come out as "/",
// which an address-friendly alphabet would write as "_".
TEST(PngImage, DataAddressIsStandardBase64WithPadding) {
  const struct {
    const char* bytes;
    const char* base64;
  } cases[] = {{"", ""},
               {"M", "TQ=="},
               {"Ma", "TWE="},
               {"Man", "TWFu"},
               {"\xff\xfe\xfd", "//79"},
               {"Many hands", "TWFueSBoYW5kcw=="}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(png_data_address(c.bytes), std::string("data:image/png;base64,") + c.base64);
  }
}

TEST(PngImage, ReadsBackAsEightBitGreyOfTheRoundedValues) {
  // Values are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.25 gives
  // 63.75 and so 64, while -0.2 and 1.7 end at 0 and 255.
  optics::Image image{3, 2, {0.0, 0.5, 1.0, -0.2, 1.7, 0.25}};
  const std::string png = grey_png(image);
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&read, png.data(), png.size()));
  EXPECT_EQ(read.width, 3u);
  EXPECT_EQ(read.height, 2u);
  // libpng fills in the format from the file, so a colour, alpha or 16-bit PNG would fail here;
  // leaving it unchanged also means the pixels are read without conversion.
  EXPECT_EQ(read.format, static_cast<png_uint_32>(PNG_FORMAT_GRAY));
  unsigned char pixels[6] = {};
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels, 0, nullptr));
  const unsigned char expected[6] = {0, 128, 255, 0, 255, 64};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pixels[i], expected[i]) << i;
}

TEST(PngImage, TheTestersPictureEncodedAsItIsDrawnIsThePngOfTheWholePicture) {
  // Rows encoded while the rows below are drawn, on pictures of one worker
  // and of several, centred on a row, between two or neither.
  analysis::Mirror mirror;
  mirror.diameter_mm = 200;
  mirror.radius_of_curvature_mm = 2400;
  mirror.conic = -1;
  mirror.zones_mm = {30, 60, 100};
  const optics::Framing framings[] = {
      optics::square_framing(64), optics::square_framing(1000), {700, 901, 350.3, 450, 330}};
  for (const optics::Framing& frame : framings) {
    for (const auto pattern : {optics::TesterPattern::foucault, optics::TesterPattern::ronchi}) {
      SCOPED_TRACE(frame.height);
      optics::TesterSetup setup;
      setup.pattern = pattern;
      setup.knife_mm = 0.8;
      setup.framing = frame;
      // The encoded bytes are compared, not the decoded pixels, so both ways must also agree on
      // filtering and compression.
      EXPECT_EQ(tester_png(mirror, nullptr, setup),
                grey_png(optics::tester_grey_image(mirror, nullptr, setup)));
    }
  }
}

}  // namespace
}  // namespace foucault::report
