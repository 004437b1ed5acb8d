// The pieces of a spliced text, and its fingerprints.
#include "lists/spliced_text.h"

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
  std::string whole = Joined();
  *this = SplicedText(std::move(whole));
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
