// Starting programs with CreateProcessW, and pages with ShellExecuteW.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/process.h"
#include "platform/windows_text.h"

namespace foucault::platform {

namespace {

// ARGUMENT quoted as the C runtime's parser reads it back: backslashes are
// doubled only before a quote, and quotes are escaped.
std::wstring quoted(const std::wstring& argument) {
  // An empty argument goes on to be quoted, since without quotes it would vanish from the command
  // line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return argument;
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // With one backslash before the quote this writes three: two that read back as one, and one
      // that escapes the quote.
      text.append(backslashes * 2 + 1, L'\\');
    } else {
      // Before any other character backslashes are literal, so the one in C:\my dir stays single.
      text.append(backslashes, L'\\');
    }
    backslashes = 0;
    text += c;
  }
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

std::wstring command_line_of(const std::vector<std::string>& arguments) {
  std::wstring command_line;
  for (const std::string& argument : arguments) {
    // quoted never returns an empty string, so a line that is still empty means this is the first
    // argument.
    if (!command_line.empty()) command_line += L' ';
    command_line += quoted(widen(argument));
  }
  return command_line;
}

// A Ctrl+C or Ctrl+Break while the program run in this one's place works:
// it is that program's to answer, not this one's to end on.
BOOL WINAPI leave_to_child(DWORD event) {
  // TRUE ends the handling here, before the default handler would end this process; other events,
  // such as the console closing, are passed on.
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

}  // namespace

std::string run_in_place(const std::vector<std::string>& arguments, int& status) {
  // Not const, because CreateProcessW may write into the command line buffer.
  std::wstring command_line = command_line_of(arguments);
  const std::wstring program = widen(arguments.at(0));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  ::SetConsoleCtrlHandler(leave_to_child, TRUE);
  // Naming the program apart from the command line means no search of the PATH; handles are
  // inherited so that the three standard ones reach the child.
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &started)) {
    const DWORD error = ::GetLastError();
    ::SetConsoleCtrlHandler(leave_to_child, FALSE);
    return error_text(error);
  }
  ::CloseHandle(started.hThread);
  ::WaitForSingleObject(started.hProcess, INFINITE);
  // Stays 1, a failure, if the exit code cannot be read.
  DWORD code = 1;
  ::GetExitCodeProcess(started.hProcess, &code);
  ::CloseHandle(started.hProcess);
  ::SetConsoleCtrlHandler(leave_to_child, FALSE);
  status = static_cast<int>(code);
  return "";
}

std::string start_in_background(const std::vector<std::string>& arguments) {
  std::wstring command_line = command_line_of(arguments);
  // Its output thrown away: no console of its own, standard output to NUL.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE null_device = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = null_device;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  // With no program name given, the system takes the first word of the command line and searches
  // for it, the PATH included.
  const BOOL ok = ::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                                   CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started);
  // Read before CloseHandle, which could replace the last error.
  const DWORD error = ::GetLastError();
  // The child holds its own inherited copy, so closing this one does not cut off its output.
  if (null_device != INVALID_HANDLE_VALUE) ::CloseHandle(null_device);
  if (!ok) return error_text(error);
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  return "";
}

std::string open_in_browser(const std::string& absolute_path) {
  const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", widen(absolute_path).c_str(), nullptr,
                                           nullptr, SW_SHOWNORMAL);
  // Above 32 on success, an error code otherwise.
  const auto code = reinterpret_cast<INT_PTR>(result);
  if (code > 32) return "";
  return "the page could not be opened: " + error_text(static_cast<DWORD>(code));
}

std::string program_file_name(const std::string& name) { return name + ".exe"; }

bool is_program(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
  // Any existing path that is not a folder passes; neither its extension nor its content is looked
  // at.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string own_program_path() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return "";
    // A path that does not fit is cut and the buffer's full size returned, so only a smaller
    // length proves it whole; otherwise the buffer doubles, 260 to 520 and on.
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(name.size() * 2);
  }
  return narrow(name);
}

}  // namespace foucault::platform
