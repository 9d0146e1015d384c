// Shared libraries with dlopen.
#include <dlfcn.h>

#include "platform/library.h"

namespace foucault::platform {

// Opens shared libraries with their symbols bound at once, so a missing one fails here with
// dlerror's text, not at a later call.
void* load_library(const char* name, std::string& error) {
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    error = why ? why : name;
  }
  return library;
}

void* library_symbol(void* library, const char* symbol) { return dlsym(library, symbol); }

}  // namespace foucault::platform
