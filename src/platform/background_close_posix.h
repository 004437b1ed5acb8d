// POSIX hosts only: descriptors closed by threads of their own, for files whose
// last close is slow (an unlinked file whose blocks the file system frees then,
// and on a disk mounted with discard, tells the disk of, while the caller waits).
#pragma once

namespace taly::platform {

// Starts the threads that close what CloseInBackground hands them (one now, more
// as descriptors wait); false when they run already (the first caller's end
// waits for them) or no thread can be started.
bool StartBackgroundClose();

// Closes fd on a background thread when they run, else here and now. Waits
// while many descriptors are pending, so that the process never holds more
// than a few open for it.
void CloseInBackground(int fd);

// Whether the background threads run.
bool ClosingInBackground();

// Closes everything handed over so far and ends the threads.
void FinishBackgroundClose();

}  // namespace taly::platform
