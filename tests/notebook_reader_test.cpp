// The TOML notebook reader: units, the radius from a focal length, sessions
// grouped and ordered, and every bad notebook refused at its place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "notebook/notebook.h"
#include "notebook/notebook_writer.h"
#include "tests/support/scratch_directory.h"

namespace foucault::notebook {
namespace {

namespace fs = std::filesystem;

// Runs read_notebook on TOML text written to a scratch directory and checks the Notebook it
// returns or the InputError it throws. Tests of accepted text compare the parsed mirror and
// sessions, with lengths in millimetres whatever unit the notebook uses. Tests of refused text
// compare the message, which begins with the file's path and, for a fault in the content, goes on
// with line and column. Many cases are kMirror, a valid mirror table, with a few lines added.
// Dates without an offset depend on the process's time zone, so the test on sessions sets it
// before it reads.
class NotebookTest : public foucault::testing::ScratchDirectoryTest {
 protected:
  NotebookTest() : ScratchDirectoryTest("foucault-notebook") {}

  // The stream is a temporary, closed at the end of its statement, so the text is on disc before
  // the path is returned. Binary mode keeps the bytes as given, which the tests with invalid or
  // non-ASCII bytes rely on. Calls without a name overwrite the same mirror.toml, so a test reads
  // each text before it writes the next.
  std::string write(const std::string& text, const std::string& name = "mirror.toml") {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
};

const std::string kMirror = R"([mirror]
name = "test"
diameter = 200
radius_of_curvature = 2400
conic = -1
zones = [44, 66, 84, 100]
)";

TEST_F(NotebookTest, ReadsTheMirrorWithItsDefaults) {
  // The text gives only the five fields of kMirror and one dated set; the expectations on other
  // mirror fields pin the defaults.
  Notebook book = read_notebook(
      write(kMirror + "[[set]]\ndate = 2026-12-20T21:30:00\nreadings = [0, 0.52, 1.06, 1.66]\n"));
  const analysis::Mirror& m = book.mirror;
  EXPECT_EQ(m.name, "test");
  EXPECT_EQ(book.units, Units::mm);
  EXPECT_EQ(m.diameter_mm, 200);
  EXPECT_EQ(m.radius_of_curvature_mm, 2400);
  EXPECT_EQ(m.conic, -1);
  EXPECT_EQ(m.tester, analysis::Tester::moving);
  EXPECT_EQ(m.obstruction_mm, 0);
  EXPECT_EQ(m.hole_mm, 0);
  EXPECT_EQ(m.source_offset_mm, 0);
  EXPECT_FALSE(m.source_beside);
  // Tests whether a distance is present, not whether it is zero: a source without a distance of
  // its own leaves the optional empty.
  EXPECT_FALSE(m.source_distance_mm);
  EXPECT_EQ(m.zones_mm, (std::vector<double>{44, 66, 84, 100}));
  EXPECT_EQ(m.effective_radius, analysis::EffectiveRadius::mean);
  EXPECT_EQ(m.wavelength_nm, 560);
  EXPECT_EQ(m.radius_sd_mm, 0);
  EXPECT_EQ(m.zones_sd_mm, 0);
  ASSERT_EQ(book.sessions.size(), 1u);
  // An unnamed session takes the day of its set as its name, without the time 21:30:00.
  EXPECT_EQ(book.sessions[0].name, "2026-12-20");
  EXPECT_EQ(book.sessions[0].sets[0].readings_mm, (std::vector<double>{0, 0.52, 1.06, 1.66}));
}

TEST_F(NotebookTest, InchesBecomeMillimetresAndAFocalLengthHalfTheRadius) {
  Notebook book = read_notebook(write(R"([mirror]
units = "in"
diameter = 8
focal_length = 48
conic = -1
tester = "fixed"
obstruction = 1.5
hole = 1
source_offset = -0.75
source_beside = true
source_distance = 95
zones = [2, 3, 4]
effective_radii = [1.2, 2.6, 3.6]
wavelength_nm = 550
radius_sd = 0.5
zones_sd = 0.02
[[set]]
date = 2026-12-20
readings = [0, 0.02, 0.05]
)",
                                      "eight inch.toml"));
  const analysis::Mirror& m = book.mirror;
  EXPECT_EQ(book.units, Units::in);
  EXPECT_EQ(m.name, "eight inch");  // no name: the file's
  EXPECT_DOUBLE_EQ(m.diameter_mm, 203.2);
  // The focal length of 48 in is doubled to a radius of 96 in, then converted: 2438.4 mm.
  EXPECT_DOUBLE_EQ(m.radius_of_curvature_mm, 96 * 25.4);
  EXPECT_DOUBLE_EQ(m.obstruction_mm, 1.5 * 25.4);
  EXPECT_DOUBLE_EQ(m.hole_mm, 25.4);
  EXPECT_DOUBLE_EQ(m.source_offset_mm, -0.75 * 25.4);
  EXPECT_TRUE(m.source_beside);
  // value_or(0) turns a missing distance into a failed comparison instead of reading an empty
  // optional.
  EXPECT_DOUBLE_EQ(m.source_distance_mm.value_or(0), 95 * 25.4);
  // Written out and read again, the tester's place stays.
  const analysis::Mirror again = read_notebook(write(notebook_toml(book), "again.toml")).mirror;
  // The lengths go out as text and are parsed again, so a last-digit difference is allowed here,
  // where the direct conversions above are held to EXPECT_DOUBLE_EQ.
  EXPECT_NEAR(again.hole_mm, m.hole_mm, 1e-12);
  EXPECT_NEAR(again.source_offset_mm, m.source_offset_mm, 1e-12);
  EXPECT_TRUE(again.source_beside);
  // The tolerance is wider than for the small lengths: near 2413 mm neighbouring doubles are
  // already about 4.5e-13 apart, so 1e-12 would leave room for only two steps of rounding.
  EXPECT_NEAR(again.source_distance_mm.value_or(0), 95 * 25.4, 1e-9);
  EXPECT_EQ(m.tester, analysis::Tester::fixed);
  EXPECT_EQ(m.effective_radius, analysis::EffectiveRadius::listed);
  ASSERT_EQ(m.effective_radii_mm.size(), 3u);
  // Listed radii are lengths too and are converted like the zones. Each must lie inside its own
  // zone: 2.6 in falls between the zone edges 2 and 3 in.
  EXPECT_DOUBLE_EQ(m.effective_radii_mm[1], 2.6 * 25.4);
  EXPECT_DOUBLE_EQ(m.zones_mm[2], 101.6);
  EXPECT_DOUBLE_EQ(book.sessions[0].sets[0].readings_mm[2], 0.05 * 25.4);
  EXPECT_EQ(m.wavelength_nm, 550);  // not a length
  EXPECT_DOUBLE_EQ(m.radius_sd_mm, 0.5 * 25.4);
  EXPECT_DOUBLE_EQ(m.zones_sd_mm, 0.02 * 25.4);
}

// Unnamed sets form nights: one session while each follows the previous by
// less than 8 hours, across midnight, their dates compared as instants with
// their offsets (local ones in the time zone, UTC here).
TEST_F(NotebookTest, SetsFormSessionsByNameOrNightOldestFirst) {
  // Must come before the read: dates such as 2026-12-21T20:00:00 carry no offset and are placed
  // among the UTC ones through the local time zone. In another zone the gaps between sets, and so
  // the nights, could differ.
  setenv("TZ", "UTC", 1);
  tzset();
  // The sets are out of order on purpose, and the two of the named session are apart, so that
  // neither the order in the file nor adjacency can produce the expected grouping.
  Notebook book = read_notebook(write(kMirror + R"(
[[set]]
date = 2026-12-21T20:00:00
readings = [0, 1, 2, 3]
[[set]]
date = 2026-12-20T23:50:00
session = "after W strokes"
angle = 90
notes = "rotated"
rezeroed = false
readings = [0, 1, 2, 3]
[[set]]
date = 2026-12-21T19:00:00Z
readings = [0, 1, 2, 3]
[[set]]
date = 2026-12-21T00:10:00
session = "after W strokes"
readings = [0, 1, 2, 3]
[[set]]
date = 2026-12-19
readings = [0, 1, 2, 3]
[[set]]
date = 2026-12-22T00:20:00+01:00
readings = [0, 1, 2, 3]
[[set]]
date = 2026-12-22T12:30:00+05:00
readings = [0, 1, 2, 3]
[[set]]
date = 2026-12-22T08:00:00Z
readings = [0, 1, 2, 3]
[[set]]
date = 2026-12-22T20:00:00Z
readings = [0, 1, 2, 3]
)"));
  // Nine sets make five sessions: the 19th alone, the two named ones, three of the night of the
  // 21st, two of the morning of the 22nd, and one of that evening. The gaps that split the last
  // three are 23:20Z to 07:30Z, 8 h 10 min, and 08:00Z to 20:00Z, 12 h; the gap from 20:00Z to
  // 23:20Z, 3 h 20 min, does not split.
  ASSERT_EQ(book.sessions.size(), 5u);
  const std::vector<analysis::Session>& s = book.sessions;
  EXPECT_EQ(s[0].name, "2026-12-19");
  // A date given without a time stays without one; no midnight is added to the text.
  EXPECT_EQ(s[0].date, "2026-12-19");
  // A named session spans midnight; it dates from its earliest set.
  EXPECT_EQ(s[1].name, "after W strokes");
  EXPECT_EQ(s[1].date, "2026-12-20T23:50:00");
  ASSERT_EQ(s[1].sets.size(), 2u);
  EXPECT_EQ(s[1].sets[0].angle_deg, 90);
  EXPECT_EQ(s[1].sets[0].notes, "rotated");
  // The angle of one set does not pass to the next set of the same session: left out, it stays
  // empty.
  EXPECT_FALSE(s[1].sets[1].angle_deg);
  // A set read on the zero of the one before it; by default, each is re-zeroed.
  EXPECT_FALSE(s[1].sets[0].rezeroed);
  EXPECT_TRUE(s[1].sets[1].rezeroed);
  // A night across midnight (19:00Z, 20:00, 23:20Z) stays whole, named by
  // its first set's date; the sets follow their instants.
  EXPECT_EQ(s[2].name, "2026-12-21");
  ASSERT_EQ(s[2].sets.size(), 3u);
  EXPECT_EQ(s[2].sets[0].date, "2026-12-21T19:00:00Z");
  EXPECT_EQ(s[2].sets[1].date, "2026-12-21T20:00:00");
  // Dates keep the text and offset of the notebook; only the ordering uses instants. This one is
  // written as the 22nd but is 23:20Z on the 21st, so it closes the night of the 21st.
  EXPECT_EQ(s[2].sets[2].date, "2026-12-22T00:20:00+01:00");
  // 07:30Z (12:30+05:00), 8 h 10 min after 23:20Z, starts a night and
  // comes before 08:00Z; 20:00Z is another night of the same day.
  EXPECT_EQ(s[3].name, "2026-12-22");
  ASSERT_EQ(s[3].sets.size(), 2u);
  EXPECT_EQ(s[3].sets[0].date, "2026-12-22T12:30:00+05:00");
  // The plain date is already the name of the morning's session, so the second night starting that
  // day gets a number to keep the names distinct.
  EXPECT_EQ(s[4].name, "2026-12-22 (2)");
}

// Each bad notebook, and the message it must give: the place of the value at
// fault, the field, and what is wrong.
TEST_F(NotebookTest, RefusesEveryBadNotebookAtItsPlace) {
  const std::string set = "[[set]]\ndate = 2026-12-20\nreadings = [0, 1, 2, 3]\n";
  // The message is only the beginning of what is expected, so a case may stop at the place or
  // leave out a long list of known fields.
  struct Case {
    std::string text;
    std::string message;  // after "file:"
  };
  // Places are line:column, both from 1, and list elements are numbered from 1 as well. In "zones
  // = [50, 40, 100]" the 40 starts at column 14 and is zones[2]. A missing field is placed at the
  // header of its table. Some limits worked out: a source offset of -601 passes a quarter of the
  // radius 2400, which is 600; a focal length of 100001 would give a radius above 200000; 0.003 in
  // is 0.0762 mm, below the 0.1 mm width; and for R = 100, b = 1, r = 100 the surface term is
  // 10000 - 20000, negative.
  const std::vector<Case> cases = {
      {"", "1:1: mirror: missing: the notebook needs a [mirror] table"},
      {"[mirror\n", "1:8: "},
      {"[{mirror]\n", "1:2: "},
      {"\xff\xfe\x00garbage", "1:1: "},
      {"mirror = 3\n" + set, "1:10: mirror: expected a [mirror] table"},
      {kMirror, "1:1: set: no reading set"},
      {"set = []\n" + kMirror, "1:7: set: expected [[set]] tables"},
      {"set = 5\n" + kMirror, "1:7: set: expected [[set]] tables"},
      {"[mirror]\nradius_of_curvature = 2400\nconic = -1\nzones = [50]\n" + set,
       "1:1: mirror.diameter: missing"},
      {"[mirror]\ndiameter = \"200\"\n", "2:12: mirror.diameter: expected a number, found a text"},
      {"[mirror]\ndiameter = true\n",
       "2:12: mirror.diameter: expected a number, found true or false"},
      {"[mirror]\ndiameter = 0\n", "2:12: mirror.diameter: must be positive"},
      {"[mirror]\ndiameter = nan\n", "2:12: mirror.diameter: must be a finite number"},
      {"[mirror]\ndiameter = 200\nconic = -1\nzones = [50]\n" + set,
       "1:1: mirror.radius_of_curvature: missing (or give focal_length)"},
      {"[mirror]\ndiameter = 200\nradius_of_curvature = -2400\n",
       "3:23: mirror.radius_of_curvature: must be positive"},
      {"[mirror]\ndiameter = 200\nradius_of_curvature = 2400\nfocal_length = 1200\n",
       "4:16: mirror.focal_length: give radius_of_curvature or focal_length, not both"},
      {"[mirror]\ndiameter = 200\nfocal_length = 0\n",
       "3:16: mirror.focal_length: must be positive"},
      {"[mirror]\ndiameter = 200\nradius_of_curvature = 2400\nzones = [50]\n",
       "1:1: mirror.conic: missing"},
      {"[mirror]\nunits = \"cm\"\n",
       "2:9: mirror.units: unknown word \"cm\" (expected \"mm\", \"in\")"},
      {"[mirror]\nunits = 1\n", "2:9: mirror.units: expected a text in quotes, found an integer"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\ntester = \"sliding\"\n",
       "5:10: mirror.tester: unknown word \"sliding\""},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\n", "1:1: mirror.zones: missing"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = 50\n",
       "5:9: mirror.zones: expected a list of numbers, found an integer"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = []\n",
       "5:9: mirror.zones: needs at least one zone radius"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [" +
           [] {
             // The radii run from 0.5 to 50.5 mm in steps of 0.5, so they increase, are wide
             // enough and stay inside the 100 mm edge: only their number, 101, is at fault. TOML
             // allows the comma left after the last element.
             std::string list;
             for (int i = 1; i <= 101; ++i) list += std::to_string(i * 0.5) + ", ";
             return list;
           }() +
           "]\n",
       "5:9: mirror.zones: at most 100 zones, found 101"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, \"x\"]\n",
       "5:14: mirror.zones[2]: expected a number, found a text"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [0, 50]\n",
       "5:10: mirror.zones[1]: a zone radius must be positive"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 40, 100]\n",
       "5:14: mirror.zones[2]: the zone radii must increase outwards"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 50]\n",
       "5:14: mirror.zones[2]: the zone radii must increase outwards"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 100.5]\n",
       "5:14: mirror.zones[2]: beyond the mirror's edge (diameter / 2)"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 50.05]\n",
       "5:14: mirror.zones[2]: a zone narrower than 0.1 mm"},
      {"[mirror]\nunits = \"in\"\ndiameter = 8\nfocal_length = 48\nconic = -1\n"
       "zones = [0.003, 4]\n",
       "6:10: mirror.zones[1]: a zone narrower than 0.1 mm"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 100]\n"
       "radius_sd = -2\n",
       "6:13: mirror.radius_sd: must not be negative"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 100]\n"
       "obstruction = 200\n",
       "6:15: mirror.obstruction: as large as the last zone: no aperture is left"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 100]\n"
       "obstruction = -1\n",
       "6:15: mirror.obstruction: must not be negative"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 100]\n"
       "hole = 200\n",
       "6:8: mirror.hole: as large as the last zone: no aperture is left"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 100]\n"
       "hole = -1\n",
       "6:8: mirror.hole: must not be negative"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 100]\n"
       "hole = \"none\"\n",
       "6:8: mirror.hole: expected a number, found a text"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 100]\n"
       "source_offset = -601\n",
       "6:17: mirror.source_offset: at most a quarter of the radius of curvature either way"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 100]\n"
       "source_offset = 1e308\n",
       "6:17: mirror.source_offset: at most 10000 mm"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 100]\n"
       "source_distance = 2300\n",
       "6:19: mirror.source_distance: only a fixed source stands at a distance of its own"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\ntester = \"fixed\"\n"
       "zones = [50, 100]\nsource_distance = 1200\n",
       "7:19: mirror.source_distance: must lie between half and twice the radius of curvature"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 100]\n"
       "source_beside = 1\n",
       "6:17: mirror.source_beside: expected true or false, found an integer"},
      {kMirror + "effective_radius = \"median\"\n",
       "7:20: mirror.effective_radius: unknown word \"median\" (expected \"mean\", \"rms\", "
       "\"carlin\")"},
      {kMirror + "effective_radii = [20, 50, 70]\n",
       "7:19: mirror.effective_radii: expected 4 radii, one per zone, found 3"},
      {kMirror + "effective_radii = [20, 70, 70, 90]\n",
       "7:24: mirror.effective_radii[2]: outside its zone"},
      {kMirror + "effective_radius = \"rms\"\neffective_radii = [20, 50, 70, 90]\n",
       "8:19: mirror.effective_radii: give effective_radius or effective_radii, not both"},
      {kMirror + "wavelength_nm = 0\n", "7:17: mirror.wavelength_nm: must be from 200 to 2000 nm"},
      {kMirror + "wavelength_nm = 1e308\n",
       "7:17: mirror.wavelength_nm: must be from 200 to 2000 nm"},
      // Huge lengths, which would overflow the figures, refused with their bound.
      {"[mirror]\ndiameter = 1e308\n", "2:12: mirror.diameter: at most 10000 mm"},
      {"[mirror]\nunits = \"in\"\ndiameter = 400\n",
       "3:12: mirror.diameter: at most 10000 mm (393.7 in)"},
      {"[mirror]\ndiameter = 200\nradius_of_curvature = 1e308\n",
       "3:23: mirror.radius_of_curvature: at most 200000 mm"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1e308\n",
       "4:9: mirror.conic: at most 1000 either way"},
      {"[mirror]\ndiameter = 200\nfocal_length = 100001\n",
       "3:16: mirror.focal_length: at most 100000 mm"},
      {"[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [50, 100]\n"
       "obstruction = 1e308\n",
       "6:15: mirror.obstruction: at most 10000 mm"},
      {kMirror + "[[set]]\ndate = 2026-12-20\nreadings = [0, 1e308, -1e308, 1e308]\n",
       "9:16: set[1].readings[2]: at most 10000 mm"},
      {kMirror + "[[set]]\ndate = 2026-12-20\nreadings = [0, 1, -1e308, 1e308]\n",
       "9:19: set[1].readings[3]: at most 10000 mm either way"},
      {kMirror + "obstuction = 40\n", "7:1: mirror.obstuction: unknown field (known: name,"},
      {kMirror + "[mirrors]\n", "7:2: mirrors: unknown field (known: mirror, set)"},
      // A hyperboloid-like conic beyond the sphere's own limit: the surface
      // R^2 - (1 + b) r^2 < 0 stops before the edge.
      {"[mirror]\ndiameter = 200\nradius_of_curvature = 100\nconic = 1\nzones = [50, 100]\n"
       "[[set]]\ndate = 2026-12-20\nreadings = [0, 1]\n",
       "4:9: mirror.conic: this conic has no surface out to the last zone"},
      {kMirror + "[[set]]\nreadings = [0, 1, 2, 3]\n", "7:1: set[1].date: missing"},
      {kMirror + "[[set]]\ndate = \"2026-12-20\"\nreadings = [0, 1, 2, 3]\n",
       "8:8: set[1].date: expected a TOML date such as 2026-12-20 or 2026-12-20T21:30:00, found a "
       "text"},
      {kMirror + "[[set]]\ndate = 21:30:00\nreadings = [0, 1, 2, 3]\n",
       "8:8: set[1].date: expected a TOML date"},
      {kMirror + set + "[[set]]\ndate = 2026-12-20\nreadings = [0, 1, 2]\n",
       "12:12: set[2].readings: expected 4 readings, one per zone, found 3"},
      {kMirror + set + "[[set]]\ndate = 2026-12-20\nreadings = [0, 1, 2, 3, 4]\n",
       "12:12: set[2].readings: expected 4 readings, one per zone, found 5"},
      {kMirror + "[[set]]\ndate = 2026-12-20\nreadings = [0, inf, 2, 3]\n",
       "9:16: set[1].readings[2]: must be a finite number"},
      {kMirror + "[[set]]\ndate = 2026-12-20\nreadings = [0, [1], 2, 3]\n",
       "9:16: set[1].readings[2]: expected a number, found a list"},
      {kMirror + "[[set]]\ndate = 2026-12-20\n", "7:1: set[1].readings: missing"},
      {kMirror + "[[set]]\ndate = 2026-12-20\nsession = 3\nreadings = [0, 1, 2, 3]\n",
       "9:11: set[1].session: expected a text in quotes, found an integer"},
      {kMirror + "[[set]]\ndate = 2026-12-20\nsession = \"\"\nreadings = [0, 1, 2, 3]\n",
       "9:11: set[1].session: empty name"},
      {kMirror + "[[set]]\ndate = 2026-12-20\nangle = \"north\"\nreadings = [0, 1, 2, 3]\n",
       "9:9: set[1].angle: expected a number, found a text"},
      {kMirror + "[[set]]\ndate = 2026-12-20\nrezeroed = \"no\"\nreadings = [0, 1, 2, 3]\n",
       "9:12: set[1].rezeroed: expected true or false, found a text"},
      {kMirror + "[[set]]\ndate = 2026-12-20\nnote = \"x\"\nreadings = [0, 1, 2, 3]\n",
       "9:1: set[1].note: unknown field"},
      // Letters outside the quotes, where the parser looks for a blank.
      {"[mirror]\ndiameter = 200 \xc3\xa9\n", "2:16: "},
      {"[mirror]\nname = \"x\" \xc2\xa7\n", "2:12: "},
      {"[mirror] \xe3\x81\x82\n", "1:10: "},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i) + ":\n" + cases[i].text);
    const std::string path = write(cases[i].text);
    // Only InputError is caught. Another exception leaves the test body and fails the test, so the
    // kind of error is checked along with its text.
    try {
      read_notebook(path);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      // rfind with position 0 can match only at the start, so this asks whether the message begins
      // with the path, a colon and the expected text.
      EXPECT_EQ(std::string(error.what()).rfind(path + ":" + cases[i].message, 0), 0u)
          << error.what();
      EXPECT_EQ(error.file(), path);
      EXPECT_GE(error.line(), 1);
    }
  }
}

// A decimal comma reads as two numbers, or breaks the TOML: the message says
// what to type; a list typed without spaces, or a count wrong for another
// reason, gets no such hint.
TEST_F(NotebookTest, ADecimalCommaGetsAHint) {
  const std::string hint = "use a point as the decimal separator";
  // The first list splits into eight values for four zones, twice the number wanted, which is the
  // mark of a decimal comma. The second breaks the TOML at the comma itself. The third has correct
  // readings and the doubled count only in readings_sd. The lists of three are simply one short,
  // with or without spaces, and "200 5" breaks the TOML without a comma, so none of these is
  // hinted.
  const struct {
    std::string text;
    bool hinted;
  } cases[] = {
      {kMirror + "[[set]]\ndate = 2026-12-20\nreadings = [0,10, 0,62, 1,1, 1,7]\n", true},
      {"[mirror]\ndiameter = 200,5\n", true},
      {kMirror + "[[set]]\ndate = 2026-12-20\nreadings = [0, 0.62, 1.1, 1.7]\n"
                 "readings_sd = [0,01, 0,01, 0,01, 0,01]\n",
       true},
      {kMirror + "[[set]]\ndate = 2026-12-20\nreadings = [0.1,0.62,1.1]\n", false},
      {kMirror + "[[set]]\ndate = 2026-12-20\nreadings = [0, 0.62, 1.1]\n", false},
      {"[mirror]\ndiameter = 200 5\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      read_notebook(write(c.text));
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      // Comparing the two truth values checks both directions: the hint must appear where it
      // applies and be absent where it would mislead.
      EXPECT_EQ(std::string(error.what()).find(hint) != std::string::npos, c.hinted)
          << error.what();
    }
  }
}

TEST_F(NotebookTest, ATimeWithoutSecondsSaysSo) {
  // TOML accepts a T or a space between date and time, and both spellings must lead to the same
  // advice.
  for (const char* date : {"2026-12-20T21:30", "2026-12-20 21:30"}) {
    SCOPED_TRACE(date);
    try {
      read_notebook(
          write(kMirror + "[[set]]\ndate = " + std::string(date) + "\nreadings = [0, 1, 2, 3]\n"));
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find("a TOML time needs its seconds"), std::string::npos)
          << error.what();
    }
  }
}

// What is not a regular file is refused before a byte is read from it: a
// device would fill the memory, a FIFO with no writer would wait for ever.
TEST_F(NotebookTest, OnlyARegularFileOfAtMost64MegabytesIsRead) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The file has to exist before resize_file can extend it.
  const std::string huge = write("", "huge.toml");
  // One byte over the limit, 67,108,865 bytes, so the test pins the limit itself and not merely
  // some very large size.
  fs::resize_file(huge, (std::uintmax_t{64} << 20) + 1);  // sparse: no disc used
  fs::create_directories(dir_ / "folder");
  struct Case {
    std::string path;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"/dev/zero", "/dev/zero: is a device, not a regular file"},
           {fifo, fifo + ": is a pipe, not a regular file"},
           {path("folder"), path("folder") + ": is a folder, not a file"},
           {huge, huge + ": larger than 64 MB, the most a notebook may be"},
       }) {
    SCOPED_TRACE(c.path);
    try {
      read_notebook(c.path);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      // The whole message is compared, not just its beginning: these refusals concern the file, so
      // no line or column may follow the path.
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

// A shared notebook's texts reach the reader's terminal only as visible
// escapes, in the messages about it as in the report.
TEST_F(NotebookTest, ControlCharactersInAMessageAreShownAsEscapes) {
  try {
    // The doubled backslashes put the escapes themselves into the file, and the TOML parser turns
    // them into the characters U+001B and U+009B. The unknown word quoted back in the message
    // therefore really holds control characters.
    read_notebook(write("[mirror]\nunits = \"\\u001b[31mred\\u009b\"\n"));
    ADD_FAILURE() << "accepted";
  } catch (const InputError& error) {
    EXPECT_NE(std::string(error.what()).find("unknown word \"\\x1b[31mred\\u009b\""),
              std::string::npos)
        << error.what();
  }
}

TEST_F(NotebookTest, ANoteMayGoOnAfterALineEndingBackslash) {
  // In a multi-line TOML string a backslash at the end of a line removes the line break and the
  // blanks that follow. The note must therefore begin directly with the two-byte letter, which is
  // accepted here because it stands inside the quotes.
  const Notebook book =
      read_notebook(write(kMirror + "[[set]]\ndate = 2026-12-20\nnotes = \"\"\"\\\n  \xc2\xa7 "
                                    "\xc3\xa9toile\"\"\"\nreadings = [0, 1, 2, 3]\n"));
  EXPECT_EQ(book.sessions.at(0).sets.at(0).notes, "\xc2\xa7 \xc3\xa9toile");
}

TEST_F(NotebookTest, AFileThatCannotBeReadNamesItself) {
  const std::string missing = (dir_ / "none.toml").string();
  // A path that does not exist and one that is a folder both fail before any text is parsed.
  for (const std::string& path : {missing, dir_.string()}) {
    try {
      read_notebook(path);
      ADD_FAILURE() << path;
    } catch (const InputError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(path + ": ", 0), 0u) << error.what();
      // No line can be given when nothing was read, and 0 says so.
      EXPECT_EQ(error.line(), 0);
    }
  }
}

// Whatever the bytes, the reader answers with a notebook or an InputError.
TEST_F(NotebookTest, NeverFailsOtherwiseOnMangledNotebooks) {
  const std::string good = kMirror + "[[set]]\ndate = 2026-12-20\nreadings = [0, 0.5, 1, 1.5]\n";
  // A fixed seed gives the same 400 texts on each run, so a failure can be repeated. Unsigned
  // arithmetic wraps without undefined behaviour, which the generator relies on.
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after very few steps, the lowest simply alternating.
    // They are dropped because the callers take small remainders, such as % 3 and % 4, which would
    // follow that pattern.
    return state >> 8;
  };
  // Mostly characters with a meaning in TOML or in its numbers, so that an insertion often gives
  // text that is nearly valid and gets past the first checks.
  const std::string alphabet = "[]{}=\",.-+0123456789eE \n#tfinax_";
  for (int trial = 0; trial < 400; ++trial) {
    std::string text = good;
    for (int edit = 0; edit < 3; ++edit) {
      // The size cannot reach zero: three edits remove at most 12 bytes, far fewer than the good
      // notebook has.
      std::size_t at = next() % text.size();
      switch (next() % 3) {
        case 0:
          // Removes one to four bytes; erase stops at the end of the text when fewer are left.
          text.erase(at, 1 + next() % 4);
          break;
        case 1:
          text.insert(at, 1, alphabet[next() % alphabet.size()]);
          break;
        default:
          // Can put in any byte value, including zero and bytes that are not valid UTF-8.
          text[at] = static_cast<char>(next() & 0xFF);
          break;
      }
    }
    SCOPED_TRACE(text);
    try {
      // Some damage leaves a valid notebook, for example a changed digit, so acceptance is no
      // failure. What was accepted must still keep the reader's promises: at least one session,
      // and in each set one reading per zone.
      Notebook book = read_notebook(write(text));
      EXPECT_FALSE(book.sessions.empty());
      for (const analysis::Session& session : book.sessions) {
        for (const analysis::ReadingSet& set : session.sets) {
          EXPECT_EQ(set.readings_mm.size(), book.mirror.zones_mm.size());
        }
      }
    } catch (const InputError&) {
    }
  }
}

}  // namespace
}  // namespace foucault::notebook
