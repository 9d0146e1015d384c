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
#include "console/headless/key_script.h"

namespace foucault {

struct RecordedTone {
  double freq_hz = 0;
  double duration_ticks = 0;
};

class HeadlessBackend : public Backend {
 public:
  // Called with the snapshot name and the screen when the script asks for one.
  using SnapshotWriter = std::function<void(const std::string& name, const Screen& screen)>;

  explicit HeadlessBackend(const std::vector<ScriptItem>& script = {});
  explicit HeadlessBackend(KeyScript script);
  // Convenience for tests: the script as text.
  explicit HeadlessBackend(std::string_view script_text);

  void append(const std::vector<ScriptItem>& items);
  void set_snapshot_writer(SnapshotWriter writer) { snapshot_writer_ = std::move(writer); }
  // Called when the script has no key left, before ProgramExit{3} is thrown:
  // a runner that ends its process there spares the unwinding of the whole
  // program's stack, the end of every typical run.
  void set_script_end(std::function<void()> end) { script_end_ = std::move(end); }

  void present(const Screen& screen, std::optional<EntryCursor> cursor) override;
  std::string poll_key() override;
  // Throws ProgramExit{3} when the script has no key left (after the script
  // end's call, if it returns). A paste reached
  // while a line entry waits types its keys (see paste_keys); elsewhere it
  // is dropped.
  std::string wait_key() override;
  void tone(double freq_hz, double duration_ticks) override;
  // The runner's clock moves only while it waits for a key not typed ahead:
  // a tone still sounds until such a key comes.
  bool tone_sounding() override { return tone_sounding_; }

  const std::vector<RecordedTone>& tones() const { return tones_; }
  // Whether tones are kept for tones() (they are unless turned off): a run
  // that does not write them keeps nothing per tone, however long it runs.
  void set_tone_recording(bool on) { record_tones_ = on; }
  void set_title(const std::string& title) override { title_ = title; }
  // The window title the program last set; empty before it set one.
  const std::string& title() const { return title_; }
  void clear_tones() { tones_.clear(); }
  bool keys_left() const;
  // Number of times the program has waited for a key.
  std::size_t waits() const { return waits_; }

 private:
  void take_snapshots();

  KeyScript script_;
  std::size_t next_ = 0;
  // The keys of the paste being typed, handed out before the script goes on:
  // a paste costs the time of its own keys, never a copy of the script.
  std::vector<std::string> pasted_;
  std::size_t pasted_next_ = 0;
  const Screen* screen_ = nullptr;
  bool entry_waiting_ = false;  // the last present came from a line entry
  SnapshotWriter snapshot_writer_;
  std::function<void()> script_end_;
  std::vector<RecordedTone> tones_;
  bool record_tones_ = true;
  std::string title_;
  bool tone_sounding_ = false;
  std::size_t waits_ = 0;
};

}  // namespace foucault
