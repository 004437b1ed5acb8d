// The threads that close descriptors for the safe replacement: a queue of at
// most kMostPending descriptors, up to kMostClosers workers, and the caller's
// wait at the end.
#include "platform/background_close_posix.h"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace taly::platform {
namespace {

constexpr std::size_t kMostPending = 64;

// The last close of an unlinked file waits for the disk (on a disk mounted with
// discard, for the blocks it frees), and the disk takes several at once: 200
// old backups of 5 KB freed on ext4 with discard, on a virtual disk, took 35-39
// ms by one thread, 26-30 ms by 2, 16-21 ms by 4 and 11-13 ms by 8.
constexpr std::size_t kMostClosers = 8;

// Waking a thread is dear where the system runs in a virtual machine: a run
// that handed over 1,000 old backups with a wake each made 3,000 futex calls,
// 330 with a wake for every kWakeAt. A worker that is awake takes every
// descriptor that waits before it sleeps again.
constexpr std::size_t kWakeAt = 8;
static_assert(kWakeAt < kMostPending, "a worker is woken before the caller waits for room");

// Each side is woken only when it waits: a worker once kWakeAt descriptors
// wait (or at the end), the caller for room, once the workers have closed half
// of what was pending. A worker more is started whenever kWakeAt descriptors
// wait and every worker is busy, up to kMostClosers.
struct BackgroundClose {
  std::mutex mutex;
  std::condition_variable work;
  std::condition_variable room;
  std::deque<int> pending;
  std::size_t workersWaiting = 0;
  bool callerWaits = false;
  bool ending = false;
  std::vector<std::thread> workers;  // started and joined by the caller only

  void Work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      ++workersWaiting;
      work.wait(lock, [this] { return ending || !pending.empty(); });
      --workersWaiting;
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
    bool anotherWorker = false;
    {
      std::unique_lock<std::mutex> lock(mutex);
      callerWaits = true;
      room.wait(lock, [this] { return pending.size() < kMostPending; });
      callerWaits = false;
      pending.push_back(fd);
      if (pending.size() < kWakeAt) return;
      if (workersWaiting > 0) {
        work.notify_one();
      } else {
        anotherWorker = workers.size() < kMostClosers;
      }
    }
    if (anotherWorker) StartWorker();
  }

  // Starts one more worker; false when no thread can be started.
  bool StartWorker() {
    try {
      workers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  void End() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ending = true;
    }
    work.notify_all();
    for (std::thread& worker : workers) worker.join();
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
  started->workers.reserve(kMostClosers);  // a worker more never needs room
  if (!started->StartWorker()) return false;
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
