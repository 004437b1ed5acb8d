// Counters behind the test hooks of the platform layer; inert unless a test arms them.
#include "platform/fault_injection.h"

#include <cstdlib>

namespace taly::platform {
namespace {
constexpr int kPoints = static_cast<int>(FaultPoint::Backup) + 1;
int g_countdown[kPoints] = {};
int g_crashCountdown = 0;
}  // namespace

void FailNth(FaultPoint point, int n) { g_countdown[static_cast<int>(point)] = n; }

void CrashAtStep(int n) { g_crashCountdown = n; }

void ClearFaults() {
  for (int& c : g_countdown) c = 0;
  g_crashCountdown = 0;
}

bool ShouldFail(FaultPoint point) {
  int& c = g_countdown[static_cast<int>(point)];
  if (c == 0) return false;
  return --c == 0;
}

void ReplacementStep() {
  if (g_crashCountdown != 0 && --g_crashCountdown == 0) std::_Exit(86);
}

}  // namespace taly::platform
