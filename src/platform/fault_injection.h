// Test hooks of the platform layer: make the n-th file operation of a kind fail, or
// end the process at the n-th step of a file replacement, so that tests can show
// that no failure at any moment loses or cuts short a sysop's file.
#pragma once

namespace taly::platform {

// Flush is the sync that makes a new file durable; Backup keeps the old target
// under its backup name.
enum class FaultPoint { Create, Write, Flush, Rename, Remove, Backup };

// The n-th call (counted from 1, from now on) of that kind fails; 0 disables it.
void FailNth(FaultPoint point, int n);

// Ends the process (exit code 86) at the n-th replacement step from now on.
void CrashAtStep(int n);

// Turns every injected fault off.
void ClearFaults();

// Used by the implementations: true when this call is to fail.
bool ShouldFail(FaultPoint point);

// Used by the implementations between the steps of a replacement.
void ReplacementStep();

}  // namespace taly::platform
