// The headless runner's key scripts: arbitrary text is either refused with a
// ScriptError or read into keys, snapshots and pastes that a program then
// takes in any order of waits, polls and line entries. The compact script
// holds what the items read hold; every key handed out is one character, or
// a NUL and a scan code; a paste gives its characters only to a line entry;
// the script ends with ProgramExit{3}.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/headless/headless_backend.h"
#include "console/program_exit.h"
#include "console/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte chooses how the program reads: bit i of it (cycling) for
  // the i-th read, set for a line entry, clear for a key wait or poll.
  const std::uint8_t pattern = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<foucault::ScriptItem> items;
  foucault::KeyScript script;
  try {
    items = foucault::parse_key_script(text);
    script = foucault::KeyScript::parse(text);
  } catch (const foucault::ScriptError&) {
    return 0;
  }
  // The compact script holds every item as read, in order.
  if (script.size() != items.size()) std::abort();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const foucault::ScriptItem item = script.item(i);
    if (item.kind != items[i].kind || item.text != items[i].text || item.ahead != items[i].ahead) {
      std::abort();
    }
  }
  foucault::HeadlessBackend backend(std::move(script));
  int snapshots = 0;
  backend.set_snapshot_writer([&snapshots](const std::string& name, const foucault::Screen&) {
    if (name.empty() || name.find('/') != std::string::npos) std::abort();
    ++snapshots;
  });
  foucault::Screen screen;
  screen.reset(foucault::ScreenMode::text);
  try {
    for (unsigned read = 0;; ++read) {
      const bool entry = ((pattern >> (read % 8)) & 1) != 0;
      backend.present(screen, entry ? std::optional<foucault::EntryCursor>(foucault::EntryCursor{})
                                    : std::nullopt);
      std::string key;
      if (!entry && read % 3 == 0) {
        key = backend.poll_key();
        if (key.empty()) continue;
      } else {
        key = backend.wait_key();
      }
      const bool character = key.size() == 1;
      const bool scan_code = key.size() == 2 && key[0] == '\0';
      if (!character && !scan_code) std::abort();
      if (read > 1'000'000) std::abort();  // a script cannot hand out keys for ever
    }
  } catch (const foucault::ProgramExit& exit) {
    if (exit.status != 3) std::abort();
  }
  if (backend.keys_left()) std::abort();
  return 0;
}
