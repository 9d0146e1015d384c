// The standard error a set may state for each reading (readings from
// photographs): read, checked, written back, and drawn by the confidence in
// place of the zone's scatter.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "analysis/analysis.h"
#include "notebook/notebook.h"
#include "notebook/notebook_writer.h"
#include "tests/support/scratch_directory.h"

namespace foucault::notebook {
namespace {

const std::string kMirror = R"([mirror]
name = "test"
units = "in"
diameter = 8
radius_of_curvature = 96
conic = -1
zones = [1.75, 2.6, 3.3, 4]
)";

class ReadingsSdTest : public foucault::testing::ScratchDirectoryTest {
 protected:
  ReadingsSdTest() : ScratchDirectoryTest("foucault-readings-sd") {}
};

// The first set states errors, one of them a legitimate zero; the second states none and must come
// back as an empty vector, not as four zeros, both after reading and after a round trip.
TEST_F(ReadingsSdTest, IsReadInTheNotebooksUnitsAndWrittenBack) {
  const std::string file =
      write("mirror.toml", kMirror +
                               "[[set]]\ndate = 2026-12-20\nreadings = [0, 0.02, 0.04, 0.06]\n"
                               "readings_sd = [0.0001, 0.0002, 0, 0.001]\n"
                               "[[set]]\ndate = 2026-12-20\nreadings = [0, 0.02, 0.04, 0.06]\n");
  const Notebook book = read_notebook(file);
  const auto& sets = book.sessions.at(0).sets;
  ASSERT_EQ(sets.at(0).readings_sd_mm.size(), 4u);
  // The notebook is in inches and the field in millimetres: 0.0002 in becomes 0.00508 mm.
  EXPECT_DOUBLE_EQ(sets[0].readings_sd_mm[1], 0.0002 * 25.4);
  EXPECT_TRUE(sets.at(1).readings_sd_mm.empty());
  const Notebook reread = read_notebook(write("again.toml", notebook_toml(book)));
  const auto& back = reread.sessions.at(0).sets.at(0).readings_sd_mm;
  ASSERT_EQ(back.size(), 4u);
  // A tolerance replaces exact equality because the values have gone through text and been parsed
  // again.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(back[i], sets[0].readings_sd_mm[i], 1e-12);
  EXPECT_TRUE(reread.sessions.at(0).sets.at(1).readings_sd_mm.empty());
}

TEST_F(ReadingsSdTest, AWrongCountOrANegativeErrorIsRefusedAtItsPlace) {
  const struct {
    const char* field;
    const char* message;
  } cases[] = {
      {"readings_sd = [0.001, 0.001]", ":11:15: set[1].readings_sd: expected 4 standard errors"},
      {"readings_sd = [0.001, -0.001, 0, 0]",
       ":11:23: set[1].readings_sd[2]: a standard error cannot be negative"},
      {"readings_sd = [0.001, \"a\", 0, 0]", "set[1].readings_sd[2]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string file = write(
        "bad.toml", kMirror + "[[set]]\ndate = 2026-12-20\nreadings = [0, 0.02, 0.04, 0.06]\n" +
                        c.field + "\n");
    try {
      // Returning normally reaches the failure below. An exception other than InputError is not
      // caught here and fails the test too.
      read_notebook(file);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(ReadingsSdConfidence, DrawsEachStatedSetWithItsOwnErrors) {
  analysis::Mirror mirror;
  mirror.diameter_mm = 200;
  mirror.radius_of_curvature_mm = 2400;
  mirror.zones_mm = {44, 66, 84, 100};
  analysis::ReadingSet set{"2026-12-20", {}, "", {0, 0.52, 1.06, 1.66}};
  analysis::Options options;
  options.monte_carlo_draws = 4000;
  // One set with no scatter stated has no confidence; one that states it has.
  EXPECT_FALSE(analysis::analyse(mirror, {set}, options).confidence);
  set.readings_sd_mm = {0.002, 0.002, 0.002, 0.002};
  const auto one = analysis::analyse(mirror, {set}, options).confidence;
  ASSERT_TRUE(one);
  // The same scatter given with --reading-sd draws the same figures.
  analysis::ReadingSet plain = set;
  // With the set's own errors gone, the option is the only source of scatter.
  plain.readings_sd_mm.clear();
  options.reading_sd_mm = 0.002;
  const auto given = analysis::analyse(mirror, {plain}, options).confidence;
  // Cleared so that the two-set run below can draw only on what its sets state.
  options.reading_sd_mm.reset();
  ASSERT_TRUE(given);
  EXPECT_DOUBLE_EQ(one->wavefront_rms_waves.sd, given->wavefront_rms_waves.sd);
  // Two identical sets stating 0.002 each average to 0.002 / sqrt(2): the
  // figures scatter as one set read with that.
  const auto two = analysis::analyse(mirror, {set, set}, options).confidence;
  // About 0.00141. The identical sets have no spread between them, so a scatter estimated from
  // their differences would be zero, not this.
  options.reading_sd_mm = 0.002 / std::sqrt(2.0);
  const auto halved = analysis::analyse(mirror, {plain}, options).confidence;
  ASSERT_TRUE(two && halved);
  EXPECT_NEAR(two->wavefront_rms_waves.sd, halved->wavefront_rms_waves.sd, 1e-12);
}

}  // namespace
}  // namespace foucault::notebook
