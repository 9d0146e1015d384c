// Replacing a file whole: the new text written beside it and renamed over
// it, so that a reader, a crash or a power cut sees the old file or the new
// one, never a part of either.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace foucault::notebook {

// Writes `content` to `path` by way of a file in the same folder, made
// without a name where the file system allows it (so that a program killed
// while writing leaves nothing behind) and given its name only at the
// moment it takes the old file's place. The new file has `mode`; an
// existing file at `path` is replaced, a symbolic link by a file of its
// own name. Empty when done, else why not (the system's words).
std::string replace_file(const std::string& path, std::string_view content, mode_t mode);

}  // namespace foucault::notebook
