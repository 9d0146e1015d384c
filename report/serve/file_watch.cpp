// FileWatch on inotify (Linux) or FindFirstChangeNotificationW (Windows).
#include "report/serve/file_watch.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace foucault::report {

namespace {

// Changes that come together (an editor's write and rename, several lines
// appended) are one change: each is followed this long for more.
constexpr int kSettleMs = 30;

std::filesystem::path folder_of(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

#ifdef _WIN32

// A notification on the folder's names, sizes and times of writing, and an
// event that stop() sets.
struct FileWatch::System {
  HANDLE change = INVALID_HANDLE_VALUE;
  HANDLE stopped = nullptr;
  std::atomic<bool> ended{false};
};

FileWatch::FileWatch(const std::string& path) : system_(std::make_unique<System>()) {
  const std::wstring folder = folder_of(path).wstring();
  system_->change = FindFirstChangeNotificationW(
      folder.c_str(), FALSE,
      FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
  system_->stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (system_->change == INVALID_HANDLE_VALUE || system_->stopped == nullptr) {
    throw std::runtime_error(path + ": its folder cannot be watched for changes");
  }
}

FileWatch::~FileWatch() {
  if (system_->change != INVALID_HANDLE_VALUE) FindCloseChangeNotification(system_->change);
  if (system_->stopped != nullptr) CloseHandle(system_->stopped);
}

bool FileWatch::wait_for_change() {
  HANDLE handles[2] = {system_->stopped, system_->change};
  if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return false;
  // The folder's later changes of the same moment, then the notice rearmed.
  FindNextChangeNotification(system_->change);
  while (WaitForMultipleObjects(2, handles, FALSE, kSettleMs) == WAIT_OBJECT_0 + 1) {
    FindNextChangeNotification(system_->change);
  }
  return !system_->ended;
}

void FileWatch::stop() {
  system_->ended = true;
  SetEvent(system_->stopped);
}

#else

// An inotify descriptor on the folder, and a pipe whose writing ends the wait.
struct FileWatch::System {
  int inotify = -1;
  int wake[2] = {-1, -1};
  std::string name;  // the file's name in the folder
  std::atomic<bool> ended{false};
};

FileWatch::FileWatch(const std::string& path) : system_(std::make_unique<System>()) {
  system_->name = std::filesystem::path(path).filename().string();
  system_->inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (system_->inotify < 0 || pipe2(system_->wake, O_CLOEXEC) != 0 ||
      inotify_add_watch(
          system_->inotify, folder_of(path).c_str(),
          IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM) < 0) {
    const std::string why = std::strerror(errno);
    throw std::runtime_error(path + ": its folder cannot be watched for changes: " + why);
  }
}

FileWatch::~FileWatch() {
  for (int fd : {system_->inotify, system_->wake[0], system_->wake[1]}) {
    if (fd >= 0) close(fd);
  }
}

namespace {

// Reads the events waiting; whether one names the file.
bool names_file(int inotify, const std::string& name) {
  alignas(inotify_event) char buffer[16 * 1024];
  bool named = false;
  while (true) {
    const ssize_t n = read(inotify, buffer, sizeof buffer);
    if (n <= 0) return named;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & IN_Q_OVERFLOW) != 0 || (event->len > 0 && name == event->name)) {
        named = true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace

bool FileWatch::wait_for_change() {
  pollfd fds[2] = {{system_->wake[0], POLLIN, 0}, {system_->inotify, POLLIN, 0}};
  bool changed = false;
  while (!system_->ended) {
    // Without a change, wait as long as it takes; after one, only to
    // gather what comes with it.
    const int ready = poll(fds, 2, changed ? kSettleMs : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[0].revents != 0)) return false;
    if (ready == 0) return true;  // settled
    if (names_file(system_->inotify, system_->name)) changed = true;
  }
  return false;
}

void FileWatch::stop() {
  system_->ended = true;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(system_->wake[1], &byte, 1);
}

#endif

}  // namespace foucault::report
