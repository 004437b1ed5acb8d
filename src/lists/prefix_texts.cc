// Texts held against the one before them, and the numbers of their lengths.
#include "lists/prefix_texts.h"

#include <algorithm>

namespace taly {

void AppendVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

std::uint64_t ReadVarint(std::string_view bytes, std::size_t& at) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    auto byte = static_cast<unsigned char>(bytes[at++]);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

void AppendAgainst(std::string& out, std::string_view before, std::string_view text) {
  std::size_t shared = 0;
  std::size_t most = std::min(before.size(), text.size());
  while (shared < most && before[shared] == text[shared]) ++shared;
  AppendVarint(out, shared);
  AppendVarint(out, text.size() - shared);
  out.append(text.substr(shared));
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
  grown.reserve(std::max(needed, bytes.size() + bytes.size() / 4));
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
