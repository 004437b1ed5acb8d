// POSIX hosts only: descriptors closed by a thread of their own, for files whose
// last close is slow (an unlinked file whose blocks the file system frees then,
// and on a disk mounted with discard, tells the disk of, while the caller waits).
#pragma once

namespace taly::platform {

// Starts the thread that closes what CloseInBackground hands it; false when one
// runs already (the first caller's end waits for it) or no thread can be started.
bool StartBackgroundClose();

// Closes fd on the background thread when one runs, else here and now. Waits
// while many descriptors are pending, so that the process never holds more
// than a few open for it.
void CloseInBackground(int fd);

// Whether the background thread runs.
bool ClosingInBackground();

// Closes everything handed over so far and ends the thread.
void FinishBackgroundClose();

}  // namespace taly::platform
