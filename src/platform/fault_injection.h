// Test hooks of the platform layer: make the n-th file operation of a kind fail,
// cut reads short or fail them, or end the process at the n-th step of a file
// replacement, so that tests can show that no failure at any moment loses or cuts
// short a sysop's file, and that no reader takes part of a file for the whole.
// The controls below exist in the test builds only; the programs are built with
// hooks that never fail (fault_hooks.h of fault_seam_none/).
#pragma once

#include <cstddef>
#include <functional>

#include "fault_hooks.h"  // this build's ShouldFail, ReplacementStep, ShouldFailRead, DirectoryIndexBypassed

namespace taly::platform {

// Flush is the sync that makes a new file durable; Backup keeps the old target
// under its backup name; FlushTogether is the one flush of a file system that
// makes a batch of new files durable at once.
enum class FaultPoint { Create, Write, Flush, Rename, Remove, Backup, FlushTogether };

// The n-th call (counted from 1, from now on) of that kind fails; 0 disables it.
void FailNth(FaultPoint point, int n);

// True while the fault armed by FailNth for that kind has not happened yet.
bool FaultPending(FaultPoint point);

// Ends the process (exit code 86) at the n-th replacement step from now on.
void CrashAtStep(int n);

// Calls call at the n-th replacement step from now on (once), as another
// program that changes a file at that moment would; 0 disables it.
void CallAtStep(int n, std::function<void()> call);

// From now on every read delivers at most most bytes (0: as many as asked), as
// reads from a pipe or a network drive may.
void ShortenReads(std::size_t most);

// The n-th read (counted from 1, from now on) fails with an I/O error; 0 disables it.
void FailNthRead(int n);

// True while the read armed by FailNthRead has not happened yet.
bool ReadFaultPending();

// Turns every injected fault off.
void ClearFaults();

// While one lives, the POSIX directory index's lookups read every directory
// afresh as outside a scope, and the index keeps taking notes: the reference
// that its tests compare the index with.
class DirectoryIndexBypass {
 public:
  DirectoryIndexBypass();
  ~DirectoryIndexBypass();
  DirectoryIndexBypass(const DirectoryIndexBypass&) = delete;
  DirectoryIndexBypass& operator=(const DirectoryIndexBypass&) = delete;
};

}  // namespace taly::platform
