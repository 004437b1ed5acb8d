// Process services: the environment, the program's own path, the clock, a pause,
// and the start-up services that only some platforms have (the single-instance
// lock and the process priority).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace taly::platform {

// The value of an environment variable, if it is set.
std::optional<std::string> GetEnvironment(const std::string& name);

// The program's own path as the system gives it; argv0 is the fallback.
std::string ProgramPath(const char* argv0);

// Seconds since 1970-01-01 00:00 UTC.
std::time_t Now();

// Replaces the clock; an empty function restores the system clock. Exists in the
// test builds only: the programs always take the system's time.
void SetClockForTesting(std::function<std::time_t()> clock);

// Local date and time of a time stamp.
struct LocalTime {
  int year = 1970, month = 1, day = 1;  // month 1..12
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;  // 0 = Sunday
};
LocalTime ToLocalTime(std::time_t when);

void SleepOneSecond();

// The single-instance marker of one run; the system releases it when the process
// ends, however it ends.
enum class InstanceLockResult { Acquired, HeldElsewhere, NotAvailable };
// Which marker a build takes: none (DOS), one for the whole system taken before the
// switches are read (OS/2), or one per control file taken before it is read.
enum class InstanceLockScope { None, Global, PerControlFile };
InstanceLockScope InstanceLockKind();
// Takes the marker; key is the control file path for PerControlFile, else empty.
// NotAvailable means the marker could not be made; the run goes on without it.
InstanceLockResult AcquireInstanceLock(const std::string& key);
// Releases the marker before the process ends.
void ReleaseInstanceLock();

// Whether this platform sets a process priority class from the Priority setting.
bool HasPriorityControl();
// Sets the priority class of the process and its descendants (0 leaves it).
bool SetProcessPriority(int priorityClass);

}  // namespace taly::platform
