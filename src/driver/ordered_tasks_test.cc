// Tasks on worker threads, finished for their owner in the order they came.
#include "driver/ordered_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace taly {
namespace {

// Each task writes only its own slot, as the lists' tasks do; what a task wrote
// is there for the owner once FinishOldest returns for it, whoever ran it.
TEST(OrderedTasks, EveryTaskRunsOnceAndIsFinishedInOrder) {
  for (std::size_t workers : {0u, 1u, 3u}) {
    OrderedTasks work(workers);
    EXPECT_EQ(work.Workers(), workers);
    constexpr std::size_t kTasks = 200;
    std::vector<int> runs(kTasks, 0);
    std::vector<std::size_t> finished;
    for (std::size_t i = 0; i < kTasks; ++i) {
      work.Add([&runs, i] {
        if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));  // later ones overtake it
        ++runs[i];
      });
      if (work.Unfinished() > workers + 1) {
        std::size_t oldest = i + 1 - work.Unfinished();
        work.FinishOldest();
        EXPECT_EQ(runs[oldest], 1) << workers;
        finished.push_back(oldest);
      }
    }
    while (work.Unfinished() > 0) {
      std::size_t oldest = kTasks - work.Unfinished();
      work.FinishOldest();
      EXPECT_EQ(runs[oldest], 1) << workers;
      finished.push_back(oldest);
    }
    ASSERT_EQ(finished.size(), kTasks) << workers;
    for (std::size_t i = 0; i < kTasks; ++i) EXPECT_EQ(finished[i], i) << workers;
    EXPECT_EQ(runs, std::vector<int>(kTasks, 1)) << workers;
  }
}

TEST(OrderedTasks, WithoutWorkersTheOwnerRunsEachTaskWhenItFinishesIt) {
  OrderedTasks work(0);
  std::thread::id ranOn;
  work.Add([&ranOn] { ranOn = std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, std::thread::id());  // not run before it is asked for
  work.FinishOldest();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  work.FinishOldest();  // nothing left: nothing happens
}

// What a task throws never leaves its worker: it comes out of FinishOldest for
// that task, and the tasks behind it still run.
TEST(OrderedTasks, WhatATaskThrowsComesOutWhereItIsFinished) {
  for (std::size_t workers : {0u, 2u}) {
    OrderedTasks work(workers);
    std::atomic<int> after{0};
    work.Add([] {});
    work.Add([] { throw std::runtime_error("task"); });
    work.Add([&after] { ++after; });
    EXPECT_NO_THROW(work.FinishOldest()) << workers;
    EXPECT_THROW(work.FinishOldest(), std::runtime_error) << workers;
    EXPECT_NO_THROW(work.FinishOldest()) << workers;
    EXPECT_EQ(after.load(), 1) << workers;
  }
}

// Tasks left when the owner goes (as when it unwinds) are waited for while
// running and dropped when never taken. The tasks take 400 ms together, so
// that only an owner kept off the processor that long could see them all run.
TEST(OrderedTasks, GoingWithTasksLeftWaitsOnlyForThoseRunning) {
  constexpr int kTasks = 200;
  std::atomic<int> ran{0};
  {
    OrderedTasks work(1);
    for (int i = 0; i < kTasks; ++i) {
      work.Add([&ran] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++ran;
      });
    }
  }
  EXPECT_LT(ran.load(), kTasks);
}

}  // namespace
}  // namespace taly
