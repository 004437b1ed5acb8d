// Encoding and strict reading of the run journal's bytes, and its file name.
#include "journal/run_journal.h"

#include "lists/byte_cursor.h"
#include "lists/text_case.h"

namespace taly {
namespace {

constexpr std::string_view kMagic = "TALYJRNL";

class JournalWriter {
 public:
  void U8(std::uint8_t value) { AppendLittleEndian(bytes_, value, 1); }
  void U32(std::uint32_t value) { AppendLittleEndian(bytes_, value, 4); }
  void U64(std::uint64_t value) { AppendLittleEndian(bytes_, value, 8); }
  void Text(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    bytes_.append(text);
  }
  void FileState(const Fingerprint& fingerprint) {
    U8(fingerprint.exists ? 1 : 0);
    U64(fingerprint.size);
    U64(fingerprint.hash);
  }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Reads fields from a byte range; once a field does not fit, every later read
// fails too and the first failure is kept.
class JournalReader {
 public:
  explicit JournalReader(std::string_view bytes) : cursor_(bytes) {}

  bool U8(std::uint8_t& value) {
    std::uint64_t wide = 0;
    if (!Little(wide, 1)) return false;
    value = static_cast<std::uint8_t>(wide);
    return true;
  }
  bool U32(std::uint32_t& value) {
    std::uint64_t wide = 0;
    if (!Little(wide, 4)) return false;
    value = static_cast<std::uint32_t>(wide);
    return true;
  }
  bool U64(std::uint64_t& value) { return Little(value, 8); }
  bool Text(std::string& text) {
    std::uint32_t length = 0;
    if (!U32(length)) return false;
    if (!cursor_.Has(length)) return Fail("a text runs past the end");
    text.assign(cursor_.Take(length));
    return true;
  }
  // A 0 or 1 byte.
  bool Flag(bool& flag) {
    std::uint8_t value = 0;
    if (!U8(value)) return false;
    if (value > 1) return Fail("a flag is neither 0 nor 1");
    flag = value == 1;
    return true;
  }
  bool FileState(Fingerprint& fingerprint) {
    if (!Flag(fingerprint.exists) || !U64(fingerprint.size) || !U64(fingerprint.hash)) return false;
    if (!fingerprint.exists && (fingerprint.size != 0 || fingerprint.hash != 0))
      return Fail("a missing file has a size");
    return true;
  }
  bool AtEnd() const { return cursor_.left() == 0; }
  bool Fail(const char* why) {
    if (failure_.empty()) failure_ = why;
    return false;
  }
  const std::string& failure() const { return failure_; }

 private:
  bool Little(std::uint64_t& value, std::size_t size) {
    if (!failure_.empty()) return false;
    if (!cursor_.Has(size)) return Fail("the body ends within a field");
    value = cursor_.Little(size);
    return true;
  }

  ByteCursor cursor_;
  std::string failure_;
};

void WritePositions(JournalWriter& out, const std::vector<JournalPosition>& positions) {
  out.U32(static_cast<std::uint32_t>(positions.size()));
  for (const JournalPosition& position : positions) {
    out.Text(position.path);
    out.Text(position.bytes);
  }
}

void WriteUpload(JournalWriter& out, const std::optional<JournalUpload>& upload) {
  out.U8(upload ? 1 : 0);
  if (!upload) return;
  out.Text(upload->path);
  out.U64(upload->sizeBefore);
  out.U64(upload->tailHash);
  out.Text(upload->bytes);
}

void WriteTallyHistory(JournalWriter& out, const JournalTally& tally) {
  out.Text(tally.historyName);
  out.Text(tally.area);
  out.U32(static_cast<std::uint32_t>(tally.days.size()));
  for (const JournalDay& day : tally.days) {
    out.U32(static_cast<std::uint32_t>(day.day));
    out.U32(day.count);
  }
}

void WriteLists(JournalWriter& out, const std::vector<JournalList>& lists) {
  out.U32(static_cast<std::uint32_t>(lists.size()));
  for (const JournalList& list : lists) {
    out.Text(list.path);
    out.Text(list.backupPath);
    out.FileState(list.before);
    out.FileState(list.after);
    out.U32(static_cast<std::uint32_t>(list.tallies.size()));
    for (const JournalTally& tally : list.tallies) {
      out.Text(tally.entryName);
      out.Text(tally.listType);
      out.U32(tally.count);
      out.Text(tally.statName);
      WriteTallyHistory(out, tally);
    }
  }
}

void WriteStatUpdates(JournalWriter& out, const std::vector<JournalStatUpdate>& updates) {
  out.U32(static_cast<std::uint32_t>(updates.size()));
  for (const JournalStatUpdate& update : updates) {
    out.Text(update.name);
    out.U32(update.count);
  }
}

void WriteStats(JournalWriter& out, const std::optional<JournalStats>& stats) {
  out.U8(stats ? 1 : 0);
  if (!stats) return;
  out.Text(stats->path);
  out.FileState(stats->before);
  out.FileState(stats->after);
  WriteStatUpdates(out, stats->updates);
  WriteStatUpdates(out, stats->later);
}

void WriteHistoryEntries(JournalWriter& out, const std::vector<HistoryEntry>& entries) {
  out.U32(static_cast<std::uint32_t>(entries.size()));
  for (const HistoryEntry& entry : entries) {
    out.U32(static_cast<std::uint32_t>(entry.day));
    out.Text(entry.area);
    out.Text(entry.name);
    out.U64(entry.count);
  }
}

void WriteHistory(JournalWriter& out, const std::optional<JournalHistory>& history) {
  out.U8(history ? 1 : 0);
  if (!history) return;
  out.Text(history->path);
  out.FileState(history->before);
  out.FileState(history->after);
  WriteHistoryEntries(out, history->updates);
  WriteHistoryEntries(out, history->later);
}

bool ReadPositions(JournalReader& in, std::vector<JournalPosition>& positions) {
  std::uint32_t count = 0;
  if (!in.U32(count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    JournalPosition& position = positions.emplace_back();
    if (!in.Text(position.path) || !in.Text(position.bytes)) return false;
  }
  return true;
}

bool ReadUpload(JournalReader& in, std::optional<JournalUpload>& upload) {
  bool present = false;
  if (!in.Flag(present)) return false;
  if (!present) return true;
  JournalUpload& u = upload.emplace();
  return in.Text(u.path) && in.U64(u.sizeBefore) && in.U64(u.tailHash) && in.Text(u.bytes);
}

bool ReadDay(JournalReader& in, CivilDay& day) {
  std::uint32_t raw = 0;
  if (!in.U32(raw)) return false;
  day = static_cast<CivilDay>(raw);
  return true;
}

bool ReadTallyHistory(JournalReader& in, JournalTally& tally) {
  std::uint32_t days = 0;
  if (!in.Text(tally.historyName) || !in.Text(tally.area) || !in.U32(days)) return false;
  for (std::uint32_t i = 0; i < days; ++i) {
    JournalDay& day = tally.days.emplace_back();
    if (!ReadDay(in, day.day) || !in.U32(day.count)) return false;
  }
  return true;
}

bool ReadTally(JournalReader& in, std::uint32_t version, JournalTally& tally) {
  return in.Text(tally.entryName) && in.Text(tally.listType) && in.U32(tally.count) && in.Text(tally.statName) &&
         (version < 2 || ReadTallyHistory(in, tally));
}

bool ReadLists(JournalReader& in, std::uint32_t version, std::vector<JournalList>& lists) {
  std::uint32_t count = 0;
  if (!in.U32(count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    JournalList& list = lists.emplace_back();
    std::uint32_t tallies = 0;
    if (!in.Text(list.path) || !in.Text(list.backupPath) || !in.FileState(list.before) || !in.FileState(list.after) ||
        !in.U32(tallies))
      return false;
    for (std::uint32_t t = 0; t < tallies; ++t) {
      if (!ReadTally(in, version, list.tallies.emplace_back())) return false;
    }
  }
  return true;
}

bool ReadStatUpdates(JournalReader& in, std::vector<JournalStatUpdate>& updates) {
  std::uint32_t count = 0;
  if (!in.U32(count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    JournalStatUpdate& update = updates.emplace_back();
    if (!in.Text(update.name) || !in.U32(update.count)) return false;
  }
  return true;
}

bool ReadStats(JournalReader& in, std::optional<JournalStats>& stats) {
  bool present = false;
  if (!in.Flag(present)) return false;
  if (!present) return true;
  JournalStats& s = stats.emplace();
  return in.Text(s.path) && in.FileState(s.before) && in.FileState(s.after) && ReadStatUpdates(in, s.updates) &&
         ReadStatUpdates(in, s.later);
}

bool ReadHistoryEntries(JournalReader& in, std::vector<HistoryEntry>& entries) {
  std::uint32_t count = 0;
  if (!in.U32(count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    HistoryEntry& entry = entries.emplace_back();
    if (!ReadDay(in, entry.day) || !in.Text(entry.area) || !in.Text(entry.name) || !in.U64(entry.count))
      return false;
  }
  return true;
}

bool ReadHistory(JournalReader& in, std::uint32_t version, std::optional<JournalHistory>& history) {
  if (version < 2) return true;
  bool present = false;
  if (!in.Flag(present)) return false;
  if (!present) return true;
  JournalHistory& h = history.emplace();
  return in.Text(h.path) && in.FileState(h.before) && in.FileState(h.after) && ReadHistoryEntries(in, h.updates) &&
         ReadHistoryEntries(in, h.later);
}

bool ReadBody(std::string_view body, std::uint32_t version, RunJournal& journal, std::string& damage) {
  JournalReader in(body);
  bool whole = ReadPositions(in, journal.positions) && ReadUpload(in, journal.upload) &&
               ReadLists(in, version, journal.lists) && ReadStats(in, journal.stats) &&
               ReadHistory(in, version, journal.history);
  if (whole && !in.AtEnd()) whole = in.Fail("bytes follow the last part");
  damage = in.failure();
  return whole;
}

JournalParse Damaged(std::string& damage, const char* why) {
  damage = why;
  return JournalParse::Damaged;
}

}  // namespace

std::string EncodeJournal(const RunJournal& journal) {
  JournalWriter body;
  WritePositions(body, journal.positions);
  WriteUpload(body, journal.upload);
  WriteLists(body, journal.lists);
  WriteStats(body, journal.stats);
  WriteHistory(body, journal.history);
  JournalWriter out;
  out.bytes().append(kMagic);
  out.U32(kJournalVersion);
  out.U64(static_cast<std::uint64_t>(journal.runTime));
  out.U64(body.bytes().size());
  out.bytes().append(body.bytes());
  out.U64(Fnv1a64(out.bytes()));
  return std::move(out.bytes());
}

JournalParse ParseJournal(std::string_view bytes, RunJournal& journal, std::string& damage) {
  if (bytes.size() < kJournalHeaderSize + kJournalTrailerSize) return Damaged(damage, "shorter than its header");
  if (bytes.substr(0, kMagic.size()) != kMagic) return Damaged(damage, "not a run journal");
  JournalReader header(bytes.substr(kMagic.size(), kJournalHeaderSize - kMagic.size()));
  std::uint32_t version = 0;
  std::uint64_t runTime = 0;
  std::uint64_t bodySize = 0;
  header.U32(version);
  header.U64(runTime);
  header.U64(bodySize);
  if (version < kOldestJournalVersion || version > kJournalVersion) {
    damage = "version " + std::to_string(version);
    return JournalParse::UnknownVersion;
  }
  if (bodySize != bytes.size() - kJournalHeaderSize - kJournalTrailerSize)
    return Damaged(damage, "its length does not match its size");
  JournalReader trailer(bytes.substr(bytes.size() - kJournalTrailerSize));
  std::uint64_t hash = 0;
  trailer.U64(hash);
  if (hash != Fnv1a64(bytes.substr(0, bytes.size() - kJournalTrailerSize)))
    return Damaged(damage, "its hash does not match");
  RunJournal read;
  read.runTime = static_cast<std::int64_t>(runTime);
  if (!ReadBody(bytes.substr(kJournalHeaderSize, bodySize), version, read, damage)) return JournalParse::Damaged;
  journal = std::move(read);
  damage.clear();
  return JournalParse::Ok;
}

namespace {

// A name in a directory: joined with the directory's own kind of separator (a
// backslash for a DOS path, a slash for a host one), none when it ends in one.
std::string InDirectory(const std::string& directory, const std::string& name) {
  char last = directory.back();
  if (last == '/' || last == '\\' || last == ':') return directory + name;
  bool dosPath = directory.find('\\') != std::string::npos || directory.find('/') == std::string::npos;
  return directory + (dosPath ? '\\' : '/') + name;
}

// The control file's path with its extension replaced by own, or by other when
// the control file already has own (so that the two never name one file). With
// a state directory, only the changed name, in that directory.
std::string BesideControlFile(const std::string& controlFile, const std::string& stateDirectory,
                              const std::string& own, const std::string& other) {
  std::size_t nameStart = controlFile.find_last_of("\\/:");
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  std::size_t dot = controlFile.rfind('.');
  std::size_t stemEnd = (dot != std::string::npos && dot >= nameStart) ? dot : controlFile.size();
  std::string extension = controlFile.substr(stemEnd);
  std::string ending = ToLowerAscii(extension) == own ? other : own;
  if (stateDirectory.empty()) return controlFile.substr(0, stemEnd) + ending;
  std::string name = controlFile.substr(nameStart, stemEnd - nameStart) + ending;
  return InDirectory(stateDirectory, name);
}

}  // namespace

std::string JournalPathFor(const std::string& controlFile, const std::string& stateDirectory) {
  return BesideControlFile(controlFile, stateDirectory, ".tlj", ".tlk");
}

std::string InitialisationMarkPath(const std::string& controlFile, const std::string& stateDirectory) {
  return BesideControlFile(controlFile, stateDirectory, ".tli", ".tlm");
}

}  // namespace taly
