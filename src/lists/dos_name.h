// How a DOS or Windows system resolves the "." and ".." of a path, without
// looking at any disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace taly {

// The path with "." and empty components taken away, each ".." taking away the
// component before it, and backslashes for both separators, as the system the
// name came from would read it: "c:\files\a\..\x.zip" gives "c:\files\x.zip".
// The drive ("c:") and the root separator stay; a name that climbs above its
// root (or, for a relative name, above its start) gives nothing.
std::optional<std::string> NormalizeDosName(std::string_view name);

// Whether NormalizeDosName would give the name as it is: no slash, no doubled
// backslash, no "." or ".." part, no separator at its end.
bool IsNormalDosName(std::string_view name);

// Whether a path begins with a drive letter and a colon.
bool HasDriveLetter(std::string_view path);

}  // namespace taly
