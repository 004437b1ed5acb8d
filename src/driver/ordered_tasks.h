// A few worker threads beside the thread that hands them tasks: the tasks are
// taken in the order they were added and finished, for the adding thread, in
// that same order, so that what it does with their results keeps its order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace taly {

class OrderedTasks {
 public:
  // Starts up to workers threads; the share of those that cannot be started
  // falls to the adding thread, which runs a task itself when no worker took it.
  explicit OrderedTasks(std::size_t workers);
  // Waits for the tasks running; those never taken are dropped.
  ~OrderedTasks();
  OrderedTasks(const OrderedTasks&) = delete;
  OrderedTasks& operator=(const OrderedTasks&) = delete;

  // Adds a task behind the others, for the first worker free.
  void Add(std::function<void()> task);
  // Waits until the oldest task not yet finished is done, running it (and the
  // tasks behind it, while it runs elsewhere) on this thread when no worker
  // has taken them, and throws here what it threw.
  void FinishOldest();
  // The tasks added and not yet finished.
  std::size_t Unfinished() const { return tasks_.size(); }
  // The worker threads that were started.
  std::size_t Workers() const { return workers_.size(); }

 private:
  struct Task {
    std::function<void()> run;
    bool done = false;
    std::exception_ptr thrown;
  };

  // A worker's loop: the next task not taken, until the tasks end.
  void Work();
  // Runs the task, which the caller took, and marks it done.
  void Run(Task& task, std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable added_;     // a task came, or the tasks end
  std::condition_variable finished_;  // a task is done
  std::deque<Task> tasks_;            // not yet finished, the oldest first
  std::size_t taken_ = 0;             // of tasks_, the first ones taken by a thread
  bool ending_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace taly
