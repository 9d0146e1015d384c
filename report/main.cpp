// foucault-report: reduces the reading sets of a mirror notebook and reports
// the figures mirror makers quote.
#include <cstdio>

#include "platform/environment.h"
#include "report/cli.h"

int main(int argc, char** argv) {
  foucault::platform::binary_stdio();
  return foucault::report::run(argc, argv, {stdout, stderr});
}
