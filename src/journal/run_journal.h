// The run journal: what a counting run is about to change, written before it
// changes anything, so that a run that is killed, or cannot write a file, is
// finished by a later run and every download is counted exactly once.
//
// When it is written, how a later run finishes it, how totals follow their
// lists and the lines of it all: ARCHITECTURE.md, "The run journal".
//
// Layout, all integers little-endian:
//
//   offset  size  field
//   0       8     "TALYJRNL"
//   8       4     version, 5 (journals of versions 1 to 4, without proofs,
//                 days, the waiting time or the history's append, are
//                 finished too and rewritten as version 5; one of version 3
//                 or 4 whose history part still holds updates is refused)
//   12      8     the run's time, seconds since 1970 (signed)
//   20      8     n, the length of the body
//   28      n     the body: positions, upload, lists, statistics, history (below)
//   28 + n  8     FNV-1a 64 of every byte before it
//
//   text         u32 length, then its bytes
//   fingerprint  u8 exists (0 or 1), u64 size, u64 hash (size and hash 0 for no file)
//   positions    u32 count, each: text path, text bytes
//   upload       u8 0 (none) or 1, then: text path, u64 size before,
//                u64 tail hash, text bytes to append
//   lists        u32 count, each: text path, text backup path, fingerprint
//                before, fingerprint after, u32 tally count, each tally: text
//                entry name, text list type, u32 count, text stat name,
//                (version 3) text history name, text area, u32 day count,
//                each: u32 day (CivilDay, signed), u32 count;
//                then (version 2) u32 proof count, each: u64 line hash
//   statistics   u8 0 (none) or 1, then: text path, fingerprint before,
//                fingerprint after, u32 update count, each: text name, u32
//                count; then u32 later count, each: text name, u32 count
//   history      (version 5) u8 0 (none) or 1, then: text path, then the
//                lines to append in the form of the upload part, then u32
//                later count, each: u32 day, text area, text name, u64 count;
//                (versions 3 and 4) u8 0 or 1, then: text path, fingerprint
//                before, fingerprint after, u32 update count, each an entry
//                as above; then u32 later count, each the same
//   waiting      (version 4) u64 the time (seconds since 1970, signed) of the
//                earliest run whose work has waited in the journal ever since,
//                no run between having finished all of it; 0 for none before
//                the journal's own run
//
// The parts stand in one table in run_journal.cc, each with the version it
// came with: a new part goes at the end, with a new version.
//
// A journal is taken only whole: every length and count is checked against the
// bytes read, the body must end exactly at its length, and the file must be
// exactly 36 + n bytes with a matching hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lists/civil_day.h"
#include "lists/fingerprint.h"
#include "stats/download_history.h"

namespace taly {

inline constexpr std::uint32_t kJournalVersion = 5;
// The oldest version that is still read.
inline constexpr std::uint32_t kOldestJournalVersion = 1;
inline constexpr std::size_t kJournalHeaderSize = 28;
inline constexpr std::size_t kJournalTrailerSize = 8;
// How much of the upload log before the run's lines the tail hash covers.
inline constexpr std::uint64_t kUploadTailBytes = 4096;

// A position file and the bytes it is to hold.
struct JournalPosition {
  std::string path;
  std::string bytes;

  bool operator==(const JournalPosition&) const = default;
};

// The lines a run appends to the upload log, and where the log ended before.
struct JournalUpload {
  std::string path;
  std::uint64_t sizeBefore = 0;                 // the log's size before the lines
  std::uint64_t tailHash = kFnvOffsetBasis;     // Fnv1a64 of its bytes from UploadTailStart(sizeBefore) to sizeBefore
  std::string bytes;                            // the lines as they stand in the file: platform::TextFileBytes

  bool operator==(const JournalUpload&) const = default;
};

// How many of a raise's downloads were made on one day.
struct JournalDay {
  CivilDay day = 0;
  std::uint32_t count = 0;

  bool operator==(const JournalDay&) const = default;
};

// One counter raise, as the counting run hands it to the list's editor: only
// raises that change the list (a counter raised or made) are kept.
struct JournalTally {
  std::string entryName;  // base name and extension, lower case
  std::string listType;   // "A" or "D"
  std::uint32_t count = 0;
  std::string statName;   // the total the raise adds to once its list is done; empty: none
  std::string historyName;       // the name the history gives the file once its list is done; empty: none
  std::string area;              // the file's area, for the history
  std::vector<JournalDay> days;  // the days of the downloads, adding up to count, for the history

  bool operator==(const JournalTally&) const = default;
};

// Walks records held one behind the other in bytes, each read by Reader over
// the one before it: Reader has the record as `value` and `Read(bytes, at)`,
// which fills it from the record at at and gives where the next one starts.
template <typename Reader>
class PackedIterator {
 public:
  using value_type = decltype(Reader::value);
  using iterator_category = std::input_iterator_tag;
  using difference_type = std::ptrdiff_t;
  using pointer = const value_type*;
  using reference = const value_type&;

  PackedIterator() = default;
  // At the first record of bytes (offset 0) or at their end (their size).
  PackedIterator(std::string_view bytes, std::size_t offset) : bytes_(bytes), offset_(offset) { ReadHere(); }
  // The record it stands on, valid until the iterator moves on.
  reference operator*() const { return reader_.value; }
  pointer operator->() const { return &reader_.value; }
  PackedIterator& operator++() {
    offset_ = next_;
    ReadHere();
    return *this;
  }
  PackedIterator operator++(int) {
    PackedIterator was = *this;
    ++*this;
    return was;
  }
  bool operator==(const PackedIterator& other) const { return offset_ == other.offset_; }

 private:
  void ReadHere() {
    if (offset_ < bytes_.size()) next_ = reader_.Read(bytes_, offset_);
  }

  std::string_view bytes_;
  std::size_t offset_ = 0;
  std::size_t next_ = 0;  // where the record behind it starts
  Reader reader_;
};

// The raises of one list, in order, held compactly one behind the other: a
// text the same as the raise before's as one bit, any other as the length it
// shares with that one and the bytes that follow, a stat name that ends in its
// entry name in lower case without that end, each number in as few bytes as
// it needs. The raises of a list are
// mostly of one directory and in name order, so a run of a million raises
// keeps a few bytes of each; the journal's layout is written from them.
class JournalTallies {
 public:
  // Reads one raise over the one before it (the bytes were written by push_back).
  struct RaiseReader {
    JournalTally value;
    std::string statHead;  // of value's stat name, the part held (see push_back)
    // Fills value from the raise at at and gives where the raise behind it starts.
    std::size_t Read(std::string_view bytes, std::size_t at);
  };
  // Walks the raises front to back, giving each one whole.
  using Iterator = PackedIterator<RaiseReader>;

  JournalTallies() = default;
  JournalTallies(const JournalTallies&) = default;
  JournalTallies& operator=(const JournalTallies&) = default;
  // A set moved from is left empty (its count with its bytes).
  JournalTallies(JournalTallies&& other) noexcept { *this = std::move(other); }
  JournalTallies& operator=(JournalTallies&& other) noexcept;
  JournalTallies(std::initializer_list<JournalTally> tallies);
  // The raises of a vector, in its order (not explicit: a list's raises may be given as either).
  JournalTallies(const std::vector<JournalTally>& tallies);

  // Adds a raise behind the others.
  void push_back(const JournalTally& tally);
  // Adds the raise that at stands on (in other tallies) behind the others.
  void CopyRaise(const Iterator& at) { push_back(*at); }
  // Makes room for bytes of raises without growing again.
  void ReserveBytes(std::size_t bytes) { bytes_.reserve(bytes); }
  // Gives back the room no raise takes.
  void ShrinkToFit() { bytes_.shrink_to_fit(); }
  // The bytes the raises are held in.
  std::size_t HeldBytes() const { return bytes_.size(); }
  // The bytes the raises take in the journal's layout (the tallies of a list).
  std::size_t JournalBytes() const { return journalBytes_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Iterator begin() const { return Iterator(bytes_, 0); }
  Iterator end() const { return Iterator(bytes_, bytes_.size()); }

  // Equal raises in equal order (their bytes are then equal too).
  bool operator==(const JournalTallies& other) const { return count_ == other.count_ && bytes_ == other.bytes_; }

 private:
  std::string bytes_;
  std::size_t count_ = 0;
  std::size_t journalBytes_ = 0;
  JournalTally last_;     // the raise behind the others, which the next one is held against
  std::string lastStatHead_;  // the part of its stat name held
};

// The raises of one FILES.BBS list, in the order they are applied.
struct JournalList {
  std::string path;
  std::string backupPath;  // where the list's previous content is kept
  Fingerprint before;
  Fingerprint after;
  JournalTallies tallies;
  std::vector<std::uint64_t> proof;  // LineProofOf the list before and after: empty when unknown

  bool operator==(const JournalList&) const = default;
};

// One addition to a statistics total.
struct JournalStatUpdate {
  std::string name;
  std::uint32_t count = 0;

  bool operator==(const JournalStatUpdate&) const = default;
};

// Additions to statistics totals, in order, held as a list's raises are: each
// name as the length it shares with the one before and the bytes behind that.
class JournalStatUpdates {
 public:
  // Reads one addition over the one before it.
  struct AdditionReader {
    JournalStatUpdate value;
    // Fills value from the addition at at and gives where the one behind it starts.
    std::size_t Read(std::string_view bytes, std::size_t at);
  };
  // Walks the additions front to back, giving each one whole.
  using Iterator = PackedIterator<AdditionReader>;

  JournalStatUpdates() = default;
  JournalStatUpdates(const JournalStatUpdates&) = default;
  JournalStatUpdates& operator=(const JournalStatUpdates&) = default;
  // A set moved from is left empty (its count with its bytes).
  JournalStatUpdates(JournalStatUpdates&& other) noexcept { *this = std::move(other); }
  JournalStatUpdates& operator=(JournalStatUpdates&& other) noexcept;
  JournalStatUpdates(std::initializer_list<JournalStatUpdate> updates);

  // Adds an addition behind the others.
  void push_back(const JournalStatUpdate& update) { push_back(update.name, update.count); }
  void push_back(std::string_view name, std::uint32_t count);
  // Adds other's additions behind these, in their order.
  void Append(const JournalStatUpdates& other);
  // Leaves none, and releases their bytes.
  void clear() { *this = JournalStatUpdates(); }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The bytes the additions take in the journal's layout.
  std::size_t JournalBytes() const { return journalBytes_; }
  Iterator begin() const { return Iterator(bytes_, 0); }
  Iterator end() const { return Iterator(bytes_, bytes_.size()); }

  // Equal additions in equal order (their bytes are then equal too).
  bool operator==(const JournalStatUpdates& other) const {
    return count_ == other.count_ && bytes_ == other.bytes_;
  }

 private:
  std::string bytes_;
  std::size_t count_ = 0;
  std::size_t journalBytes_ = 0;
  std::string lastName_;  // of the addition behind the others
};

// The additions to the stat file, in the order they are applied.
struct JournalStats {
  std::string path;
  Fingerprint before;
  Fingerprint after;                       // the file once updates are added to before
  JournalStatUpdates updates;
  JournalStatUpdates later;                // totals of lists done since, in neither before nor after

  bool operator==(const JournalStats&) const = default;
};

// The download history's part (stats/download_history.h): the lines being
// appended to it, with where the file ended before, as the upload log's are;
// and the days of lists done since, not in those lines yet.
struct JournalHistory {
  std::string path;
  std::optional<JournalUpload> append;  // its path is the history's; bytes as they go into the file
  std::vector<HistoryEntry> later;

  bool operator==(const JournalHistory&) const = default;
};

// Everything one counting run changes, in the order of the layout above.
struct RunJournal {
  std::int64_t runTime = 0;
  std::vector<JournalPosition> positions;
  std::optional<JournalUpload> upload;
  std::vector<JournalList> lists;
  std::optional<JournalStats> stats;
  std::optional<JournalHistory> history;
  std::int64_t waitingSince = 0;  // the earliest run whose work waits in it, 0 for its own run

  // True when no part is left.
  bool Empty() const { return positions.empty() && !upload && lists.empty() && !stats && !history; }
  bool operator==(const RunJournal&) const = default;
};

enum class JournalParse {
  Ok,
  UnknownVersion,  // a journal of a version not read here: left alone, never guessed at
  Damaged,         // not a whole journal of this version
};

// Takes the bytes of a file piece by piece, in order.
using JournalPieceSink = std::function<void(std::string_view)>;

// The journal's bytes in the layout above.
std::string EncodeJournal(const RunJournal& journal);
// Hands the journal's bytes, as EncodeJournal gives them, to sink in pieces of
// about 64 KiB, in order, so that a large journal is never held whole.
void EncodeJournalInPieces(const RunJournal& journal, const JournalPieceSink& sink);

// Reads a journal from its bytes. Only Ok fills journal (replacing what it held);
// otherwise damage says in a few words what is wrong.
JournalParse ParseJournal(std::string_view bytes, RunJournal& journal, std::string& damage);

// The journal of a control file: its path with the extension replaced by ".tlj"
// (".tlk" for a control file that is itself named *.tlj); with a state directory
// (not empty), the control file's name so changed, in that directory.
std::string JournalPathFor(const std::string& controlFile, const std::string& stateDirectory);

// The mark of an initialisation run at work, where the journal is: the control
// file's stem with ".tli" (".tlm" when the control file is itself a ".tli").
std::string InitialisationMarkPath(const std::string& controlFile, const std::string& stateDirectory);

// Where the tail hash of an upload log of the given size begins.
inline std::uint64_t UploadTailStart(std::uint64_t size) {
  return size > kUploadTailBytes ? size - kUploadTailBytes : 0;
}

}  // namespace taly
