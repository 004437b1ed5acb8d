// The program's entry point.
#include <string>
#include <vector>

#include "driver/program.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  taly::platform::KeepPeakMemoryLow();
  // With argc 0 there is no program name to skip, and the range from argv to argv is empty.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return taly::RunProgram(taly::platform::ProgramPath(argc > 0 ? argv[0] : nullptr), arguments);
}
