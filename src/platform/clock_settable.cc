// The clock of the test builds: the system time unless a test has set its own.
#include "platform/clock.h"

#include <utility>

namespace taly::platform {
namespace {

std::function<std::time_t()>& TestClock() {
  static std::function<std::time_t()> clock;
  return clock;
}

}  // namespace

std::time_t Now() {
  if (TestClock()) return TestClock()();
  return std::time(nullptr);
}

void SetClockForTesting(std::function<std::time_t()> clock) { TestClock() = std::move(clock); }

}  // namespace taly::platform
