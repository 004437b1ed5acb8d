// Process services: the environment, the program's own path and a pause
// (process_<platform>.cc).
#pragma once

#include <optional>
#include <string>

namespace taly::platform {

// The value of an environment variable, if it is set.
std::optional<std::string> GetEnvironment(const std::string& name);

// The program's own path as the system gives it; argv0 is the fallback.
std::string ProgramPath(const char* argv0);

// Waits one second.
void SleepOneSecond();

// Has the memory allocator hand large blocks (from 128 KiB) back to the system
// as soon as they are freed, rather than raising that size as blocks are freed
// and keeping them: a run's peak memory is then what it holds at once.
void KeepPeakMemoryLow();

}  // namespace taly::platform
