// The page handed to the system's browser.
#include "report/open_page.h"

#include "platform/process.h"

namespace foucault::report {

std::string open_in_browser(const std::string& absolute_path) {
  return platform::open_in_browser(absolute_path);
}

}  // namespace foucault::report
