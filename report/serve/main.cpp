// The workbench's server, started by foucault-report serve.
#include <cstdio>

#include "report/serve/server.h"

int main(int argc, char** argv) {
  return foucault::report::serve_main(argc, argv, {stdout, stderr, stdin});
}
