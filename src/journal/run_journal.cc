// Encoding and strict reading of the run journal's bytes, and its file name.
#include "journal/run_journal.h"

#include <algorithm>
#include <cstring>

#include "lists/byte_cursor.h"
#include "lists/prefix_texts.h"
#include "lists/text_case.h"
#include "platform/ascii_case.h"

namespace taly {
namespace {

constexpr std::string_view kMagic = "TALYJRNL";

// The journal goes to its file in pieces of about this size.
constexpr std::size_t kPieceSize = 64 * 1024;

// Writes fields onto a string, or, without one, only counts their bytes. With
// a sink, what the string holds goes to the sink (and the string is emptied)
// whenever it holds a piece's worth, and a long run of bytes goes straight to
// it: so a journal of a million raises is never held whole.
class JournalWriter {
 public:
  explicit JournalWriter(std::string* out = nullptr, const JournalPieceSink* sink = nullptr)
      : out_(out), sink_(sink) {}

  void U8(std::uint8_t value) { Little(value, 1); }
  void U32(std::uint32_t value) { Little(value, 4); }
  void U64(std::uint64_t value) { Little(value, 8); }
  void Raw(std::string_view bytes) {
    size_ += bytes.size();
    if (out_ == nullptr) return;
    if (sink_ != nullptr && bytes.size() >= kPieceSize) {
      Flush();
      (*sink_)(bytes);
      return;
    }
    out_->append(bytes);
    FlushWhenFull();
  }
  void Text(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    Raw(text);
  }
  // A short run of fields put in place at once: put writes exactly size bytes
  // from the pointer it is given.
  template <typename Put>
  void Fields(std::size_t size, Put put) {
    size_ += size;
    if (out_ == nullptr) return;
    std::size_t at = out_->size();
    out_->resize(at + size);
    put(out_->data() + at);
    FlushWhenFull();
  }
  void FileState(const Fingerprint& fingerprint) {
    U8(fingerprint.exists ? 1 : 0);
    U64(fingerprint.size);
    U64(fingerprint.hash);
  }
  std::size_t size() const { return size_; }
  // Whether it only counts bytes.
  bool Measuring() const { return out_ == nullptr; }
  // Counts bytes written elsewhere, when measuring.
  void Count(std::size_t bytes) { size_ += bytes; }
  // Hands what the string holds to the sink.
  void Flush() {
    if (sink_ == nullptr || out_->empty()) return;
    (*sink_)(*out_);
    out_->clear();
  }

 private:
  void Little(std::uint64_t value, std::size_t width) {
    size_ += width;
    if (out_ == nullptr) return;
    char bytes[8];
    for (std::size_t i = 0; i < width; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    out_->append(bytes, width);
    FlushWhenFull();
  }
  void FlushWhenFull() {
    if (out_->size() >= kPieceSize) Flush();
  }

  std::string* out_;
  const JournalPieceSink* sink_;
  std::size_t size_ = 0;
};

// Reads fields from a byte range; once a field does not fit, every later read
// fails too and the first failure is kept.
class JournalReader {
 public:
  explicit JournalReader(std::string_view bytes, std::uint32_t version = kJournalVersion)
      : cursor_(bytes), version_(version) {}

  // The version of the journal being read.
  std::uint32_t version() const { return version_; }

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
  // A whole journal of a form no longer finished: refused as one of an unknown version.
  void Refuse(std::string why) { refusal_ = std::move(why); }
  const std::string& refusal() const { return refusal_; }

 private:
  bool Little(std::uint64_t& value, std::size_t size) {
    if (!failure_.empty()) return false;
    if (!cursor_.Has(size)) return Fail("the body ends within a field");
    value = cursor_.Little(size);
    return true;
  }

  ByteCursor cursor_;
  std::uint32_t version_;
  std::string failure_;
  std::string refusal_;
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

// Puts a u32 little-endian at to, giving the place behind it.
char* PutU32(char* to, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) to[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return to + 4;
}

// Puts a text (its u32 length, then its bytes) at to, giving the place behind it.
char* PutText(char* to, std::string_view text) {
  to = PutU32(to, static_cast<std::uint32_t>(text.size()));
  if (!text.empty()) std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

// A raise held in JournalTallies has five texts; a flag for each says it is the
// raise before's, and one more that days follow.
constexpr int kRaiseTexts = 5;
constexpr unsigned kRaiseHasDays = 1u << kRaiseTexts;
// A stat name is mostly its file's path in lower case, which ends in the entry
// name in lower case: that end is not held, and this flag says so.
constexpr unsigned kStatEndsInEntry = 1u << (kRaiseTexts + 1);

std::uint64_t WordAt(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, 8);
  return word;
}

// Whether folded is text in lower case; both are of one length.
bool IsFoldedOf(std::string_view folded, std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    if (WordAt(folded.data() + i) != platform::FoldAsciiWord(WordAt(text.data() + i))) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(folded[i]) != platform::FoldAscii(text[i])) return false;
  }
  return true;
}

// The part of a raise's stat name that is held: without the entry name in
// lower case, when it ends in it.
std::string_view StatHead(const JournalTally& tally) {
  std::string_view stat = tally.statName;
  std::string_view entry = tally.entryName;
  if (stat.size() < entry.size()) return stat;
  std::size_t start = stat.size() - entry.size();
  return IsFoldedOf(stat.substr(start), entry) ? stat.substr(0, start) : stat;
}

// The bytes of a raise in the layout: seven lengths and counts, the texts, the days.
std::size_t LayoutBytes(const JournalTally& tally) {
  return 4 * 7 + tally.entryName.size() + tally.listType.size() + tally.statName.size() + tally.historyName.size() +
         tally.area.size() + 8 * tally.days.size();
}

// A raise is written in one piece: a million of them go into a journal.
void WriteTally(JournalWriter& out, const JournalTally& tally) {
  out.Fields(LayoutBytes(tally), [&](char* to) {
    to = PutText(to, tally.entryName);
    to = PutText(to, tally.listType);
    to = PutU32(to, tally.count);
    to = PutText(to, tally.statName);
    to = PutText(to, tally.historyName);
    to = PutText(to, tally.area);
    to = PutU32(to, static_cast<std::uint32_t>(tally.days.size()));
    for (const JournalDay& day : tally.days) {
      to = PutU32(to, static_cast<std::uint32_t>(day.day));
      to = PutU32(to, day.count);
    }
  });
}

void WriteLists(JournalWriter& out, const std::vector<JournalList>& lists) {
  out.U32(static_cast<std::uint32_t>(lists.size()));
  for (const JournalList& list : lists) {
    out.Text(list.path);
    out.Text(list.backupPath);
    out.FileState(list.before);
    out.FileState(list.after);
    out.U32(static_cast<std::uint32_t>(list.tallies.size()));
    if (out.Measuring()) {
      out.Count(list.tallies.JournalBytes());
    } else {
      for (const JournalTally& tally : list.tallies) WriteTally(out, tally);
    }
    out.U32(static_cast<std::uint32_t>(list.proof.size()));
    for (std::uint64_t line : list.proof) out.U64(line);
  }
}

void WriteStatUpdates(JournalWriter& out, const JournalStatUpdates& updates) {
  out.U32(static_cast<std::uint32_t>(updates.size()));
  if (out.Measuring()) return out.Count(updates.JournalBytes());
  for (const JournalStatUpdate& update : updates) {
    out.Fields(8 + update.name.size(), [&](char* to) { PutU32(PutText(to, update.name), update.count); });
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
  WriteUpload(out, history->append);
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

bool ReadTally(JournalReader& in, JournalTally& tally) {
  return in.Text(tally.entryName) && in.Text(tally.listType) && in.U32(tally.count) && in.Text(tally.statName) &&
         (in.version() < 3 || ReadTallyHistory(in, tally));
}

bool ReadProof(JournalReader& in, std::vector<std::uint64_t>& proof) {
  std::uint32_t count = 0;
  if (!in.U32(count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!in.U64(proof.emplace_back())) return false;
  }
  return true;
}

bool ReadLists(JournalReader& in, std::vector<JournalList>& lists) {
  std::uint32_t count = 0;
  if (!in.U32(count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    JournalList& list = lists.emplace_back();
    std::uint32_t tallies = 0;
    if (!in.Text(list.path) || !in.Text(list.backupPath) || !in.FileState(list.before) || !in.FileState(list.after) ||
        !in.U32(tallies))
      return false;
    for (std::uint32_t t = 0; t < tallies; ++t) {
      JournalTally tally;
      if (!ReadTally(in, tally)) return false;
      list.tallies.push_back(tally);
    }
    if (in.version() >= 2 && !ReadProof(in, list.proof)) return false;
  }
  return true;
}

bool ReadStatUpdates(JournalReader& in, JournalStatUpdates& updates) {
  std::uint32_t count = 0;
  if (!in.U32(count)) return false;
  JournalStatUpdate update;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!in.Text(update.name) || !in.U32(update.count)) return false;
    updates.push_back(update);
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

bool ReadHistory(JournalReader& in, std::optional<JournalHistory>& history) {
  bool present = false;
  if (!in.Flag(present)) return false;
  if (!present) return true;
  JournalHistory& h = history.emplace();
  if (in.version() >= 5) {
    if (!in.Text(h.path) || !ReadUpload(in, h.append) || !ReadHistoryEntries(in, h.later)) return false;
    return !h.append || h.append->path == h.path || in.Fail("the history's lines name another file");
  }
  // The form before appends: its later days carry over; updates that were
  // merged into the whole file then are not taken (ParseJournal refuses them).
  Fingerprint before, after;
  std::vector<HistoryEntry> updates;
  if (!in.Text(h.path) || !in.FileState(before) || !in.FileState(after) || !ReadHistoryEntries(in, updates) ||
      !ReadHistoryEntries(in, h.later))
    return false;
  if (!updates.empty())
    in.Refuse("version " + std::to_string(in.version()) + ", with changes to the history of its own form");
  return true;
}

bool ReadWaitingSince(JournalReader& in, std::int64_t& since) {
  std::uint64_t value = 0;
  if (!in.U64(value)) return false;
  since = static_cast<std::int64_t>(value);
  return true;
}

// The parts of the body in their order, each with the version it came with.
struct JournalPart {
  std::uint32_t since;
  void (*write)(JournalWriter&, const RunJournal&);
  bool (*read)(JournalReader&, RunJournal&);
};

constexpr JournalPart kParts[] = {
    {1, [](JournalWriter& out, const RunJournal& j) { WritePositions(out, j.positions); },
     [](JournalReader& in, RunJournal& j) { return ReadPositions(in, j.positions); }},
    {1, [](JournalWriter& out, const RunJournal& j) { WriteUpload(out, j.upload); },
     [](JournalReader& in, RunJournal& j) { return ReadUpload(in, j.upload); }},
    {1, [](JournalWriter& out, const RunJournal& j) { WriteLists(out, j.lists); },
     [](JournalReader& in, RunJournal& j) { return ReadLists(in, j.lists); }},
    {1, [](JournalWriter& out, const RunJournal& j) { WriteStats(out, j.stats); },
     [](JournalReader& in, RunJournal& j) { return ReadStats(in, j.stats); }},
    {3, [](JournalWriter& out, const RunJournal& j) { WriteHistory(out, j.history); },
     [](JournalReader& in, RunJournal& j) { return ReadHistory(in, j.history); }},
    {4, [](JournalWriter& out, const RunJournal& j) { out.U64(static_cast<std::uint64_t>(j.waitingSince)); },
     [](JournalReader& in, RunJournal& j) { return ReadWaitingSince(in, j.waitingSince); }},
};

JournalParse ReadBody(std::string_view body, std::uint32_t version, RunJournal& journal, std::string& damage) {
  JournalReader in(body, version);
  bool whole = true;
  for (const JournalPart& part : kParts) {
    if (whole && part.since <= version) whole = part.read(in, journal);
  }
  if (whole && !in.AtEnd()) whole = in.Fail("bytes follow the last part");
  damage = in.failure();
  if (!whole) return JournalParse::Damaged;
  if (in.refusal().empty()) return JournalParse::Ok;
  damage = in.refusal();
  return JournalParse::UnknownVersion;
}

JournalParse Damaged(std::string& damage, const char* why) {
  damage = why;
  return JournalParse::Damaged;
}

}  // namespace


// The bytes were written by push_back: they are whole, and read without the
// checks of a journal from outside.
std::size_t JournalTallies::RaiseReader::Read(std::string_view bytes, std::size_t at) {
  auto flags = static_cast<unsigned char>(bytes[at++]);
  std::string* texts[] = {&value.entryName, &value.listType, &statHead, &value.historyName, &value.area};
  for (int text = 0; text < kRaiseTexts; ++text) {
    if ((flags & (1u << text)) == 0) ReadAgainst(bytes, at, *texts[text]);
  }
  value.statName.assign(statHead);
  if ((flags & kStatEndsInEntry) != 0) {
    std::size_t end = value.statName.size();
    value.statName.append(value.entryName);
    char* ending = value.statName.data() + end;
    platform::FoldAsciiInto(ending, ending, value.entryName.size());
  }
  value.count = static_cast<std::uint32_t>(ReadVarint(bytes, at));
  std::size_t days = (flags & kRaiseHasDays) != 0 ? static_cast<std::size_t>(ReadVarint(bytes, at)) : 0;
  value.days.clear();
  for (std::size_t i = 0; i < days; ++i) {
    auto day = static_cast<std::uint32_t>(ReadVarint(bytes, at));
    auto count = static_cast<std::uint32_t>(ReadVarint(bytes, at));
    value.days.push_back(JournalDay{.day = static_cast<CivilDay>(day), .count = count});
  }
  return at;
}

JournalTallies& JournalTallies::operator=(JournalTallies&& other) noexcept {
  bytes_ = std::exchange(other.bytes_, std::string());
  count_ = std::exchange(other.count_, 0);
  journalBytes_ = std::exchange(other.journalBytes_, 0);
  last_ = std::exchange(other.last_, JournalTally());
  lastStatHead_ = std::exchange(other.lastStatHead_, std::string());
  return *this;
}

JournalTallies::JournalTallies(std::initializer_list<JournalTally> tallies) {
  for (const JournalTally& tally : tallies) push_back(tally);
}

JournalTallies::JournalTallies(const std::vector<JournalTally>& tallies) {
  for (const JournalTally& tally : tallies) push_back(tally);
}

// A raise is held as a byte of flags (which texts are the raise before's, and
// whether days follow), the other texts against the raise before's, the
// count, and the days, if any. It is put together apart first, so that the
// bytes grow by what it takes, not by the most it could take: a list of a few
// raises would otherwise grow its bytes at each one.
void JournalTallies::push_back(const JournalTally& tally) {
  thread_local std::string raise;
  raise.clear();
  std::string_view statHead = StatHead(tally);
  std::string_view texts[] = {tally.entryName, tally.listType, statHead, tally.historyName, tally.area};
  std::string* lasts[] = {&last_.entryName, &last_.listType, &lastStatHead_, &last_.historyName, &last_.area};
  raise.push_back(0);
  unsigned flags = tally.days.empty() ? 0 : kRaiseHasDays;
  if (statHead.size() != tally.statName.size()) flags |= kStatEndsInEntry;
  for (int text = 0; text < kRaiseTexts; ++text) {
    if (texts[text] == *lasts[text]) {
      flags |= 1u << text;
    } else {
      AppendAgainst(raise, *lasts[text], texts[text]);
    }
  }
  raise[0] = static_cast<char>(flags);
  AppendVarint(raise, tally.count);
  if (!tally.days.empty()) AppendVarint(raise, tally.days.size());
  for (const JournalDay& day : tally.days) {
    AppendVarint(raise, static_cast<std::uint32_t>(day.day));
    AppendVarint(raise, day.count);
  }
  MakeRoom(bytes_, bytes_.size() + raise.size());
  bytes_.append(raise);
  for (int text = 0; text < kRaiseTexts; ++text) {
    if ((flags & (1u << text)) == 0) lasts[text]->assign(texts[text]);
  }
  journalBytes_ += LayoutBytes(tally);
  ++count_;
}

std::size_t JournalStatUpdates::AdditionReader::Read(std::string_view bytes, std::size_t at) {
  ReadAgainst(bytes, at, value.name);
  value.count = static_cast<std::uint32_t>(ReadVarint(bytes, at));
  return at;
}

JournalStatUpdates& JournalStatUpdates::operator=(JournalStatUpdates&& other) noexcept {
  bytes_ = std::exchange(other.bytes_, std::string());
  count_ = std::exchange(other.count_, 0);
  journalBytes_ = std::exchange(other.journalBytes_, 0);
  lastName_ = std::exchange(other.lastName_, std::string());
  return *this;
}

JournalStatUpdates::JournalStatUpdates(std::initializer_list<JournalStatUpdate> updates) {
  for (const JournalStatUpdate& update : updates) push_back(update);
}

void JournalStatUpdates::push_back(std::string_view name, std::uint32_t count) {
  MakeRoom(bytes_, bytes_.size() + name.size() + 3 * 10);
  AppendAgainst(bytes_, lastName_, name);
  AppendVarint(bytes_, count);
  lastName_.assign(name);
  journalBytes_ += 4 + name.size() + 4;
  ++count_;
}

void JournalStatUpdates::Append(const JournalStatUpdates& other) {
  if (other.empty()) return;
  if (empty()) {
    *this = other;
    return;
  }
  for (const JournalStatUpdate& update : other) push_back(update);
}

void EncodeJournalInPieces(const RunJournal& journal, const JournalPieceSink& sink) {
  // The body is measured first: its length stands before it.
  JournalWriter measure;
  for (const JournalPart& part : kParts) part.write(measure, journal);
  std::uint64_t hash = kFnvOffsetBasis;
  const JournalPieceSink hashed = [&](std::string_view piece) {
    hash = Fnv1a64(piece, hash);
    sink(piece);
  };
  std::string piece;
  piece.reserve(kPieceSize + kJournalHeaderSize);
  JournalWriter out(&piece, &hashed);
  out.Raw(kMagic);
  out.U32(kJournalVersion);
  out.U64(static_cast<std::uint64_t>(journal.runTime));
  out.U64(measure.size());
  for (const JournalPart& part : kParts) part.write(out, journal);
  out.Flush();
  std::string trailer;
  AppendLittleEndian(trailer, hash, kJournalTrailerSize);
  sink(trailer);
}

std::string EncodeJournal(const RunJournal& journal) {
  std::string bytes;
  EncodeJournalInPieces(journal, [&bytes](std::string_view piece) { bytes.append(piece); });
  return bytes;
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
  JournalParse body = ReadBody(bytes.substr(kJournalHeaderSize, bodySize), version, read, damage);
  if (body != JournalParse::Ok) return body;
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
