// The companion's one pool of worker threads: as many threads as the process
// may run on, the caller counted, shared by every loop that runs in parallel,
// nested loops included.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

namespace foucault::parallel {

// The processors this process may be scheduled on (its CPU affinity, which
// taskset, a container or a CI runner narrows), at least 1.
unsigned allowed_cores();

// Runs job(i) for every i in 0 ... count - 1, on the calling thread and on
// the pool's workers, on at most `most_workers` threads at once (0: no limit
// but the cores), and returns once every call has ended. Never more threads
// than allowed_cores() run the program's jobs, however the loops nest: a
// thread that waits for its loop works on it meanwhile. When jobs throw, the
// indices not yet started are skipped and the exception of the lowest index
// that threw is thrown again, the one a plain loop would have thrown.
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& job,
                  unsigned most_workers = 0);

// Runs each of `tasks` once, at the same time as far as the cores allow;
// the first task's exception, in the order given, is thrown again.
template <typename... Tasks>
void run_together(Tasks&&... tasks) {
  const std::function<void()> each[] = {std::forward<Tasks>(tasks)...};
  parallel_for(sizeof...(Tasks), [&each](std::size_t i) { each[i](); });
}

}  // namespace foucault::parallel
