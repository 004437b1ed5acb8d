// POSIX hosts only: one flush of a whole file system (syncfs), as the safe
// replacement uses it to make a batch of new files durable at once, and the
// checks that say where such a flush may stand in for a sync of each file.
#pragma once

namespace taly::platform {

// Whether a flush of a file system reports the write errors of its files, each
// error of a file written since the descriptor given was opened (Linux 5.8 and
// later; asked of the running kernel once). False where it does not, or where
// there is no such flush.
bool FileSystemFlushReportsWriteErrors();

// Whether the file system of the open file fd is one whose flush writes the
// disk's own cache out, as a sync of a file does (ext4, XFS, Btrfs; tmpfs, which
// holds nothing on a disk): on others (FAT among them) it may not, and each file
// is synced by itself.
bool FileSystemFlushIsAsDurableAsSync(int fd);

// Flushes the file system of the open file fd and waits for it; 0, or the
// system's error number when it reports a failure. The last error is left as
// it is: the flush may run on a thread beside the one that reports.
int FlushFileSystemOf(int fd);

}  // namespace taly::platform
