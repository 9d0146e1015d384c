// The text side of the console: cursor, colour, printing, line entry of
// numbers, keys and tones.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/number_format.h"

namespace foucault {
namespace {

constexpr char kEnter = 13;
constexpr char kBackspace = 8;
constexpr std::size_t kMaxLineLength = 255;

int initial_color(ScreenMode mode) { return mode == ScreenMode::text ? 7 : 15; }

}  // namespace

Console::Console(Backend& backend) : backend_(backend) {
  screen_.reset(ScreenMode::text);
  color_ = initial_color(ScreenMode::text);
}

void Console::set_mode(ScreenMode mode) {
  screen_.reset(mode);
  window_.reset();
  row_ = 1;
  column_ = 1;
  color_ = initial_color(mode);
}

void Console::clear_screen() {
  screen_.clear();
  row_ = 1;
  column_ = 1;
}

void Console::set_color(int attribute) {
  assert(attribute >= 0 && attribute <= 15);
  color_ = std::clamp(attribute, 0, 15);
}

void Console::locate(std::optional<int> row, std::optional<int> column) {
  row_ = std::clamp(row.value_or(row_), 1, screen_.rows());
  column_ = std::clamp(column.value_or(column_), 1, kColumns);
}

// The cursor may stand at column 81 after a character was written in
// column 80: the next character then goes to column 1 of the next row, so
// that a line of exactly 80 characters ended by an end of line takes one row.
void Console::put_character(std::uint8_t character) {
  if (column_ > kColumns) new_line();
  screen_.write_cell(row_, column_, character, static_cast<std::uint8_t>(color_));
  ++column_;
}

// Where the next character typed goes: after a character in column 80, column
// 1 of the next row. On the bottom row that cell appears only once the grid
// has scrolled, so the cursor stays under column 80 until then.
EntryCursor Console::entry_cursor() const {
  if (column_ <= kColumns) return EntryCursor{row_, column_, color_};
  if (row_ < screen_.rows()) return EntryCursor{row_ + 1, 1, color_};
  return EntryCursor{row_, kColumns, color_};
}

void Console::new_line() {
  column_ = 1;
  if (row_ >= screen_.rows()) {
    row_ = screen_.rows();
    screen_.scroll_up();
  } else {
    ++row_;
  }
}

void Console::print_text(std::string_view text, EndLine end) {
  for (char c : text) put_character(static_cast<std::uint8_t>(c));
  if (end == EndLine::yes) new_line();
}

void Console::print_number(float value, EndLine end, SignBlank sign) {
  print_text(format_free(value, sign), end);
}

void Console::print_formatted(std::string_view picture, float value) {
  print_text(format_picture(picture, value));
}

void Console::tab_to(int column) {
  column = std::clamp(column, 1, kColumns);
  if (column_ > column) new_line();
  column_ = column;
}

void Console::skip_spaces(int n) {
  for (int i = 0; i < n; ++i) put_character(' ');
}

float Console::input_number(std::string_view prompt, QuestionMark question_mark) {
  for (;;) {
    print_text(prompt);
    if (question_mark == QuestionMark::yes) print_text("? ");

    std::string line;
    // Where each typed character went, so that Backspace can take it back
    // even across a wrap to the next row.
    std::vector<std::pair<int, int>> positions;
    for (;;) {
      backend_.present(screen_, entry_cursor());
      const std::string key = backend_.wait_key();
      // Keys without a character code come as two bytes and are ignored.
      if (key.size() != 1) continue;
      const char c = key[0];
      if (c == kEnter) break;
      if (c == kBackspace) {
        if (line.empty()) continue;
        line.pop_back();
        const auto [row, column] = positions.back();
        positions.pop_back();
        if (row >= 1) screen_.write_cell(row, column, ' ', static_cast<std::uint8_t>(color_));
        row_ = std::max(row, 1);
        column_ = column;
        continue;
      }
      const auto code = static_cast<unsigned char>(c);
      if (code < 0x20 || code == 0x7F || line.size() >= kMaxLineLength) continue;
      const bool scrolls = column_ > kColumns && row_ >= screen_.rows();
      put_character(code);
      if (scrolls) {
        for (auto& position : positions) --position.first;
      }
      positions.emplace_back(row_, column_ - 1);
      line += c;
    }

    new_line();
    if (const std::optional<float> value = parse_number_line(line)) return *value;
    print_text("Redo from start", EndLine::yes);
  }
}

std::string Console::poll_key() {
  backend_.present(screen_, std::nullopt);
  return backend_.poll_key();
}

std::string Console::read_key() {
  backend_.present(screen_, std::nullopt);
  return backend_.wait_key();
}

void Console::wait_key() { read_key(); }

void Console::tone(double freq_hz, double duration_ticks, ToneBacklog backlog) {
  if (backlog == ToneBacklog::skip_while_sounding && backend_.tone_sounding()) return;
  backend_.tone(freq_hz, duration_ticks);
}

}  // namespace foucault
