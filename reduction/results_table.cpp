// The numerical results: the twelve labelled columns of the zone table, with
// three decimals, in two blocks of six inside a frame, until a key is pressed.
#include "reduction/results_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "reduction/single_precision.h"

namespace foucault {

namespace {

// The column headers, in the order of the columns. Their blanks shift them
// within their column and are part of them.
constexpr std::array<std::string_view, 12> results_header_list = {
    "RAD.EXT.",  "RAD.MED.", "LARG.ZONE", "  DRT(0)", " DRT(1)", " DRO(1)",
    " ERR.OBS.", "  CORR.",  "ERR.CORR.", "  < KN >", " PENTE",  " < DH >"};

constexpr int kBlockColumns = 6;
// At most ten zones fit in the rows of a block.
constexpr int kShownZones = 10;

struct BlockLayout {
  int first_column;  // zone-table column shown at position K = 1
  int header_row;
  int first_value_row;  // row of zone 1
};

constexpr std::array<BlockLayout, 2> kBlocks = {{{1, 2, 4}, {7, 16, 18}}};

// The value rounded to the nearest thousandth, halves upward. An infinity or
// a NaN goes through unchanged.
float round_thousandths(float value) {
  return to_single(std::floor(static_cast<double>(value) * 1000.0 + 0.5) / 1000.0);
}

int text_column(int position) { return 11 * position - 3; }

void draw_frame(Console& console) {
  console.set_color(10);
  LineOptions box;
  box.kind = LineKind::box;
  console.draw_line({10, 174}, {239, -8}, box);
  console.draw_line({10, 83}, {239, 83});
}

}  // namespace

void show_results_table(Console& console, const ProgramState& state) {
  console.clear_screen();
  const int shown_zones = std::min(zone_count(state.mirror), kShownZones);
  int header = 0;
  for (const BlockLayout& block : kBlocks) {
    // The second block draws the same frame and rule again over the first.
    draw_frame(console);
    for (int k = 1; k <= kBlockColumns; ++k) {
      const int column = block.first_column + k - 1;
      console.set_color(14);
      console.locate(block.header_row, text_column(k));
      console.print_text(results_header_list[header++], EndLine::yes);
      console.set_color(7);
      for (int i = 1; i <= shown_zones; ++i) {
        // The correction is one value for all zones; its table column stays 0.
        const float value = column == kCorr ? state.result.corr : state.zones.at(i, column);
        console.locate(block.first_value_row + i - 1, text_column(k));
        console.print_formatted("###.###", round_thousandths(value));
        console.print_text("", EndLine::yes);
      }
    }
  }
  console.wait_key();
}

}  // namespace foucault
