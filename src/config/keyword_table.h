// The control file's keywords and what each one does to Settings.
#pragma once

#include <string_view>

#include "config/control_file.h"
#include "config/settings.h"

namespace taly {

// The value of one control line, lowered and in its case as written (the same
// characters otherwise).
struct KeywordValue {
  std::string_view lowered;
  std::string_view written;
};

// Applies a lowered keyword and its value to settings; gives kControlUnknownKeyword
// for a word that is no keyword, the code of a bad value, or kControlOk.
ControlFileResult ApplyKeyword(std::string_view keyword, const KeywordValue& value, Settings& settings);

}  // namespace taly
