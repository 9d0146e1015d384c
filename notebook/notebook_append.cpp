// The append as a transaction on the notebook's file: lock, read, check,
// replace, unlock. The lock (platform::FileLock) moves with the file: an
// appender that waited on a file another has since replaced takes the new
// file's lock instead.
#include "notebook/notebook_append.h"

#include <chrono>
#include <filesystem>

#include "notebook/input_file.h"
#include "notebook/notebook.h"
#include "platform/files.h"

namespace foucault::notebook {

namespace {

// How long an appender waits for another to finish: each holds the lock
// for one read and one write of a page of text, a few milliseconds.
constexpr auto kLockPatience = std::chrono::seconds(20);

[[noreturn]] void refuse(const std::string& path, const std::string& what) {
  throw InputError(path, 0, 0, "", what);
}

std::size_t set_count(const Notebook& book) {
  std::size_t count = 0;
  for (const analysis::Session& session : book.sessions) count += session.sets.size();
  return count;
}

bool same_mirror(const analysis::Mirror& a, const analysis::Mirror& b) {
  return a.diameter_mm == b.diameter_mm && a.radius_of_curvature_mm == b.radius_of_curvature_mm &&
         a.conic == b.conic && a.tester == b.tester && a.zones_mm == b.zones_mm &&
         a.effective_radius == b.effective_radius && a.effective_radii_mm == b.effective_radii_mm &&
         a.obstruction_mm == b.obstruction_mm;
}

// The notebook's file locked, the name still on it.
class LockedFile {
 public:
  explicit LockedFile(const std::string& path) : lock_(path, kLockPatience) {
    switch (lock_.state()) {
      case platform::FileLock::State::held:
        return;
      case platform::FileLock::State::unreadable:
        refuse(path, "cannot be read: " + lock_.reason());
      case platform::FileLock::State::not_regular:
        refuse(path, "is not a regular file: sets can be added only to a notebook file");
      case platform::FileLock::State::busy:
        break;
    }
    refuse(path, "is being changed by another program; try again once it has finished");
  }

  unsigned mode() const { return lock_.mode(); }

 private:
  platform::FileLock lock_;
};

}  // namespace

void append_sets(const std::string& path, std::string_view sets_toml,
                 const analysis::Mirror* mirror) {
  if (sets_toml.substr(0, 7) != "[[set]]") {
    refuse(path, "the text to add is not a [[set]] of readings");
  }
  // Through a symbolic link to the file itself: the link stays a link.
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) refuse(path, "cannot be read: " + error.message());
  const std::string target = real.string();

  const LockedFile lock(target);
  std::string text = InputFile(target, kMaxNotebookBytes, "a notebook").rest();
  // Both readings name the file as the user gave it.
  const Notebook before = read_notebook_text(path, text);
  if (mirror != nullptr && !same_mirror(before.mirror, *mirror)) {
    refuse(path,
           "its mirror was changed while the sets were worked out; no set is added (run "
           "the command again)");
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += '\n';
  text += sets_toml;
  if (text.back() != '\n') text += '\n';
  if (text.size() > kMaxNotebookBytes) {
    refuse(path, "would grow larger than " + std::to_string(kMaxNotebookBytes >> 20) +
                     " MB, the most a notebook may be; no set is added");
  }
  const Notebook after = read_notebook_text(path, text);
  if (set_count(after) <= set_count(before)) {
    refuse(path, "the text to add holds no set of readings");
  }
  if (const std::string failure = platform::replace_file(target, text, lock.mode());
      !failure.empty()) {
    refuse(path, "cannot be written: " + failure);
  }
}

}  // namespace foucault::notebook
