// foucault-report serve: the workbench's HTTP server on the loopback.
#pragma once

#include "report/cli.h"
#include "report/serve_command.h"

namespace foucault::report {

// Reads the source, serves the page until Ctrl+C or SIGTERM, and returns
// the exit status: done, or a fault said on the error stream.
ExitStatus run_serve(const ServeCommand& command, Streams streams);

// The server program's whole command line: `serve` and its options.
int serve_main(int argc, const char* const* argv, Streams streams);

}  // namespace foucault::report
