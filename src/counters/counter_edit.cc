// Raising or inserting the counter field of one entry line, in place.
#include "counters/counter_edit.h"

#include <string_view>

#include "counters/counter_field.h"
#include "counters/list_text.h"
#include "lists/text_case.h"

namespace taly {
namespace {

// Maps positions in a line's text (its CRs dropped) back to its bytes. A CR inside
// a line is rare, so the plain case costs nothing.
class TextPositions {
 public:
  explicit TextPositions(std::string_view content) : content_(content), direct_(content.find('\r') == content.npos) {}

  // The byte position of the text character at textPos (the end for the text's end).
  std::size_t ByteOf(std::size_t textPos) const {
    if (direct_) return textPos;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < content_.size(); ++i) {
      if (content_[i] == '\r') continue;
      if (seen++ == textPos) return i;
    }
    return content_.size();
  }

  // Whether the line holds no CR, so that text and byte positions agree.
  bool Direct() const { return direct_; }

 private:
  std::string_view content_;
  bool direct_;
};

// The text with the blanks at its end left out: where a field may stand.
std::string_view WithoutEndBlanks(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string Raised(const std::string& content, const TextPositions& at, const FieldSearch& field,
                   std::uint16_t newCount, const Settings& settings) {
  std::string line = content.substr(0, at.ByteOf(field.open));
  if (settings.FilenamesUppercase) UpperAsciiInPlace(line);
  line += FormatCounterField(newCount, settings);
  line.append(content, at.ByteOf(*field.close) + 1);
  return line;
}

// A field inserted at text position stop; at the end of the text it goes one
// blank behind the last word.
std::string Created(const std::string& content, const TextPositions& at, std::size_t stop, bool atEnd,
                    const CounterJob& job, const Settings& settings) {
  std::string line = content.substr(0, at.ByteOf(stop));
  std::size_t width = stop;
  if (atEnd) {
    line += ' ';
    ++width;
  }
  std::size_t column = CounterColumn(settings, job.isDatelist);
  if (width < column) line.append(column - width, ' ');
  line += FormatCounterField(job.count, settings);
  line += ' ';
  if (!atEnd) line.append(content, at.ByteOf(stop));
  return line;
}

}  // namespace

// A line without a CR is its own text: only a line with one is copied without them.
LineEdit ApplyCount(std::string& content, const CounterJob& job, const Settings& settings, std::uint16_t& newCount) {
  TextPositions at(content);
  std::string text = at.Direct() ? std::string() : DosText(content);
  std::string_view searched = WithoutEndBlanks(at.Direct() ? std::string_view(content) : std::string_view(text));
  FieldSearch field = FindCounterField(searched, job.isDatelist, FieldClosing::Matching);
  if (field.Found()) {
    newCount = static_cast<std::uint16_t>(FieldValue(searched, field) + job.count);
    content = Raised(content, at, field, newCount, settings);
    return LineEdit::Raised;
  }
  content = Created(content, at, field.open, field.open >= searched.size(), job, settings);
  return LineEdit::Created;
}

}  // namespace taly
