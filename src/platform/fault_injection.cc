// Counters behind the test hooks of the platform layer; inert unless a test arms
// them. Linked into the test builds only.
#include "platform/fault_injection.h"

#include <cstdlib>
#include <utility>

namespace taly::platform {
namespace {
constexpr int kPoints = static_cast<int>(FaultPoint::FlushTogether) + 1;
int g_countdown[kPoints] = {};
int g_crashCountdown = 0;
int g_callCountdown = 0;
std::function<void()> g_call;

// The read faults, kept apart from the countdowns of the other kinds.
struct ReadFaults {
  std::size_t most = 0;  // 0: reads are not cut short
  int countdown = 0;
};
ReadFaults g_reads;
int g_indexBypasses = 0;

}  // namespace

void FailNth(FaultPoint point, int n) { g_countdown[static_cast<int>(point)] = n; }

bool FaultPending(FaultPoint point) { return g_countdown[static_cast<int>(point)] != 0; }

void CrashAtStep(int n) { g_crashCountdown = n; }

void CallAtStep(int n, std::function<void()> call) {
  g_callCountdown = n;
  g_call = std::move(call);
}

void ShortenReads(std::size_t most) { g_reads.most = most; }

void FailNthRead(int n) { g_reads.countdown = n; }

bool ReadFaultPending() { return g_reads.countdown != 0; }

void ClearFaults() {
  for (int& c : g_countdown) c = 0;
  g_crashCountdown = 0;
  g_callCountdown = 0;
  g_call = nullptr;
  g_reads = ReadFaults{};
}

bool ShouldFail(FaultPoint point) {
  int& c = g_countdown[static_cast<int>(point)];
  if (c == 0) return false;
  return --c == 0;
}

void ReplacementStep() {
  if (g_callCountdown != 0 && --g_callCountdown == 0 && g_call) g_call();
  if (g_crashCountdown != 0 && --g_crashCountdown == 0) std::_Exit(86);
}

bool ShouldFailRead(std::size_t& size) {
  if (g_reads.countdown != 0 && --g_reads.countdown == 0) return true;
  if (g_reads.most != 0 && size > g_reads.most) size = g_reads.most;
  return false;
}

DirectoryIndexBypass::DirectoryIndexBypass() { ++g_indexBypasses; }

DirectoryIndexBypass::~DirectoryIndexBypass() { --g_indexBypasses; }

bool DirectoryIndexBypassed() { return g_indexBypasses > 0; }

}  // namespace taly::platform
