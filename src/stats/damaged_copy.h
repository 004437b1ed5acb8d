// Keeping a byte-for-byte copy of a damaged stat file beside it, under a name
// that no earlier copy uses, before a new stat file replaces it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace taly {

// The names a copy of the file at statPath may take, in the order they are tried:
// the stat path with its extension replaced by ".bad", then ".b01" to ".b99".
// A name equal to statPath itself (case ignored) is left out.
std::vector<std::string> DamagedCopyCandidates(const std::string& statPath);

// Writes bytes, complete, under the first candidate name that is not taken and
// stores that name in copyPath. False when every name is taken or the copy cannot
// be written (the last platform error says why); no existing file is replaced.
bool KeepDamagedCopy(const std::string& statPath, std::string_view bytes, std::string& copyPath);

}  // namespace taly
