// The environment on Windows: the known folders, the interface language, the
// console.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/environment.h"
#include "platform/windows_text.h"

namespace foucault::platform {

namespace {

// The variable NAME as UTF-8, when set and not empty.
std::optional<std::string> variable(const wchar_t* name) {
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size <= 1) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return narrow(value);
}

}  // namespace

std::optional<std::string> data_home() { return variable(L"APPDATA"); }

std::optional<std::string> cache_home() { return variable(L"LOCALAPPDATA"); }

std::optional<std::string> language_locale() {
  if (std::optional<std::string> lang = variable(L"LANG")) return lang;
  // Windows sets no LANG: the language the user reads Windows in.
  switch (PRIMARYLANGID(::GetUserDefaultUILanguage())) {
    case LANG_FRENCH:
      return std::string("fr_FR");
    case LANG_ENGLISH:
      return std::string("en_US");
    default:
      return std::nullopt;
  }
}

void binary_stdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

namespace {

// Whether the C runtime's STREAM leads nowhere: a GUI program started
// without redirections has no standard streams.
bool goes_nowhere(std::FILE* stream) {
  const int fd = _fileno(stream);
  return fd < 0 || _get_osfhandle(fd) < 0;
}

}  // namespace

void attach_parent_console() {
  if (!goes_nowhere(stdout) && !goes_nowhere(stderr)) return;
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // Only the streams that go nowhere: one redirected to a file or a pipe
  // by the caller stays so.
  if (goes_nowhere(stdout)) std::freopen("CONOUT$", "w", stdout);
  if (goes_nowhere(stderr)) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace foucault::platform
