// One output file of the Top Files report: its lines gathered in a temporary file
// beside it, each ended by CR LF on every platform, and put in place whole.
#pragma once

#include <string>
#include <string_view>

#include "lists/string_list.h"
#include "platform/replacement_file.h"

namespace taly {

class ReportOutput {
 public:
  // Starts the output at path (an existing file stays until Commit); false when
  // it cannot be created.
  bool Begin(const std::string& path);
  // Whether Begin succeeded; the writes of an output that was not begun do nothing.
  bool IsBegun() const { return begun_; }
  // Writes text and CR LF.
  void Line(std::string_view text);
  // Writes each text of the list, in order, as a line.
  void Lines(const StringList& lines);
  // Hands the lines written so far to the system (under Debug, after each rank).
  void Flush();
  // Puts the complete output in place of the old file; false when any write or the
  // replacement failed (the old file is then left as it was).
  bool Commit();

 private:
  platform::ReplacementFile file_;
  bool begun_ = false;
  bool failed_ = false;
};

}  // namespace taly
