// The file a reader fuzzer hands its input to: one per process, in TMPDIR
// (or /tmp), rewritten for every input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace foucault::fuzz {

class ScratchFile {
 public:
  // "<stem>-<pid><suffix>", e.g. "notebook-fuzz-123.toml".
  ScratchFile(const std::string& stem, const std::string& suffix) {
    const char* folder = std::getenv("TMPDIR");
    path_ = std::string(folder != nullptr ? folder : "/tmp") + "/" + stem + "-" +
            std::to_string(::getpid()) + suffix;
  }

  // Writes the input over the file: its path. A file that cannot be written
  // ends the run, as no input could be tried.
  const std::string& write(const std::uint8_t* data, std::size_t size) const {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path_;
  }

 private:
  std::string path_;
};

}  // namespace foucault::fuzz
