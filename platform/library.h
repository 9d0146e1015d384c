// Loading a shared library at run time (dlopen; LoadLibrary on Windows).
#pragma once

#include <string>

namespace foucault::platform {

// The library, or null with the reason in `error`.
void* load_library(const char* name, std::string& error);
// The address of SYMBOL in LIBRARY, or null.
void* library_symbol(void* library, const char* symbol);

}  // namespace foucault::platform
