// Scripted keys and recorded tones for the headless runner and the tests.
#include "console/headless/headless_backend.h"

#include <utility>

#include "console/paste.h"
#include "console/program_exit.h"

namespace foucault {

HeadlessBackend::HeadlessBackend(const std::vector<ScriptItem>& script) : script_(script) {}

HeadlessBackend::HeadlessBackend(KeyScript script) : script_(std::move(script)) {}

HeadlessBackend::HeadlessBackend(std::string_view script_text)
    : script_(KeyScript::parse(script_text)) {}

void HeadlessBackend::append(const std::vector<ScriptItem>& items) {
  script_.append(KeyScript(items));
}

void HeadlessBackend::present(const Screen& screen, std::optional<EntryCursor> cursor) {
  screen_ = &screen;
  entry_waiting_ = cursor.has_value();
}

void HeadlessBackend::take_snapshots() {
  while (next_ < script_.size() && script_.kind(next_) == ScriptItem::Kind::snapshot) {
    if (snapshot_writer_ && screen_ != nullptr) snapshot_writer_(script_.text(next_), *screen_);
    ++next_;
  }
}

std::string HeadlessBackend::poll_key() {
  // A poll that does not wait finds only a key typed ahead of it; a paste's
  // keys never are.
  if (pasted_next_ < pasted_.size()) return {};
  std::size_t look = next_;
  while (look < script_.size() && script_.kind(look) == ScriptItem::Kind::snapshot) ++look;
  if (look < script_.size() && script_.kind(look) == ScriptItem::Kind::key && script_.ahead(look)) {
    take_snapshots();
    return script_.text(next_++);
  }
  return {};
}

std::string HeadlessBackend::wait_key() {
  ++waits_;
  for (;;) {
    // A paste's keys come first, as if they stood in its place in the script.
    if (pasted_next_ < pasted_.size()) {
      tone_sounding_ = false;
      std::string key = std::move(pasted_[pasted_next_++]);
      if (pasted_next_ == pasted_.size()) {
        pasted_.clear();
        pasted_.shrink_to_fit();
        pasted_next_ = 0;
      }
      return key;
    }
    take_snapshots();
    if (next_ >= script_.size()) {
      if (script_end_) script_end_();
      throw ProgramExit{3};
    }
    if (script_.kind(next_) == ScriptItem::Kind::key) {
      if (!script_.ahead(next_)) tone_sounding_ = false;
      return script_.text(next_++);
    }
    // A paste: typed only into a line entry that waits.
    const std::string text = script_.text(next_++);
    if (entry_waiting_) pasted_ = paste_keys(text);
  }
}

void HeadlessBackend::tone(double freq_hz, double duration_ticks) {
  if (record_tones_) tones_.push_back({freq_hz, duration_ticks});
  tone_sounding_ = true;
}

bool HeadlessBackend::keys_left() const {
  if (pasted_next_ < pasted_.size()) return true;
  for (std::size_t i = next_; i < script_.size(); ++i) {
    if (script_.kind(i) != ScriptItem::Kind::snapshot) return true;
  }
  return false;
}

}  // namespace foucault
