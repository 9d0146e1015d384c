// Where the example notebook is for this copy of foucault-report: beside the
// READMEs of its own installation, or in the sources of the build it was
// made in.
#pragma once

#include <optional>
#include <string>

namespace foucault::report {

// The example notebook's path, the first of these that exists: under the
// installed share/doc/foucault/examples of the prefix this program runs
// from, then in the sources it was built from; none when neither is there.
std::optional<std::string> example_notebook_path();

}  // namespace foucault::report
