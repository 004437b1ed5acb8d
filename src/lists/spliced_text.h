// A text held as the bytes of another with a few stretches replaced: the new
// bytes of a rewritten list as the bytes read plus the lines changed, so that a
// list of many megabytes is held once, not twice, on its way to the disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lists/fingerprint.h"

namespace taly {

// One replaced stretch of a text: length bytes from at on give way to bytes.
struct TextEdit {
  std::size_t at = 0;
  std::size_t length = 0;
  std::string bytes;
};

// The bytes of base with the edits made; the edits stand in the order of at,
// do not overlap and lie within base.
std::string Spliced(std::string_view base, const std::vector<TextEdit>& edits);

// A text as the base it was made from and the edits made to it.
class SplicedText {
 public:
  SplicedText() = default;
  // The text that base holds, whole: its base is no text it was made from.
  explicit SplicedText(std::string base) : base_(std::move(base)), size_(base_.size()) {}
  // base with the edits made (ordered and apart as Spliced takes them).
  SplicedText(std::string base, std::vector<TextEdit> edits);

  // The bytes of the text without its edits.
  const std::string& Base() const { return base_; }
  // Whether the base is the text the edits were made to, as it was (false
  // for a text given whole, or made whole).
  bool KeepsItsOrigin() const { return keepsOrigin_; }
  // Makes the text whole when its edits take more memory than a quarter of
  // its base: the bytes it was made from are let go then, so that a text
  // changed on many of its lines is not held once and a half. When no edit
  // is shorter than what it replaces and the base's room holds the text, the
  // text is made in that room, so that no new memory is taken for it (on a
  // thread beside, memory of its own).
  void MakeWholeWhenEditsWeigh();
  const std::vector<TextEdit>& Edits() const { return edits_; }
  // The length of the text.
  std::size_t Size() const { return size_; }
  // Calls piece(bytes) for the text's pieces in order (none of them empty):
  // the stretches of the base between the edits and the edits' bytes.
  template <typename Piece>
  void ForEachPiece(Piece&& piece) const {
    std::size_t from = 0;
    for (const TextEdit& edit : edits_) {
      if (edit.at > from) piece(std::string_view(base_).substr(from, edit.at - from));
      if (!edit.bytes.empty()) piece(std::string_view(edit.bytes));
      from = edit.at + edit.length;
    }
    if (from < base_.size()) piece(std::string_view(base_).substr(from));
  }
  // The text's bytes in one string.
  std::string Joined() const { return Spliced(base_, edits_); }
  // Hands the base over, leaving the text empty.
  std::string TakeBase();

 private:
  // Makes the text whole in the room of its base, when it fits and no edit
  // shortens what it replaces; false (nothing changed) otherwise.
  bool SplicedWhereItStands();

  std::string base_;
  std::vector<TextEdit> edits_;
  std::size_t size_ = 0;
  bool keepsOrigin_ = false;
};

// The fingerprints of the text's base and of the text itself, each as
// FingerprintOf gives it, the two hashed side by side.
void FingerprintsOf(const SplicedText& text, Fingerprint& ofBase, Fingerprint& ofText);

}  // namespace taly
