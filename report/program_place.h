// Where the installed example notebook is: the data folder the build was
// installed to; on Windows, the folder "examples" beside the program, where
// the installer puts it wherever the user installed.
#pragma once

#include <string>

namespace foucault::report {

std::string example_notebook_path();

}  // namespace foucault::report
