// The shared pool: every index once, the exception a plain loop would throw,
// nested loops, and no more threads at once than asked for.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "parallel/pool.h"

namespace foucault::parallel {
namespace {

TEST(ParallelPool, RunsEveryIndexOnceWhateverTheCount) {
  for (const std::size_t count : {0u, 1u, 2u, 7u, 1000u}) {
    SCOPED_TRACE(count);
    std::vector<std::atomic<int>> seen(count);
    parallel_for(count, [&seen](std::size_t i) { seen[i].fetch_add(1); });
    for (const std::atomic<int>& s : seen) EXPECT_EQ(s.load(), 1);
  }
}

TEST(ParallelPool, ThrowsTheLowestIndexThatFailedAsAPlainLoopWould) {
  // Every index from 3 on throws: a plain loop stops at 3, and so must the
  // report of the pool, whichever worker failed first.
  for (int round = 0; round < 20; ++round) {
    try {
      parallel_for(200, [](std::size_t i) {
        if (i >= 3) throw std::runtime_error(std::to_string(i));
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      });
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "3");
    }
  }
}

TEST(ParallelPool, NestedLoopsEndAndStayWithinTheCores) {
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::atomic<int> calls{0};
  parallel_for(8, [&](std::size_t) {
    parallel_for(16, [&](std::size_t) {
      const int now = running.fetch_add(1) + 1;
      for (int m = most.load(); now > m && !most.compare_exchange_weak(m, now);) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      running.fetch_sub(1);
      calls.fetch_add(1);
    });
  });
  EXPECT_EQ(calls.load(), 8 * 16);
  EXPECT_LE(most.load(), static_cast<int>(allowed_cores()));
}

TEST(ParallelPool, KeepsToTheWorkersAskedFor) {
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  parallel_for(
      64,
      [&](std::size_t) {
        const int now = running.fetch_add(1) + 1;
        for (int m = most.load(); now > m && !most.compare_exchange_weak(m, now);) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        running.fetch_sub(1);
      },
      2);
  EXPECT_LE(most.load(), 2);
}

TEST(ParallelPool, RunTogetherRunsEachTaskAndThrowsTheFirstOnesError) {
  int a = 0, b = 0;
  run_together([&a] { a = 1; }, [&b] { b = 2; });
  EXPECT_EQ(a + b, 3);
  EXPECT_THROW(
      run_together([] { throw std::logic_error("first"); }, [] { throw std::runtime_error("x"); }),
      std::logic_error);
}

}  // namespace
}  // namespace foucault::parallel
