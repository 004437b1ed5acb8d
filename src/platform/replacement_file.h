// Safe replacement of the files the sysop owns (lists, the stat file, position
// files): the new content goes to a temporary file beside the target, and only a
// complete, flushed file is renamed over it. A crash or a full disk at any moment
// leaves a complete old or new copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace taly::platform {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  // Removes the temporary file unless Commit succeeded.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Creates the temporary file in the target's directory. The target may be missing.
  bool Begin(const std::string& target);
  // Appends bytes to the temporary file; false once any write has failed.
  bool Write(std::string_view bytes);
  // Hands the bytes written so far to the system at once (the target still
  // changes only on Commit).
  bool Flush() { return FlushPending(); }
  // Flushes the temporary file to disk and puts it in place under the target's
  // exact host name, with the old target's permission bits. With a backup path,
  // the old target (when there is one) is first kept under that name, replacing
  // an older backup; the target's name never stops naming a complete file.
  // On failure the temporary file is removed and the target is left alone.
  bool Commit(const std::string& backupPath = std::string());
  // Removes the temporary file; the target is untouched.
  void Abandon();

 private:
  std::string targetHost_;
  std::string tempHost_;
  std::intptr_t handle_ = -1;
  bool failed_ = false;
  std::string pending_;
  bool FlushPending();
  // Writes all the bytes to the temporary file (the platform's own write).
  bool WriteToTemp(const char* data, std::size_t size);
  // Closes the temporary file's handle and forgets it.
  void CloseTemp();
  // Deletes the temporary file and forgets its name.
  void RemoveTemp();
};

}  // namespace taly::platform
