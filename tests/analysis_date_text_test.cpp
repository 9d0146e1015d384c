// A set's date kept in place up to 22 characters and on the heap beyond:
// the same text through copies, moves and assignments either way.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis/date_text.h"

namespace foucault::analysis {
namespace {

TEST(DateText, KeepsItsTextInPlaceAndOnTheHeap) {
  const std::vector<std::string> texts = {
      "",
      "2026-12-20",
      "2026-12-20T21:30:00",
      "2026-12-20T21:30:00.12",            // 22: the last in place
      "2026-12-20T21:30:00.123",           // 23: the first on the heap
      "2026-12-22T00:20:00.123456+01:00",  // an offset with fractions
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    DateText date = text;
    EXPECT_EQ(std::string(date), text);
    EXPECT_EQ(date.size(), text.size());
    EXPECT_EQ(std::string(date.c_str()), text);  // terminated either way
    EXPECT_EQ(date.substr(0, 10), text.substr(0, 10));

    DateText copy = date;
    DateText moved = std::move(copy);
    EXPECT_EQ(moved, date);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from date is empty

    // Assigned over texts of either kind, and to itself.
    for (const std::string& other : texts) {
      DateText target = other;
      target = date;
      EXPECT_EQ(target.view(), text);
      DateText source = date;
      target = other;
      target = std::move(source);
      EXPECT_EQ(target.view(), text);
    }
    DateText& same = date;
    date = same;
    EXPECT_EQ(date.view(), text);
  }
}

TEST(DateText, ReadsLikeAString) {
  const DateText date = "2026-12-20T21:30:00";
  const std::string earlier = "2026-12-19T23:00:00";
  EXPECT_EQ(date, "2026-12-20T21:30:00");
  EXPECT_EQ(std::string("2026-12-20T21:30:00"), date);
  EXPECT_LT(DateText(earlier), date);
  EXPECT_EQ("date = " + date + "\n", "date = 2026-12-20T21:30:00\n");
  std::string text = date;
  EXPECT_EQ(text, "2026-12-20T21:30:00");
  text = "";
  text = date;
  EXPECT_EQ(text, "2026-12-20T21:30:00");
  EXPECT_EQ(date[10], 'T');
  EXPECT_EQ(date.find('T'), 10U);
}

}  // namespace
}  // namespace foucault::analysis
