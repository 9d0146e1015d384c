// The console: every screen, keyboard and speaker operation the program uses.
// It owns the screen model and talks to the host only through a Backend.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/number_format.h"
#include "console/screen.h"

namespace foucault {

enum class EndLine { no, yes };
enum class QuestionMark { no, yes };
enum class Orientation { upward, screen };
enum class LineKind { line, box, filled_box };
enum class SecondPoint { absolute, relative };
enum class PutAction { or_, and_, inverted_copy, copy, xor_ };
enum class ToneBacklog { queue, skip_while_sounding };

// A point in world coordinates when a window is set, else in pixels.
struct Point {
  double x = 0;
  double y = 0;
};

struct LineOptions {
  std::optional<int> color{};    // the current colour when empty
  std::uint16_t style = 0xFFFF;  // applied cyclically to lines and outlines
  LineKind kind = LineKind::line;
  SecondPoint second = SecondPoint::absolute;
};

struct EllipseOptions {
  std::optional<int> color{};      // the current colour when empty
  std::optional<double> start{};   // radians; empty for a whole ellipse
  std::optional<double> end{};     // radians; 2 pi when empty
  std::optional<double> aspect{};  // vertical / horizontal radius, 1 when empty
};

// A rectangle of attributes saved by save_block.
struct Block {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

class Console {
 public:
  explicit Console(Backend& backend);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Backend& backend() { return backend_; }

  // --- Text and keyboard -------------------------------------------------
  // All texts are code page 437 bytes (see cp437.h).
  void set_mode(ScreenMode mode);
  void clear_screen();
  void set_color(int attribute);
  int color() const { return color_; }
  void locate(std::optional<int> row, std::optional<int> column);
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  void print_text(std::string_view text, EndLine end = EndLine::no);
  void print_number(float value, EndLine end = EndLine::no, SignBlank sign = SignBlank::keep);
  void print_formatted(std::string_view picture, float value);
  void tab_to(int column);
  void skip_spaces(int n);
  float input_number(std::string_view prompt, QuestionMark question_mark);
  std::string poll_key();
  // Waits for the next key and returns it (no busy loop).
  std::string read_key();
  void wait_key();

  // --- Graphics (graphics mode only) -------------------------------------
  void set_window(double x1, double y1, double x2, double y2, Orientation orientation);
  void clear_window();
  bool has_window() const { return window_.has_value(); }
  void draw_line(Point first, Point second, const LineOptions& options = {});
  void draw_line_from_last(Point second, const LineOptions& options = {});
  void plot_point(Point point);
  void draw_ellipse(Point centre, double radius, const EllipseOptions& options = {});
  void flood_fill(Point start, int fill_attribute, int border_attribute);
  // `tile` is the byte text of the tile: rows of 4 bytes, one per bit plane.
  void flood_fill_tiled(Point start, std::string_view tile, int border_attribute);
  // colour = 65536 * blue + 256 * green + red, components 0..63.
  void set_palette(int attribute, long colour);
  void save_block(Point first, Point second, Block& buffer);
  void put_block(Point top_left, const Block& buffer, PutAction action);
  void draw_pen_string(std::string_view pen_string);

  // The last point, in pixels.
  double last_x() const { return last_x_; }
  double last_y() const { return last_y_; }
  // Moves the last point (in pixels) without drawing, as a drawing that
  // ended there would have left it.
  void set_last_point(double x, double y) {
    last_x_ = x;
    last_y_ = y;
  }

  // --- Sound -------------------------------------------------------------
  // With ToneBacklog::skip_while_sounding the tone is left out while an
  // earlier one still sounds: a warning repeated by a held key then never
  // sounds behind the screen.
  void tone(double freq_hz, double duration_ticks, ToneBacklog backlog = ToneBacklog::queue);

  // World to pixel mapping, not rounded (identity without a window).
  double to_pixel_x(double x) const;
  double to_pixel_y(double y) const;
  double x_factor() const;

 private:
  struct Window {
    double x1, y1, x2, y2;  // sorted: x1 < x2, y1 < y2
    Orientation orientation;
  };

  // A pixel from which a flood fill still has to look along its row.
  struct FillSeed {
    int x = 0;
    int y = 0;
  };
  // What the flood fills keep between calls so that a fill allocates nothing
  // once the seed stack has grown: one bit per pixel for what the fill has
  // reached (cleared again after each fill over the rows it touched), and
  // the stack of seeds, which grows as far as a region needs.
  struct FillScratch {
    std::vector<std::uint64_t> reached;
    std::vector<FillSeed> seeds;
  };

  void put_character(std::uint8_t character);
  EntryCursor entry_cursor() const;
  void new_line();
  // The functions through which the drawing primitives write pixels: one
  // pixel anywhere (clipped), a run of one row (clipped once), and a pixel
  // already known to lie on the screen.
  void plot_pixel(long x, long y, int attribute);
  void plot_run(long long y, long long left, long long right, std::uint8_t attribute);
  void plot_on_screen(long long x, long long y, std::uint8_t attribute) {
    screen_.pixel_row(static_cast<int>(y))[x] = attribute;
  }
  template <typename PaintRun>
  void fill_region(long long x, long long y, int border, PaintRun&& paint_run);
  void draw_pixel_line(double x0, double y0, double x1, double y1, int attribute,
                       std::uint16_t style, int& style_phase);

  Backend& backend_;
  Screen screen_;
  int row_ = 1;
  int column_ = 1;
  int color_ = 7;
  std::optional<Window> window_;
  double last_x_ = 0;
  double last_y_ = 0;
  FillScratch fill_scratch_;
};

}  // namespace foucault
