// Texts held against the one before them, and the numbers of their lengths.
#include "lists/prefix_texts.h"

#include <algorithm>
#include <cstring>

namespace taly {

std::uint64_t ReadVarint(std::string_view bytes, std::size_t& at) {
  auto first = static_cast<unsigned char>(bytes[at]);
  if (first < 0x80) {
    ++at;
    return first;
  }
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    auto byte = static_cast<unsigned char>(bytes[at++]);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

namespace {

// Puts value as AppendVarint does at to, giving the bytes it took.
std::size_t PutVarint(char* to, std::uint64_t value) {
  std::size_t size = 0;
  while (value >= 0x80) {
    to[size++] = static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  to[size++] = static_cast<char>(value);
  return size;
}

}  // namespace

// The length of the start two texts share, compared eight bytes at a time.
std::size_t SharedStart(std::string_view a, std::string_view b) {
  std::size_t most = std::min(a.size(), b.size());
  std::size_t shared = 0;
  while (shared + 8 <= most) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + shared, 8);
    std::memcpy(&y, b.data() + shared, 8);
    if (x != y) break;
    shared += 8;
  }
  while (shared < most && a[shared] == b[shared]) ++shared;
  return shared;
}

void AppendVarint(std::string& out, std::uint64_t value) {
  char bytes[10];
  out.append(bytes, PutVarint(bytes, value));
}

// A short text goes in with its lengths in one append.
void AppendAgainst(std::string& out, std::string_view before, std::string_view text) {
  constexpr std::size_t kShort = 64;
  std::size_t shared = SharedStart(before, text);
  std::size_t behind = text.size() - shared;
  char piece[20 + kShort];
  std::size_t size = PutVarint(piece, shared);
  size += PutVarint(piece + size, behind);
  if (behind > kShort) {
    out.append(piece, size).append(text.data() + shared, behind);
    return;
  }
  if (behind > 0) std::memcpy(piece + size, text.data() + shared, behind);  // an empty view may hold no pointer
  out.append(piece, size + behind);
}

void ReadAgainst(std::string_view bytes, std::size_t& at, std::string& text) {
  auto shared = static_cast<std::size_t>(ReadVarint(bytes, at));
  auto size = static_cast<std::size_t>(ReadVarint(bytes, at));
  text.resize(shared);
  text.append(bytes.data() + at, size);
  at += size;
}

void MakeRoom(std::string& bytes, std::size_t needed) {
  if (needed <= bytes.capacity()) return;
  std::string grown;
  grown.reserve(std::max(needed, bytes.size() + bytes.size() / 2));
  grown.append(bytes);
  bytes.swap(grown);
}

std::string_view PrefixTexts::Reader::Next() {
  ReadAgainst(bytes_, at_, text_);
  return text_;
}

void PrefixTexts::Append(std::string_view text) {
  MakeRoom(bytes_, bytes_.size() + text.size() + 2 * 10);
  AppendAgainst(bytes_, last_, text);
  last_.assign(text);
  ++count_;
}

}  // namespace taly
