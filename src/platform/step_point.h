// A point between two file steps taken outside the platform layer (the run
// journal's appends and removals), at which a test may end the process as it may
// between the steps of a replacement. The programs do nothing there.
#pragma once

namespace taly::platform {

// Counts as one replacement step for the fault seam's crash points.
void FileStepPoint();

}  // namespace taly::platform
