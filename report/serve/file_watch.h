// The system's notice of a changed file, without polling: inotify on Linux,
// a change notification of the folder on Windows. The folder is watched, not
// the file, so that an editor that saves by writing a new file and renaming
// it over the old one is seen too.
#pragma once

#include <memory>
#include <string>

namespace foucault::report {

class FileWatch {
 public:
  // Watches the file at `path`. Throws std::runtime_error, naming the file,
  // when the system cannot watch its folder.
  explicit FileWatch(const std::string& path);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Waits until the file is written, replaced, created or removed (true),
  // the changes of the next few milliseconds taken with it, or until stop()
  // (false, and at once at every later call).
  bool wait_for_change();

  // Ends the wait of wait_for_change() from another thread.
  void stop();

 private:
  struct System;
  std::unique_ptr<System> system_;
};

}  // namespace foucault::report
