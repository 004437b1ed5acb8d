// The version-7 stat file as bytes: the decoder that walks a file's buckets and
// entries without ever reading past the data, and the encoder of a whole table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "stats/stat_table.h"

namespace taly {

inline constexpr std::uint32_t kStatFileVersion = 7;
// Names this long or longer never occur in a sound stat file.
inline constexpr std::size_t kStatNameLimit = 2048;

enum class StatDecodeResult {
  kWhole,         // the version and every bucket read; bytes after the last bucket are not looked at
  kOtherVersion,  // the first four bytes are not 7, or there are fewer than four; no entry was handed over
  kDamaged,       // stopped at the damage; the entries before it were handed over
};

// The outcome of a decode, with a short English description of any damage.
struct StatDecodeOutcome {
  StatDecodeResult result = StatDecodeResult::kWhole;
  std::string damage;
};

// Receives one complete entry and the bucket it was found in.
using StatEntrySink = std::function<void(int bucket, StatEntry&& entry)>;

// Walks the stat file bytes, handing every complete entry to sink in file order,
// and stops at the first damage: a bucket count above 50, a name of 2048 bytes or
// more, or bytes that end inside the buckets. Whatever follows the last bucket
// (the 0x1A padding of a transfer or an editor) is ignored.
StatDecodeOutcome DecodeStatFile(std::string_view bytes, const StatEntrySink& sink);

// The complete version-7 file of a table's buckets; the reserved bytes are zero.
std::string EncodeStatFile(const std::array<std::vector<StatEntry>, StatTable::kBuckets>& buckets);

}  // namespace taly
