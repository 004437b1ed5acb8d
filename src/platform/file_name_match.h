// The "*" and "?" matching of one directory entry name that the wildcard
// lookups of every platform layer share.
#pragma once

namespace taly::platform {

// Whether name matches pattern ("*" any run, "?" any one character), ignoring
// ASCII case as the file systems of the program's platforms do. Takes time at most
// proportional to the product of the two lengths, and constant stack.
bool FileNameMatches(const char* pattern, const char* name);

}  // namespace taly::platform
