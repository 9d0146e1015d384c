// The pool: workers started once, on the first loop that can use them, and
// stopped at the process's end. A loop is a batch of indices that the
// caller and the workers claim one at a time from a shared counter.
#include "parallel/pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace foucault::parallel {

unsigned allowed_cores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#elif defined(_WIN32)
  // The cores of the process's processor group it may run on.
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

struct Batch {
  std::size_t count = 0;
  const std::function<void(std::size_t)>* job = nullptr;
  unsigned most_helpers = 0;  // workers that may join, beside the caller
  unsigned helpers = 0;       // workers that joined, under the pool's lock
  unsigned working = 0;       // workers on it now, under the pool's lock
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex failure_guard;
  std::size_t failed_at = 0;
  std::exception_ptr failure;
};

class Pool {
 public:
  explicit Pool(unsigned workers) {
    try {
      threads_.reserve(workers);
      for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
      // A thread the system refuses leaves its share to the others, the
      // caller at least.
    } catch (const std::bad_alloc&) {
    }
  }

  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(guard_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

  void run(Batch& batch) {
    if (batch.most_helpers > 0 && !threads_.empty()) {
      {
        std::lock_guard<std::mutex> lock(guard_);
        open_.push_back(&batch);
      }
      if (batch.most_helpers == 1)
        wake_.notify_one();
      else
        wake_.notify_all();
    }
    work_on(batch);
    std::unique_lock<std::mutex> lock(guard_);
    close(batch);
    // Once no worker is on it, every index has ended and none will touch it.
    ended_.wait(lock, [&batch] { return batch.working == 0; });
  }

 private:
  // Takes the batch off the open list: no worker joins it any more.
  void close(Batch& batch) {
    const auto found = std::find(open_.begin(), open_.end(), &batch);
    if (found != open_.end()) open_.erase(found);
  }

  static void work_on(Batch& batch) {
    for (;;) {
      const std::size_t i = batch.next.fetch_add(1);
      if (i >= batch.count) return;
      if (!batch.failed.load()) {
        try {
          (*batch.job)(i);
        } catch (...) {
          std::lock_guard<std::mutex> lock(batch.failure_guard);
          if (!batch.failure || i < batch.failed_at) {
            batch.failed_at = i;
            batch.failure = std::current_exception();
          }
          batch.failed.store(true);
        }
      }
    }
  }

  void serve() {
    std::unique_lock<std::mutex> lock(guard_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !open_.empty(); });
      if (stopping_) return;
      Batch& batch = *open_.front();
      if (++batch.helpers >= batch.most_helpers) open_.pop_front();
      ++batch.working;
      lock.unlock();
      work_on(batch);
      lock.lock();
      // The caller waits under this lock for the batch's last worker, so
      // that it cannot leave while a worker still holds the batch.
      close(batch);
      if (--batch.working == 0) ended_.notify_all();
    }
  }

  std::mutex guard_;
  std::condition_variable wake_;
  std::condition_variable ended_;
  std::deque<Batch*> open_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

Pool& shared_pool() {
  static Pool pool(allowed_cores() - 1);
  return pool;
}

}  // namespace

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& job,
                  unsigned most_workers) {
  if (count == 0) return;
  Batch batch;
  batch.count = count;
  batch.job = &job;
  const std::size_t threads = std::min<std::size_t>(count, most_workers > 0 ? most_workers : count);
  if (threads > 1) {
    Pool& pool = shared_pool();
    batch.most_helpers = static_cast<unsigned>(std::min<std::size_t>(threads - 1, pool.workers()));
    pool.run(batch);
  } else {
    for (std::size_t i = 0; i < count; ++i) job(i);
    return;
  }
  if (batch.failure) std::rethrow_exception(batch.failure);
}

}  // namespace foucault::parallel
