// Loading cairo with dlopen, once.
#include "report/print/cairo_library.h"

#include <dlfcn.h>

namespace foucault::report {

namespace {

struct Loaded {
  CairoLibrary library;
  std::string error;  // empty when every function was found
};

Loaded load() {
  Loaded loaded;
  // RTLD_NOW resolves cairo's own symbols here, so an unusable library fails now and not in
  // mid-drawing. The handle is never closed, which keeps the function pointers valid.
  void* cairo = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
  if (cairo == nullptr) {
    const char* why = dlerror();
    loaded.error = std::string("cairo cannot be loaded: ") + (why ? why : "libcairo.so.2");
    return loaded;
  }
  CairoLibrary& l = loaded.library;
// Each member's name is also the symbol looked up. Only the first missing function is reported,
// though the rest are still tried.
#define FOUCAULT_CAIRO_LOAD(name)                                                    \
  l.name = reinterpret_cast<decltype(l.name)>(dlsym(cairo, #name));                  \
  if (l.name == nullptr && loaded.error.empty()) {                                   \
    loaded.error = "libcairo.so.2 has no " #name " (cairo 1.16 or later is needed)"; \
  }
  FOUCAULT_CAIRO_FUNCTIONS(FOUCAULT_CAIRO_LOAD)
#undef FOUCAULT_CAIRO_LOAD
  // Cairo has loaded fontconfig already; this finds the same copy.
  if (void* fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL)) {
    // A missing FcFini leaves null and sets no error: fontconfig is optional.
    l.fc_fini = reinterpret_cast<void (*)()>(dlsym(fontconfig, "FcFini"));
  }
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
