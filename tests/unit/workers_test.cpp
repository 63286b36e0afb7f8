// The worker pool: every item of a loop is run exactly once, by a worker the pool numbers, and
// what the bodies wrote is seen when the loop returns; with no helpers the caller runs it all.
#include "platform/core/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPool, RunsEveryItemOnceOnNumberedWorkers) {
  struct Case {
    int helpers, count, chunk;
  };
  const Case cases[] = {{0, 100, 7}, {1, 100, 7}, {3, 1000, 16}, {3, 5, 16},
                        {4, 1, 1},   {4, 0, 8},   {2, 64, 1},    {4, 4097, 0}};
  for (const Case& c : cases) {
    plat::WorkerPool pool(c.helpers);
    std::vector<int> hits(static_cast<size_t>(c.count), 0);
    std::vector<int> by(static_cast<size_t>(c.count), -1);
    // Several loops in a row: helpers go from one to the next.
    for (int round = 0; round < 20; ++round) {
      pool.Run(c.count, c.chunk, [&](int begin, int end, int worker) {
        for (int i = begin; i < end; ++i) {
          ++hits[static_cast<size_t>(i)];
          by[static_cast<size_t>(i)] = worker;
        }
      });
      for (int i = 0; i < c.count; ++i) {
        ASSERT_EQ(hits[static_cast<size_t>(i)], round + 1)
            << c.helpers << " " << c.count << " " << i;
        ASSERT_GE(by[static_cast<size_t>(i)], 0);
        ASSERT_LE(by[static_cast<size_t>(i)], pool.helpers());
        if (c.helpers == 0) {
          ASSERT_EQ(by[static_cast<size_t>(i)], 0);
        }
      }
    }
    EXPECT_LE(pool.running(), c.helpers);
  }
}

TEST(WorkerPool, HelpersShareTheWorkAndSleepBetweenLoops) {
  plat::WorkerPool pool(3);
  EXPECT_EQ(pool.running(), 0);  // none started before a loop wants them
  std::atomic<int> sum{0};
  for (int round = 0; round < 3; ++round) {
    pool.Run(3000, 10, [&](int begin, int end, int) {
      int local = 0;
      for (int i = begin; i < end; ++i) local += i;
      sum.fetch_add(local);
    });
    EXPECT_EQ(sum.exchange(0), 3000 * 2999 / 2);
    // Long enough for the helpers to go to sleep; the next loop wakes them.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(pool.running(), 3);
}

TEST(WorkerPool, DefaultKeepsAFewHelpers) {
  EXPECT_GE(plat::WorkerPool::DefaultHelpers(), 0);
  EXPECT_LE(plat::WorkerPool::DefaultHelpers(), plat::WorkerPool::kMaxDefaultHelpers);
  plat::WorkerPool unused;  // never ran: nothing to join
}

}  // namespace
