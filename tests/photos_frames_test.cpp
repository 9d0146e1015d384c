// The file side of photographs: the frame list's CSV, and frames decoded
// into linear luminance whatever their depth, colour or gamma.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "photos/frame_decoder.h"
#include "photos/frame_list.h"
#include "tools/frames/frame_maker.h"

namespace foucault::photos {
namespace {

// Checks how a frame list's text becomes paths and knife readings in millimetres, and how PNG and
// JPEG bytes become rows of linear luminance. The list tests parse literals in memory, so the
// list's path serves only to resolve names and to open messages. The decoder tests encode small
// frames with the frame maker and collect rows through decode_frame's callback, by way of
// first_row or all_rows. A whole decode is the reference for a partial one, and frames that must
// be refused are given as raw header bytes.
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
  // A list path without a folder leaves the name as it is, and 0.5 in x 25.4 gives 12.7 mm.
  const auto in = parse_frame_list("file,knife_in\nx.png,0.5\n", "frames.csv");
  EXPECT_EQ(in[0].path, "x.png");
  EXPECT_DOUBLE_EQ(in[0].knife_mm, 12.7);
}

TEST(FrameList, NamesTheLineOfTheFirstFault) {
  // Each message is only a part of the full text, but it begins with the path and line, so a fault
  // blamed on the wrong line fails too. With a decimal comma, a.png,-0,42 splits into a.png, -0
  // and 42, hence 3 fields.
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
  // The values are copied out while the callback runs. Three are taken whatever the width, so a
  // frame must be at least three pixels wide.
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
  // The grey of 128 is 0.502 at gamma 1 and 0.502 to the power 2.2, about 0.22, here.
  EXPECT_NEAR(row[1], std::pow(128.0 / 255, 2.2), 1e-6);
  row = first_row(grey16, 1);
  // 32768 / 65535 is 0.500008, while the high byte alone would give 128 / 255 = 0.50196, so a
  // decoder that drops the low byte fails.
  EXPECT_NEAR(row[1], 32768.0 / 65535, 1e-6);
  row = first_row(rgb, 1);
  // Each pure colour shows one luminance weight by itself; the three add up to 1, which keeps
  // white at 1.
  EXPECT_NEAR(row[0], 0.2126, 1e-6);
  EXPECT_NEAR(row[1], 0.7152, 1e-6);
  EXPECT_NEAR(row[2], 0.0722, 1e-6);
  row = first_row(jpeg, 1);
  // JPEG is lossy, so the flat grey may be off by two levels of 255.
  EXPECT_NEAR(row[0], 128.0 / 255, 2.0 / 255);
}

// Every row of a frame decoded, whole or only its wanted columns.
std::vector<std::vector<float>> all_rows(const std::string& bytes, int reduce,
                                         const ColumnSpans* wanted) {
  std::vector<std::vector<float>> rows;
  int width = frame_header(bytes, "frame").width;
  // Rounds up, so a partial block at the right edge still gives a column: 203 columns reduced by 2
  // give 204 / 2 = 102.
  width = (width + reduce - 1) / reduce;
  decode_frame(
      bytes, "frame", 2.2,
      [&](int y, const float* values) {
        EXPECT_EQ(y, static_cast<int>(rows.size()));
        // Copies the full width even when only some columns are wanted, so the pointer must be
        // readable that far. Values outside the wanted spans are kept but not compared.
        rows.emplace_back(values, values + width);
      },
      reduce, wanted);
  return rows;
}

TEST(FrameDecoder, GivesTheWantedColumnsTheValuesOfTheWholeRow) {
  // Noise, so that each column's value hangs on its neighbours' (a colour
  // JPEG's chroma is subsampled and upsampled); 8-bit PNG and JPEG.
  const int w = 203;
  const int h = 37;
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(w * h));
  std::vector<std::uint8_t> rgb(3 * grey.size());
  // A fixed seed gives the same noise on every run. The top byte is taken because the low bits of
  // such a generator modulo 2^32 repeat after short periods.
  std::uint32_t seed = 12345;
  for (auto* samples : {&grey, &rgb}) {
    for (std::uint8_t& v : *samples) {
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<std::uint8_t>(seed >> 24);
    }
  }
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"colour JPEG", frames::encode_jpeg(w, h, 3, rgb, 85)},
      {"grey JPEG", frames::encode_jpeg(w, h, 1, grey, 85)},
      {"colour PNG", frames::encode_png(w, h, 3, 8, {rgb.begin(), rgb.end()})}};
  // spans receives the size of the decoded frame, after any reduction, and returns one half-open
  // span per row.
  struct Case {
    const char* what;
    int reduce;
    std::vector<ColumnSpan> (*spans)(int width, int height);
  };
  const Case cases[] = {
      {"the same columns on every row", 1,
       [](int, int rows) {
         return std::vector<ColumnSpan>(static_cast<std::size_t>(rows), {33, 101});
       }},
      {"a disc's columns, none on the first and last rows", 1,
       [](int width, int rows) {
         std::vector<ColumnSpan> spans(static_cast<std::size_t>(rows));
         for (int y = 1; y + 1 < rows; ++y) {
           // The half-width grows by 3 columns a row towards the middle. With 203 x 37 pixels, row
           // 1 has half = 3 and columns 98 to 104, and row 18 has half = 54 and columns 47 to 155.
           const int half = std::min(y, rows - 1 - y) * 3;
           spans[static_cast<std::size_t>(y)] = {width / 2 - half, width / 2 + half + 1};
         }
         return spans;
       }},
      {"one column at each edge of the frame", 1,
       [](int width, int rows) {
         std::vector<ColumnSpan> spans(static_cast<std::size_t>(rows), {width - 1, width});
         spans[0] = {0, 1};
         return spans;
       }},
      {"no column at all", 1,
       [](int, int rows) { return std::vector<ColumnSpan>(static_cast<std::size_t>(rows)); }},
      {"a reduced frame's columns", 2,
       [](int, int rows) {
         return std::vector<ColumnSpan>(static_cast<std::size_t>(rows), {17, 60});
       }},
  };
  for (const auto& [kind, bytes] : frames) {
    for (const Case& c : cases) {
      SCOPED_TRACE(kind + ": " + c.what);
      // Only the JPEGs are decoded reduced; a PNG runs the last case at full size, where columns
      // 17 to 59 fit as well.
      const int reduce = kind.find("PNG") != std::string::npos ? 1 : c.reduce;
      const std::vector<std::vector<float>> whole = all_rows(bytes, reduce, nullptr);
      const int rw = static_cast<int>(whole.front().size());
      const ColumnSpans wanted = c.spans(rw, static_cast<int>(whole.size()));
      const std::vector<std::vector<float>> part = all_rows(bytes, reduce, &wanted);
      ASSERT_EQ(part.size(), whole.size());
      for (std::size_t y = 0; y < whole.size(); ++y) {
        // An empty span compares nothing, so the case without columns rests on the row count above
        // and the row order checked in all_rows.
        for (int x = wanted[y].from; x < wanted[y].to; ++x) {
          const auto at = static_cast<std::size_t>(x);
          // The same bits, not merely close: the readings must not move.
          ASSERT_EQ(std::memcmp(&part[y][at], &whole[y][at], sizeof(float)), 0)
              << "row " << y << ", column " << x;
        }
      }
    }
  }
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
