// The whole program: banner, switches, control file, logs, and one run mode.
#pragma once

#include <string>
#include <vector>

namespace taly {

// Runs the program with the arguments after the program name and gives the exit code.
int RunProgram(const std::string& programPath, const std::vector<std::string>& arguments);

}  // namespace taly
