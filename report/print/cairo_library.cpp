// Loading cairo at run time, once.
#include "report/print/cairo_library.h"

#include "platform/library.h"

namespace foucault::report {

namespace {

struct Loaded {
  CairoLibrary library;
  std::string error;  // empty when every function was found
};

#ifdef _WIN32
// Shipped beside the programs.
#define FOUCAULT_CAIRO_FILE "libcairo-2.dll"
#else
#define FOUCAULT_CAIRO_FILE "libcairo.so.2"
#endif

Loaded load() {
  Loaded loaded;
  std::string why;
  void* cairo = platform::load_library(FOUCAULT_CAIRO_FILE, why);
  if (cairo == nullptr) {
    loaded.error = "cairo cannot be loaded: " + why;
    return loaded;
  }
  CairoLibrary& l = loaded.library;
#define FOUCAULT_CAIRO_LOAD(name)                                                           \
  l.name = reinterpret_cast<decltype(l.name)>(platform::library_symbol(cairo, #name));      \
  if (l.name == nullptr && loaded.error.empty()) {                                          \
    loaded.error = FOUCAULT_CAIRO_FILE " has no " #name " (cairo 1.16 or later is needed)"; \
  }
  FOUCAULT_CAIRO_FUNCTIONS(FOUCAULT_CAIRO_LOAD)
#undef FOUCAULT_CAIRO_LOAD
#ifndef _WIN32
  // Cairo has loaded fontconfig already; this finds the same copy. (On
  // Windows cairo draws with the system's fonts.)
  std::string no_fontconfig;
  if (void* fontconfig = platform::load_library("libfontconfig.so.1", no_fontconfig)) {
    l.fc_fini = reinterpret_cast<void (*)()>(platform::library_symbol(fontconfig, "FcFini"));
  }
#endif
  return loaded;
}

}  // namespace

const CairoLibrary* cairo_library(std::string& error) {
  // A failed load is kept too, so later calls repeat its error without retrying.
  static const Loaded loaded = load();
  if (!loaded.error.empty()) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}

}  // namespace foucault::report
