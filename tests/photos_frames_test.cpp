// The file side of photographs: the frame list's CSV, and frames decoded
// into linear luminance whatever their depth, colour or gamma.
#include <gtest/gtest.h>

#include <cmath>

#include "photos/frame_decoder.h"
#include "photos/frame_list.h"
#include "tools/frames/frame_maker.h"

namespace foucault::photos {
namespace {

TEST(FrameList, ReadsNamesAndKnifeReadingsInEitherUnit) {
  const auto mm = parse_frame_list(
      "\xEF\xBB\xBF"
      "file,knife_mm\r\nfirst.png,0.25\r\n\r\n\"a, \"\"b\"\".jpg\" , -1e-1\n/abs/c.png,3\n",
      "runs/one/frames.csv");
  ASSERT_EQ(mm.size(), 3u);
  EXPECT_EQ(mm[0].path, "runs/one/first.png");
  EXPECT_DOUBLE_EQ(mm[0].knife_mm, 0.25);
  EXPECT_EQ(mm[0].line, 2);
  EXPECT_EQ(mm[1].path, "runs/one/a, \"b\".jpg");
  EXPECT_DOUBLE_EQ(mm[1].knife_mm, -0.1);
  EXPECT_EQ(mm[1].line, 4);
  EXPECT_EQ(mm[2].path, "/abs/c.png");
  const auto in = parse_frame_list("file,knife_in\nx.png,0.5\n", "frames.csv");
  EXPECT_EQ(in[0].path, "x.png");
  EXPECT_DOUBLE_EQ(in[0].knife_mm, 12.7);
}

TEST(FrameList, NamesTheLineOfTheFirstFault) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "f.csv:1: empty"},
      {"file,knife\n", "f.csv:1: expected the header"},
      {"file,knife_mm\na.png\n", "f.csv:2: expected a file name and a knife reading, found 1"},
      {"file,knife_mm\na.png,1\nb.png,1,2\n", "f.csv:3: expected a file name and a knife"},
      {"file,knife_mm\na.png,\n", "f.csv:2: the knife reading \"\" is not a number"},
      {"file,knife_mm\na.png,1.5mm\n", "f.csv:2: the knife reading \"1.5mm\" is not"},
      {"file,knife_mm\na.png,nan\n", "f.csv:2: the knife reading \"nan\""},
      {"file,knife_mm\n,1\n", "f.csv:2: the file name is empty"},
      {"file,knife_mm\n\"a.png,1\n", "f.csv:2: a quote is not closed"},
      {"file,knife_mm\na.png,-0,42\n",
       "f.csv:2: expected a file name and a knife reading, found 3 fields; use a point as the "
       "decimal separator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_frame_list(c.text, "f.csv");
      ADD_FAILURE() << "accepted";
    } catch (const PhotoError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

std::vector<float> first_row(const std::string& bytes, double gamma) {
  std::vector<float> row;
  decode_frame(bytes, "frame", gamma, [&](int y, const float* values) {
    if (y == 0) row.assign(values, values + 3);
  });
  return row;
}

TEST(FrameDecoder, GivesLinearLuminanceForEveryDepthAndColour) {
  // Three pixels: black, a mid grey, white; and in colour pure red, green, blue.
  const std::string grey8 = frames::encode_png(3, 2, 1, 8, {0, 128, 255, 0, 0, 0});
  const std::string grey16 = frames::encode_png(3, 2, 1, 16, {0, 32768, 65535, 0, 0, 0});
  const std::string rgb = frames::encode_png(3, 1, 3, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255});
  const std::string jpeg = frames::encode_jpeg(8, 8, 1, std::vector<std::uint8_t>(64, 128), 95);
  EXPECT_EQ(frame_header(grey8, "g").width, 3);
  EXPECT_EQ(frame_header(jpeg, "j").format, FrameFormat::jpeg);
  EXPECT_EQ(frame_header(jpeg, "j").height, 8);

  auto row = first_row(grey8, 1);
  EXPECT_FLOAT_EQ(row[0], 0);
  EXPECT_NEAR(row[1], 128.0 / 255, 1e-6);
  EXPECT_FLOAT_EQ(row[2], 1);
  row = first_row(grey8, 2.2);
  EXPECT_NEAR(row[1], std::pow(128.0 / 255, 2.2), 1e-6);
  row = first_row(grey16, 1);
  EXPECT_NEAR(row[1], 32768.0 / 65535, 1e-6);
  row = first_row(rgb, 1);
  EXPECT_NEAR(row[0], 0.2126, 1e-6);
  EXPECT_NEAR(row[1], 0.7152, 1e-6);
  EXPECT_NEAR(row[2], 0.0722, 1e-6);
  row = first_row(jpeg, 1);
  EXPECT_NEAR(row[0], 128.0 / 255, 2.0 / 255);
}

TEST(FrameDecoder, RefusesAHugeHeaderBeforeDecoding) {
  // A JPEG start-of-frame claiming 65535 x 65535 pixels (4.3 gigapixels).
  const std::string jpeg("\xFF\xD8\xFF\xC0\x00\x0B\x08\xFF\xFF\xFF\xFF\x01\x01\x11\x00", 15);
  try {
    frame_header(jpeg, "big.jpg");
    ADD_FAILURE() << "accepted";
  } catch (const PhotoError& error) {
    EXPECT_NE(std::string(error.what()).find("65535 x 65535 pixels, over the 100 megapixels"),
              std::string::npos)
        << error.what();
  }
  // A PNG of 3 048 584 629 pixels a side: its area is past any 64-bit signed number.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5", 24);
  EXPECT_THROW(frame_header(png, "wide.png"), PhotoError);
  EXPECT_THROW(frame_header(std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), "cut.jpg"),
               PhotoError);
  EXPECT_THROW(frame_header("GIF89a", "x.gif"), PhotoError);
}

}  // namespace
}  // namespace foucault::photos
