// Line entry on arbitrary keys. The first two bytes place the cursor (and
// choose the screen mode); every following byte is a key, a NUL and the byte
// after it a key without a character. The values returned must be those of a
// plain model of the entry: Enter ends a line, Backspace takes back the last
// character, control keys and keys without a character are ignored, at most
// 255 characters are kept; a line that is not one number is asked again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/number_format.h"
#include "console/program_exit.h"

namespace {

class KeyBytes final : public foucault::Backend {
 public:
  explicit KeyBytes(std::vector<std::string> keys) : keys_(std::move(keys)) {}
  void present(const foucault::Screen&, std::optional<foucault::EntryCursor> cursor) override {
    if (cursor && (cursor->row < 1 || cursor->row > 30 || cursor->column < 1 ||
                   cursor->column > foucault::kColumns)) {
      std::abort();
    }
  }
  std::string poll_key() override { return {}; }
  std::string wait_key() override {
    if (next_ >= keys_.size()) throw foucault::ProgramExit{3};
    return keys_[next_++];
  }
  void tone(double, double) override {}

 private:
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
};

// The values the model expects, in order, for the complete lines.
std::vector<float> model(const std::vector<std::string>& keys) {
  std::vector<float> values;
  std::string line;
  for (const std::string& key : keys) {
    if (key.size() != 1) continue;
    const auto c = static_cast<unsigned char>(key[0]);
    if (c == '\r') {
      if (const std::optional<float> value = foucault::parse_number_line(line)) {
        values.push_back(*value);
      }
      line.clear();
    } else if (c == '\b') {
      if (!line.empty()) line.pop_back();
    } else if (c >= 0x20 && c != 0x7F && line.size() < 255) {
      line += static_cast<char>(c);
    }
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool graphics = (data[0] & 0x80) != 0;
  const int rows = graphics ? 30 : 25;
  const int row = 1 + (data[0] & 0x7F) % rows;
  const int column = 1 + data[1] % foucault::kColumns;
  std::vector<std::string> keys;
  for (std::size_t i = 2; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      keys.push_back(std::string{'\0', static_cast<char>(data[i + 1])});
      ++i;
    } else {
      keys.emplace_back(1, static_cast<char>(data[i]));
    }
  }

  KeyBytes backend(keys);
  foucault::Console console(backend);
  if (graphics) console.set_mode(foucault::ScreenMode::graphics);
  console.locate(row, column);
  std::vector<float> returned;
  try {
    for (;;) returned.push_back(console.input_number("D = mm. ", foucault::QuestionMark::yes));
  } catch (const foucault::ProgramExit&) {
  }
  const std::vector<float> expected = model(keys);
  if (returned.size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < returned.size(); ++i) {
    if (std::memcmp(&returned[i], &expected[i], sizeof(float)) != 0) std::abort();
  }
  if (console.cursor_row() < 1 || console.cursor_row() > rows) std::abort();
  if (console.cursor_column() < 1 || console.cursor_column() > foucault::kColumns + 1) std::abort();
  return 0;
}
