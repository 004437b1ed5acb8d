// Fingerprints of file contents: whether a file existed, its size and a 64-bit
// hash of its bytes. They tell a file that is still as it was from one
// that has been rewritten since, without keeping a copy of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace taly {

inline constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;

// The 64-bit FNV-1a hash of bytes, going on from state (the hash of the bytes
// before them; kFnvOffsetBasis for none), so that a file can be hashed in parts.
std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t state = kFnvOffsetBasis);

// What a file held at one moment. A missing file has size and hash 0, and no
// file of any content has its fingerprint.
struct Fingerprint {
  bool exists = false;
  std::uint64_t size = 0;
  std::uint64_t hash = 0;

  bool operator==(const Fingerprint&) const = default;
};

// A 64-bit hash of bytes taken eight at a time, little-endian, so that a list of
// megabytes costs a fraction of what the byte-wise FNV-1a does; the same on
// every platform.
std::uint64_t WordHash64(std::string_view bytes);

// The fingerprint of a file that holds bytes (its hash is WordHash64).
Fingerprint FingerprintOf(std::string_view bytes);

// The fingerprints of two files at once, each as FingerprintOf gives it: the
// two hashes go word by word side by side, so that two lists of megabytes
// (a list as read and its new bytes) cost about what one does.
void FingerprintsOf(std::string_view first, std::string_view second, Fingerprint& ofFirst, Fingerprint& ofSecond);

// The fingerprints of a file given whole and of one given in pieces, each as
// FingerprintOf gives it, the two hashes side by side as above.
void FingerprintsOf(std::string_view whole, const std::vector<std::string_view>& pieces, Fingerprint& ofWhole,
                    Fingerprint& ofPieces);

// The fingerprint of no file.
inline constexpr Fingerprint kNoFile{};

// How long the beginning of a file is that still holds what asRead says (exists
// false: no file): all of bytes when they are as read; with appendsKept, also
// fewer, when another program appended the rest; none when the file holds
// something else.
std::optional<std::size_t> LengthAsRead(const Fingerprint& asRead, bool appendsKept, bool exists,
                                        std::string_view bytes);

}  // namespace taly
