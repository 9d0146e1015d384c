// The file operations on Windows, through the wide calls so that every name
// in UTF-8 reaches the file system whatever the code page.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <thread>

#include "platform/files.h"
#include "platform/windows_text.h"

namespace foucault::platform {

namespace {

// The C library's number for a system error of opening, as its own open
// would have set it.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
      return ENOMEM;
    default:
      return EINVAL;
  }
}

}  // namespace

int open_for_reading(const std::string& path) {
  const std::wstring name = widen(path);
  // Shared for deleting too, so that another program replacing the file
  // meanwhile (an append, an editor's save) is not stopped by this read,
  // which goes on with the old text. A file caught in the instant of its
  // replacement answers "access denied": it is tried again, briefly.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // Binary: no "\r\n" turned into "\n", no stop at a Ctrl+Z.
      const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
      if (fd < 0) {
        ::CloseHandle(file);
        errno = EMFILE;
      }
      return fd;
    }
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      // A folder cannot be opened at all here: said as POSIX says it.
      errno = EISDIR;
      return -1;
    }
    const bool passing = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!passing || std::chrono::steady_clock::now() > give_up) {
      errno = errno_of(error);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void finish_opening(int) {}

FileKind file_kind(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::none;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FileKind::link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return FileKind::other;
  return FileKind::regular;
}

int open_null_for_writing() { return ::_wopen(L"NUL", _O_WRONLY | _O_NOINHERIT); }

void create_private_folders(const std::string& file) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(widen(file)).parent_path(), error);
}

namespace {

// Writes all of TEXT at the handle's position (at the end, for a handle
// opened to append). Empty, or why not.
std::string write_all(HANDLE file, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    DWORD chunk = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(text.size() - written, 1u << 30));
    if (!::WriteFile(file, text.data() + written, wanted, &chunk, nullptr))
      return error_text(::GetLastError());
    if (chunk == 0)
      return "short write, " + std::to_string(written) + " of " + std::to_string(text.size()) +
             " bytes";
    written += chunk;
  }
  return "";
}

// Puts TEMPORARY in TARGET's place. A file open anywhere (a report reading
// it, another program's first look) cannot be replaced while it is held,
// which is never for long: it is waited for, a few seconds at most, unless
// the file is read-only. Empty, or why not.
std::string move_into_place(const std::wstring& temporary, const std::wstring& target) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    if (::MoveFileExW(temporary.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return "";
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool read_only =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || read_only ||
        std::chrono::steady_clock::now() > give_up)
      return error_text(error);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

// Windows has no permission bits: MODE is not used.
std::string replace_file(const std::string& path, std::string_view content,
                         std::optional<unsigned>) {
  const std::filesystem::path target(widen(path));
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = L".";
  // A name of this process's own beside the target, on the same volume.
  static std::atomic<unsigned> counter{0};
  const std::wstring temporary =
      (folder / (L"." + target.filename().wstring() + L"." +
                 std::to_wstring(::GetCurrentProcessId()) + L"." + std::to_wstring(++counter)))
          .wstring();
  HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return error_text(::GetLastError());
  std::string failure = write_all(file, content);
  // On the disk before it takes the old file's place.
  if (failure.empty() && !::FlushFileBuffers(file)) failure = error_text(::GetLastError());
  ::CloseHandle(file);
  if (failure.empty()) failure = move_into_place(temporary, target.wstring());
  if (!failure.empty()) ::DeleteFileW(temporary.c_str());
  return failure;
}

namespace {

// The name of the lock of the file open at FILE: its final path, letters in
// one case as the file system compares them, hashed (FNV-1a) into the
// session's namespace. Empty when the system does not say the path.
std::wstring lock_name(HANDLE file) {
  std::wstring final_path(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(file, final_path.data(),
                                             static_cast<DWORD>(final_path.size()), 0);
  if (length >= final_path.size()) {
    final_path.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(file, final_path.data(),
                                         static_cast<DWORD>(final_path.size()), 0);
  }
  if (length == 0 || length >= final_path.size()) return L"";
  final_path.resize(length);
  ::CharUpperBuffW(final_path.data(), length);
  unsigned long long hash = 14695981039346656037ULL;
  for (const wchar_t unit : final_path) {
    hash = (hash ^ static_cast<unsigned long long>(unit)) * 1099511628211ULL;
  }
  wchar_t hex[17];
  ::swprintf(hex, 17, L"%016llx", hash);
  return L"Local\\foucault-file-lock-" + std::wstring(hex);
}

}  // namespace

// Not a lock on the file's bytes: an exclusive LockFileEx blocks every read
// through another handle, and the holder reads the file through one; nor on
// a handle of the file kept open, since a file open elsewhere cannot be
// replaced. A mutex named by the file's path instead, let go by the system
// when its holder ends, however it ends.
FileLock::FileLock(const std::string& path, std::chrono::milliseconds patience) {
  const std::wstring name = widen(path);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
    state_ = State::not_regular;
    return;
  }
  HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    state_ = State::unreadable;
    reason_ = error_text(::GetLastError());
    return;
  }
  const bool regular = ::GetFileType(file) == FILE_TYPE_DISK;
  const std::wstring mutex_name = regular ? lock_name(file) : L"";
  ::CloseHandle(file);
  if (!regular) {
    state_ = State::not_regular;
    return;
  }
  if (mutex_name.empty()) {
    state_ = State::unreadable;
    reason_ = error_text(::GetLastError());
    return;
  }
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutex_name.c_str());
  if (mutex == nullptr) {
    state_ = State::unreadable;
    reason_ = error_text(::GetLastError());
    return;
  }
  const auto wait = std::min<long long>(patience.count(), 0x7FFFFFFELL);
  // Abandoned: its holder ended without letting go; the replacement it may
  // have made is whole, since it is made in one step.
  const DWORD taken = ::WaitForSingleObject(mutex, static_cast<DWORD>(std::max(0LL, wait)));
  if (taken != WAIT_OBJECT_0 && taken != WAIT_ABANDONED) {
    ::CloseHandle(mutex);
    state_ = State::busy;
    return;
  }
  state_ = State::held;
  held_ = reinterpret_cast<std::intptr_t>(mutex);
}

FileLock::~FileLock() {
  if (state_ != State::held) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(held_);
  ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
}

namespace {

// The lock the copies of the program take is on one byte far past any end a
// journal can reach, not on the lines: a lock on the data would block every
// reader of the file while it is held, the report among them.
OVERLAPPED lock_place() {
  OVERLAPPED place{};
  place.Offset = 0xFFFFFFFE;
  place.OffsetHigh = 0x7FFFFFFF;
  return place;
}

bool lock_briefly(HANDLE file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    OVERLAPPED place = lock_place();
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place))
      return true;
    if (::GetLastError() != ERROR_LOCK_VIOLATION && ::GetLastError() != ERROR_IO_PENDING)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Whether the file ends in the middle of a line, read through the same
// handle.
bool ends_inside_a_line(HANDLE file) {
  LARGE_INTEGER size{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size) || size.QuadPart == 0)
    return false;
  OVERLAPPED at{};
  const unsigned long long last = static_cast<unsigned long long>(size.QuadPart) - 1;
  at.Offset = static_cast<DWORD>(last & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(last >> 32);
  char byte = '\n';
  DWORD got = 0;
  return ::ReadFile(file, &byte, 1, &got, &at) && got == 1 && byte != '\n';
}

}  // namespace

std::string append_journal_line(const std::string& path, const std::string& line) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end,
  // whatever another copy wrote meanwhile. Shared for reading, writing and
  // deleting, as a POSIX file is.
  HANDLE file = ::CreateFileW(widen(path).c_str(), FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return error_text(::GetLastError());
  const bool locked = lock_briefly(file);
  const std::string text = locked && ends_inside_a_line(file) ? "\n" + line : line;
  std::string failure = write_all(file, text);
  if (locked) {
    OVERLAPPED place = lock_place();
    ::UnlockFileEx(file, 0, 1, 0, &place);
  }
  if (failure.empty() && ::GetFileType(file) == FILE_TYPE_DISK && !::FlushFileBuffers(file))
    failure = error_text(::GetLastError());
  if (!::CloseHandle(file) && failure.empty()) failure = error_text(::GetLastError());
  return failure;
}

}  // namespace foucault::platform
