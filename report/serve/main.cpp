// The workbench's server, started by foucault-report serve.
#include <cstdio>

#include "platform/environment.h"
#include "report/serve/server.h"

int main(int argc, char** argv) {
  foucault::platform::binary_stdio();
  return foucault::report::serve_main(argc, argv, {stdout, stderr, stdin});
}
