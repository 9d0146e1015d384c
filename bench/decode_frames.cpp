// The floor of the photos benchmark: the frames of a frame list decoded and
// nothing more, on every core, one frame per worker at a time, as the
// photos command reads them.
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "photos/frame_decoder.h"
#include "photos/frame_list.h"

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
        try {
          double sum = 0;
          foucault::photos::decode_frame_file(frames[i].path, 1,
                                              [&](int, const float* row) { sum += row[0]; });
          if (sum < 0) failed = true;
        } catch (const foucault::photos::PhotoError&) {
          failed = true;
        }
      }
    };
    std::vector<std::thread> pool;
    for (unsigned w = 1; w < std::max(1u, std::thread::hardware_concurrency()); ++w) {
      pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) t.join();
    return failed ? 1 : 0;
  } catch (const foucault::photos::PhotoError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
