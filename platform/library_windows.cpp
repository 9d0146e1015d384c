// DLLs with LoadLibraryExW, looked up beside the program first, as Windows
// does for the DLLs a program is linked to.
#include <windows.h>

#include "platform/library.h"
#include "platform/windows_text.h"

namespace foucault::platform {

void* load_library(const char* name, std::string& error) {
  HMODULE library =
      ::LoadLibraryExW(widen(name).c_str(), nullptr,
                       LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (library == nullptr) error = std::string(name) + ": " + error_text(::GetLastError());
  return reinterpret_cast<void*>(library);
}

void* library_symbol(void* library, const char* symbol) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), symbol));
}

}  // namespace foucault::platform
