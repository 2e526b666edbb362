// Work done several pieces at once is told in its order, on the calling
// thread; a piece that fails ends the run with its exception.

#include "tools/cntwords/ordered.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace qm::words {
namespace {

TEST(RunInOrderTest, DoneInOrderOnTheCallingThread) {
  for (size_t threads : {1u, 3u, 8u}) {
    // No pieces, one piece or one thread takes the plain loop on the calling thread; 2 or 25
    // pieces with 3 or 8 threads go to workers, some of which find nothing to take when n is 2.
    for (size_t n : {0u, 1u, 2u, 25u}) {
      const std::thread::id caller = std::this_thread::get_id();
      std::vector<int> worked(n, 0);
      std::vector<size_t> told;
      RunInOrder(
          n, threads,
          [&](size_t i) {
            // Later pieces finish first.
            std::this_thread::sleep_for(std::chrono::microseconds(100 * ((n - i) % 4)));
            // A plain int is enough: each piece is taken once, and the lock passed between its
            // work and its done makes the write visible to the calling thread.
            ++worked[i];
          },
          [&](size_t i) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_EQ(worked[i], 1);
            told.push_back(i);
          });
      std::vector<size_t> order(n);
      for (size_t i = 0; i < n; ++i) order[i] = i;
      EXPECT_EQ(told, order) << threads << " threads, " << n << " pieces";
    }
  }
}

TEST(RunInOrderTest, SeveralPiecesAtOnce) {
  std::atomic<int> running = 0;
  std::atomic<int> most = 0;
  RunInOrder(
      8, 4,
      [&](size_t) {
        most = std::max(most.load(), ++running);
        // Holds each piece long enough for other workers to take theirs; work that ended at once
        // could let one worker run all eight.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --running;
      },
      [](size_t) {});
  EXPECT_GT(most.load(), 1);
  EXPECT_LE(most.load(), 4);
}

TEST(RunInOrderTest, AFailureEndsTheRunWithItsException) {
  for (size_t threads : {1u, 4u}) {
    std::vector<size_t> told;
    EXPECT_THROW(RunInOrder(
                     10, threads,
                     [](size_t i) {
                       // With 4 threads later pieces may already have run, but they are not told:
                       // the telling loop stops at the failed piece 3.
                       if (i == 3) throw std::runtime_error("piece 3");
                     },
                     [&](size_t i) { told.push_back(i); }),
                 std::runtime_error);
    EXPECT_EQ(told, (std::vector<size_t>{0, 1, 2})) << threads;
    // Here the exception comes from the calling thread; with 4 threads it is held until the
    // workers are joined.
    EXPECT_THROW(RunInOrder(
                     10, threads, [](size_t) {},
                     [](size_t i) {
                       if (i == 5) throw std::runtime_error("told 5");
                     }),
                 std::runtime_error);
  }
}

}  // namespace
}  // namespace qm::words
