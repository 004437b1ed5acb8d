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

}  // namespace taly::platform
