// The fault hooks of the test builds: the platform implementations ask them
// before each operation that a test may make fail (fault_injection.cc arms them).
#pragma once

#include <cstddef>

namespace taly::platform {

enum class FaultPoint;

// True when this call of the kind is to fail.
bool ShouldFail(FaultPoint point);

// Called between the steps of a replacement; ends the process at an armed step.
void ReplacementStep();

// True when this read is to fail; otherwise size may be cut to a short read.
bool ShouldFailRead(std::size_t& size);

// True while a DirectoryIndexBypass lives: lookups read every directory afresh.
bool DirectoryIndexBypassed();

}  // namespace taly::platform
