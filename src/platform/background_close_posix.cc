// The thread that closes descriptors for the safe replacement: a queue of at
// most kMostPending descriptors, one worker, and the caller's wait at the end.
#include "platform/background_close_posix.h"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace taly::platform {
namespace {

constexpr std::size_t kMostPending = 64;

// Each side is woken only when it waits: the worker for a descriptor, the
// caller for room, once the worker has closed half of what was pending.
struct BackgroundClose {
  std::mutex mutex;
  std::condition_variable work;
  std::condition_variable room;
  std::deque<int> pending;
  bool workerWaits = false;
  bool callerWaits = false;
  bool ending = false;
  std::thread worker;

  void Work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      workerWaits = true;
      work.wait(lock, [this] { return ending || !pending.empty(); });
      workerWaits = false;
      if (pending.empty()) return;
      int fd = pending.front();
      pending.pop_front();
      if (callerWaits && pending.size() <= kMostPending / 2) room.notify_one();
      lock.unlock();
      ::close(fd);
      lock.lock();
    }
  }

  void Hand(int fd) {
    std::unique_lock<std::mutex> lock(mutex);
    callerWaits = true;
    room.wait(lock, [this] { return pending.size() < kMostPending; });
    callerWaits = false;
    pending.push_back(fd);
    if (workerWaits) work.notify_one();
  }

  void End() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ending = true;
    }
    work.notify_one();
    worker.join();
  }
};

std::unique_ptr<BackgroundClose>& Running() {
  static std::unique_ptr<BackgroundClose> running;
  return running;
}

}  // namespace

bool StartBackgroundClose() {
  if (Running()) return false;
  auto started = std::make_unique<BackgroundClose>();
  try {
    started->worker = std::thread([closer = started.get()] { closer->Work(); });
  } catch (const std::system_error&) {
    return false;
  }
  Running() = std::move(started);
  return true;
}

bool ClosingInBackground() { return Running() != nullptr; }

void CloseInBackground(int fd) {
  if (BackgroundClose* closer = Running().get()) {
    closer->Hand(fd);
  } else {
    ::close(fd);
  }
}

void FinishBackgroundClose() {
  std::unique_ptr<BackgroundClose> closer = std::move(Running());
  if (closer) closer->End();
}

}  // namespace taly::platform
