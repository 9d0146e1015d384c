// The floor of the photos benchmark: the JPEG frames of a frame list decoded
// by libjpeg alone (the library of djpeg), row by row into a buffer that is
// thrown away, on every core the process may run on, one frame per worker at
// a time, as the photos command reads them.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <thread>
#include <vector>

// After the standard headers: libjpeg's uses size_t and FILE.
#include <jpeglib.h>

#include "photos/frame_list.h"

namespace {

struct Failure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void fail(j_common_ptr info) { std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1); }

// Decodes one JPEG file; false when it cannot be read.
bool decode(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  jpeg_decompress_struct info{};
  Failure failure{};
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = fail;
  std::vector<JSAMPLE> row;
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  row.resize(static_cast<std::size_t>(info.output_width) * info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return true;
}

unsigned allowed_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: decode_frames FRAMES.csv\n");
    return 2;
  }
  try {
    const auto frames = foucault::photos::read_frame_list(argv[1]);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < frames.size();) {
        if (!decode(frames[i].path.c_str())) failed = true;
      }
    };
    std::vector<std::thread> pool;
    for (unsigned w = 1; w < allowed_cores(); ++w) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return failed ? 1 : 0;
  } catch (const foucault::photos::PhotoError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
