// POSIX builds only: writing a whole run of bytes to an open file descriptor,
// through short writes and interruptions, for the append files and the
// replacement file alike.
#pragma once

#include <cstddef>

namespace taly::platform {

// Writes all size bytes at data to fd; false (with the last error set) on a failure.
bool WriteAllToFd(int fd, const char* data, std::size_t size);

}  // namespace taly::platform
