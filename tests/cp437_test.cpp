// Code page 437 conversions and the generated glyph table.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/font.h"

namespace foucault {
namespace {

TEST(Cp437, ProgramLettersConvertToTheirCodes) {
  struct Case {
    const char* utf8;
    unsigned code;
  };
  const Case cases[] = {{"é", 0x82}, {"è", 0x8A}, {"ê", 0x88},     {"É", 0x90}, {"ô", 0x93},
                        {"«", 0xAE}, {"»", 0xAF}, {"Å", 0x8F},     {"░", 0xB0}, {"█", 0xDB},
                        {"☺", 0x01}, {"⌂", 0x7F}, {"\u00A0", 0xFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(cp437(c.utf8), std::string(1, static_cast<char>(c.code)));
  }
  EXPECT_EQ(cp437("Diamétre"), "Diam\x82tre");
}

TEST(Cp437, AsciiIsUnchangedBothWays) {
  for (int c = 0x20; c <= 0x7E; ++c) {
    SCOPED_TRACE(c);
    const std::string text(1, static_cast<char>(c));
    EXPECT_EQ(cp437(text), text);
    EXPECT_EQ(cp437_to_utf8(text), text);
  }
}

TEST(Cp437, EveryCodeSurvivesARoundTrip) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const std::string byte(1, static_cast<char>(code));
    EXPECT_EQ(cp437(cp437_to_utf8(byte)), byte);
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(code))), code);
  }
}

TEST(Cp437, CharactersOutsideTheCodePageAndMalformedBytesAreDropped) {
  EXPECT_EQ(cp437("aλb"), "ab");
  EXPECT_EQ(unicode_to_cp437(U'λ'), -1);
  EXPECT_EQ(cp437("a\xC3"), "a");    // truncated sequence
  EXPECT_EQ(cp437("a\x80z"), "az");  // stray continuation byte
  EXPECT_EQ(cp437("\xC3(x"), "(x");  // lead byte without continuation
}

bool blank(const Glyph& glyph) {
  return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
}

TEST(FontGlyphs, EveryCharacterButTheBlankOnesHasInk) {
  const auto& glyphs = font_glyphs();
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const bool blank_like = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(blank(glyphs[static_cast<std::size_t>(code)]), blank_like);
  }
}

TEST(FontGlyphs, GlyphsSitOnTheBaselineOfTheCell) {
  const auto& glyphs = font_glyphs();
  // The full block fills the whole cell.
  for (std::uint8_t row : glyphs[0xDB]) EXPECT_EQ(row, 0xFF);
  // An underscore is drawn low in the cell, a caret high.
  auto first_ink_row = [&](unsigned char c) {
    const Glyph& g = glyphs[c];
    return std::find_if(g.begin(), g.end(), [](std::uint8_t r) { return r != 0; }) - g.begin();
  };
  EXPECT_GE(first_ink_row('_'), 10);
  EXPECT_LE(first_ink_row('^'), 4);
  // The base of 'E' and 'L' is on the same row, and 'g' descends below it.
  auto last_ink_row = [&](unsigned char c) {
    const Glyph& g = glyphs[c];
    return std::find_if(g.rbegin(), g.rend(), [](std::uint8_t r) { return r != 0; }) - g.rbegin();
  };
  EXPECT_EQ(last_ink_row('E'), last_ink_row('L'));
  EXPECT_LT(last_ink_row('g'), last_ink_row('E'));
}

}  // namespace
}  // namespace foucault
