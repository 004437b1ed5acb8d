// Keeping a byte-for-byte copy of a damaged stat file beside it, under a name
// that no earlier copy uses, before a new stat file replaces it. A copy is kept
// once: an earlier copy that holds the same bytes stands for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace taly {

// Where the copy of a damaged stat file stands or would go.
enum class DamagedCopyPlace {
  kEarlierCopy,  // an earlier copy holds the same bytes
  kFreeName,     // no copy yet; this name is the first one not taken
  kNoNameLeft,   // every name is taken by other bytes
};

// What KeepDamagedCopy did.
enum class DamagedCopyResult {
  kWritten,      // a new copy was written
  kAlreadyKept,  // an earlier copy holds the same bytes; nothing was written
  kNotKept,      // no copy exists (the last platform error says why)
};

// The names a copy of the file at statPath may take, in the order they are tried:
// the stat path with its extension replaced by ".bad", then ".b01" to ".b99".
// A name equal to statPath itself (case ignored) is left out.
std::vector<std::string> DamagedCopyCandidates(const std::string& statPath);

// Finds the place of a copy of bytes without writing anything; copyPath names the
// earlier copy or the free name. With kNoNameLeft copyPath is left alone and the
// last platform error says so.
DamagedCopyPlace FindDamagedCopyPlace(const std::string& statPath, std::string_view bytes, std::string& copyPath);

// Makes sure a copy of bytes exists: an earlier copy with the same bytes counts,
// otherwise bytes are written, complete, under the first free name. copyPath names
// the copy. No existing file is replaced.
DamagedCopyResult KeepDamagedCopy(const std::string& statPath, std::string_view bytes, std::string& copyPath);

}  // namespace taly
