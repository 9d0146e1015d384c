// The backend of the headless runner and of the tests: keys come from a
// script, tones are recorded instead of sounded, and the screen can be
// written to PNG and text files at chosen points of the script.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace foucault {

// One element of a key script: a key, a request to write the screen, or a
// paste.
struct ScriptItem {
  enum class Kind { key, snapshot, paste };
  Kind kind = Kind::key;
  std::string text;    // the key (code page 437 text), the snapshot name or the pasted UTF-8 text
  bool ahead = false;  // the key is already waiting at the next poll
};

// A key script that cannot be read; what() names the offending token.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a key script: each UTF-8 character is one key, a newline is Enter,
// {Name} names a key, {{ is a literal {, {Snap:NAME} and {Ahead} as above,
// {Paste:TEXT} pastes TEXT (up to the closing brace) as the window's Ctrl+V
// pastes the clipboard.
std::vector<ScriptItem> parse_key_script(std::string_view utf8);

struct RecordedTone {
  double freq_hz = 0;
  double duration_ticks = 0;
};

class HeadlessBackend : public Backend {
 public:
  // Called with the snapshot name and the screen when the script asks for one.
  using SnapshotWriter = std::function<void(const std::string& name, const Screen& screen)>;

  explicit HeadlessBackend(std::vector<ScriptItem> script = {});
  // Convenience for tests: the script as text.
  explicit HeadlessBackend(std::string_view script_text);

  void append(std::vector<ScriptItem> items);
  void set_snapshot_writer(SnapshotWriter writer) { snapshot_writer_ = std::move(writer); }

  void present(const Screen& screen, std::optional<EntryCursor> cursor) override;
  std::string poll_key() override;
  // Throws ProgramExit{3} when the script has no key left. A paste reached
  // while a line entry waits types its keys (see paste_keys); elsewhere it
  // is dropped.
  std::string wait_key() override;
  void tone(double freq_hz, double duration_ticks) override;
  // The runner's clock moves only while it waits for a key not typed ahead:
  // a tone still sounds until such a key comes.
  bool tone_sounding() override { return tone_sounding_; }

  const std::vector<RecordedTone>& tones() const { return tones_; }
  void set_title(const std::string& title) override { title_ = title; }
  // The window title the program last set; empty before it set one.
  const std::string& title() const { return title_; }
  void clear_tones() { tones_.clear(); }
  bool keys_left() const;
  // Number of times the program has waited for a key.
  std::size_t waits() const { return waits_; }

 private:
  void take_snapshots();

  std::vector<ScriptItem> script_;
  std::size_t next_ = 0;
  const Screen* screen_ = nullptr;
  bool entry_waiting_ = false;  // the last present came from a line entry
  SnapshotWriter snapshot_writer_;
  std::vector<RecordedTone> tones_;
  std::string title_;
  bool tone_sounding_ = false;
  std::size_t waits_ = 0;
};

}  // namespace foucault
