/*
 * Checks the pool's two promises: a blocked task does not delay later ones, and every queued task
 * runs once on a worker before the destructor returns.
 */
#include "shell/task_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

namespace quill {
namespace {

TEST(TaskPool, ABlockedTaskDoesNotHoldBackTheNextOne) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<int> second_done;
  std::vector<int> order;
  std::mutex m;
  {
    // The second spawn finds no idle worker and starts a second thread, so it can run while the
    // first waits.
    TaskPool pool(8);
    pool.spawn([&] {
      gate.wait();
      std::lock_guard l(m);
      order.push_back(1);
    });
    pool.spawn([&] {
      {
        std::lock_guard l(m);
        order.push_back(2);
      }
      second_done.set_value(2);
    });
    EXPECT_EQ(second_done.get_future().get(), 2);  // finished while the first is still blocked
    release.set_value();
  }  // the pool waits for the first task before it goes
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(TaskPool, EveryTaskRunsOnceOffTheCallingThread) {
  std::atomic<int> runs{0};
  std::atomic<bool> on_caller{false};
  const auto caller = std::this_thread::get_id();
  {
    TaskPool pool(4);
    for (int i = 0; i < 200; ++i)
      pool.spawn([&] {
        if (std::this_thread::get_id() == caller) on_caller = true;
        ++runs;
      });
  }
  // All 200 ran because the destructor drains the queue before joining, although a cap of 4 leaves
  // most tasks queued behind busy workers.
  EXPECT_EQ(runs, 200);
  EXPECT_FALSE(on_caller);
}

}  // namespace
}  // namespace quill
