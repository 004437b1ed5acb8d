// The parts of the safe file replacement that are the same on every platform:
// the buffering of the new content and the clean-up of an unfinished file.
#include "platform/replacement_file.h"

namespace taly::platform {

ReplacementFile::~ReplacementFile() { Abandon(); }

bool ReplacementFile::Write(std::string_view bytes) {
  if (handle_ == -1 || failed_) return false;
  pending_.append(bytes);
  if (pending_.size() >= (1u << 16)) return FlushPending();
  return true;
}

bool ReplacementFile::FlushPending() {
  if (!pending_.empty() && !WriteToTemp(pending_.data(), pending_.size())) failed_ = true;
  pending_.clear();
  return !failed_;
}

void ReplacementFile::Abandon() {
  if (handle_ != -1) CloseTemp();
  if (!tempHost_.empty()) RemoveTemp();
  pending_.clear();
}

}  // namespace taly::platform
