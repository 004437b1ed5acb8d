// The pieces of a spliced text, and its fingerprints.
#include "lists/spliced_text.h"

#include <cstring>
#include <utility>

namespace taly {

std::string Spliced(std::string_view base, const std::vector<TextEdit>& edits) {
  std::size_t size = base.size();
  for (const TextEdit& edit : edits) size = size - edit.length + edit.bytes.size();
  std::string text;
  text.reserve(size);
  std::size_t from = 0;
  for (const TextEdit& edit : edits) {
    text.append(base.substr(from, edit.at - from)).append(edit.bytes);
    from = edit.at + edit.length;
  }
  text.append(base.substr(from));
  return text;
}

SplicedText::SplicedText(std::string base, std::vector<TextEdit> edits)
    : base_(std::move(base)), edits_(std::move(edits)), size_(base_.size()), keepsOrigin_(true) {
  for (const TextEdit& edit : edits_) size_ = size_ - edit.length + edit.bytes.size();
}

void SplicedText::MakeWholeWhenEditsWeigh() {
  std::size_t weight = edits_.capacity() * sizeof(TextEdit);
  for (const TextEdit& edit : edits_) weight += edit.bytes.capacity() + 1;
  if (edits_.empty() || weight <= base_.size() / 4) return;
  if (SplicedWhereItStands()) return;
  std::string whole = Joined();
  *this = SplicedText(std::move(whole));
}

// From the back: the bytes behind each edit move towards the end (or stay)
// over bytes already moved, and the edit's bytes go in front of them; what
// stands in front of the first edit stays where it is.
bool SplicedText::SplicedWhereItStands() {
  if (size_ > base_.capacity()) return false;
  for (const TextEdit& edit : edits_) {
    if (edit.bytes.size() < edit.length) return false;
  }
  std::size_t end = base_.size();  // of the base's bytes not moved yet
  base_.resize(size_);             // in the room it has
  char* bytes = base_.data();
  std::size_t to = size_;  // where they end in the text
  for (auto edit = edits_.rbegin(); edit != edits_.rend(); ++edit) {
    std::size_t behind = edit->at + edit->length;
    to -= end - behind;
    std::memmove(bytes + to, bytes + behind, end - behind);
    to -= edit->bytes.size();
    std::memcpy(bytes + to, edit->bytes.data(), edit->bytes.size());
    end = edit->at;
  }
  edits_ = std::vector<TextEdit>();
  keepsOrigin_ = false;
  return true;
}

std::string SplicedText::TakeBase() {
  edits_ = std::vector<TextEdit>();
  size_ = 0;
  keepsOrigin_ = false;
  return std::exchange(base_, std::string());
}

void FingerprintsOf(const SplicedText& text, Fingerprint& ofBase, Fingerprint& ofText) {
  std::vector<std::string_view> pieces;
  pieces.reserve(2 * text.Edits().size() + 1);
  text.ForEachPiece([&](std::string_view piece) { pieces.push_back(piece); });
  FingerprintsOf(text.Base(), pieces, ofBase, ofText);
}

}  // namespace taly
