// Texts held one behind the other, each as the length of the start it shares
// with the text before and the bytes behind that: sorted names, which share
// long starts, take a few bytes each. Read front to back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace taly {

// Appends value in 7-bit groups, the lowest first, each but the last with its top bit set.
void AppendVarint(std::string& out, std::uint64_t value);
// The number AppendVarint wrote at at in bytes (which must hold it whole); at moves past it.
std::uint64_t ReadVarint(std::string_view bytes, std::size_t& at);
// The length of the start two texts share, compared eight bytes at a time.
std::size_t SharedStart(std::string_view a, std::string_view b);
// Appends text as the length it shares with before and the bytes behind that.
void AppendAgainst(std::string& out, std::string_view before, std::string_view text);
// Reads a text AppendAgainst wrote at at in bytes over the one before it, which
// text holds; at moves past it.
void ReadAgainst(std::string_view bytes, std::size_t& at, std::string& text);
// Makes room for needed bytes in bytes, growing it by half at least (a
// string's own reserve doubles it).
void MakeRoom(std::string& bytes, std::size_t needed);

// A sequence of texts, each held against the one before.
class PrefixTexts {
 public:
  // Gives the texts in order, each valid until the next is read.
  class Reader {
   public:
    explicit Reader(const PrefixTexts& texts) : bytes_(texts.bytes_) {}
    // The next text; the texts must not be used up.
    std::string_view Next();

   private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    std::string text_;
  };

  // Adds text behind the others.
  void Append(std::string_view text);
  std::size_t size() const { return count_; }
  // The bytes the texts are held in.
  std::size_t HeldBytes() const { return bytes_.size(); }
  // Gives back the room no text takes.
  void ShrinkToFit() { bytes_.shrink_to_fit(); }

 private:
  std::string bytes_;
  std::string last_;
  std::size_t count_ = 0;
};

}  // namespace taly
