// Worker threads that take tasks in order, finished for their owner in order.
#include "driver/ordered_tasks.h"

#include <system_error>
#include <utility>

namespace taly {

OrderedTasks::OrderedTasks(std::size_t workers) {
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // the tasks go to the threads there are, or to the adding thread
    }
  }
}

OrderedTasks::~OrderedTasks() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  added_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void OrderedTasks::Add(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(Task{.run = std::move(task), .done = false, .thrown = nullptr});
  }
  added_.notify_one();
}

// While the oldest task runs on a worker, this thread runs the next ones not
// taken rather than wait: when the workers get no processor (others' programs
// have them all) the tasks still go on.
void OrderedTasks::FinishOldest() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (tasks_.empty()) return;
  while (!tasks_.front().done) {
    if (taken_ < tasks_.size()) {
      Run(tasks_[taken_++], lock);
    } else {
      finished_.wait(lock);
    }
  }
  std::exception_ptr thrown = tasks_.front().thrown;
  tasks_.pop_front();
  --taken_;
  lock.unlock();
  if (thrown) std::rethrow_exception(thrown);
}

void OrderedTasks::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    added_.wait(lock, [this] { return ending_ || taken_ < tasks_.size(); });
    if (ending_) return;
    Task& task = tasks_[taken_++];
    Run(task, lock);
  }
}

// The task runs unlocked; it is not dropped from tasks_ before it is done, and
// tasks_ only grows at its back meanwhile, so task stays where it is.
void OrderedTasks::Run(Task& task, std::unique_lock<std::mutex>& lock) {
  std::function<void()> run = std::move(task.run);
  lock.unlock();
  std::exception_ptr thrown;
  try {
    run();
  } catch (...) {
    thrown = std::current_exception();
  }
  run = nullptr;  // what the task holds goes before it is reported done
  lock.lock();
  task.done = true;
  task.thrown = thrown;
  finished_.notify_all();
}

}  // namespace taly
