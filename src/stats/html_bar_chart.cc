// The bar chart's geometry: x positions in percent of the chart's width, so that
// the chart fits a phone and a desktop alike while the text keeps its size; rows
// of a fixed height in pixels.
#include "stats/html_bar_chart.h"

#include <algorithm>

#include "lists/text_format.h"
#include "stats/html_text.h"

namespace taly {
namespace {

// Rows are 30 pixels apart and bars 22 high, which leaves a gap of 8 between bars.
constexpr int kRowHeight = 30;
constexpr int kBarHeight = 22;
constexpr int kTopMargin = 4;
constexpr double kBarStart = 36.0;  // percent: the labels end just before
constexpr double kBarSpan = 60.0;   // percent: the length of the longest bar
constexpr double kValueInside = 0.3;  // a bar this long (as a share) holds its value
constexpr std::size_t kLabelLength = 14;  // what the column holds on a phone

// A label cut to what the left column holds; the table beside the chart has it whole.
std::string ShownLabel(const std::string& label) {
  // The cut is made on code page 437 bytes, one a character, before HtmlText turns them into
  // entities and UTF-8, so it cannot split either. A longer label keeps 13 characters and gets an
  // ellipsis as the 14th.
  if (label.size() <= kLabelLength) return HtmlText(label);
  return HtmlText(label.substr(0, kLabelLength - 1)) + "\xe2\x80\xa6";
}

// Gives text such as "1. A.ZIP: 42 downloads; 2. B.ZIP: 1 download." with the labels uncut. They
// are joined on outside Format, so a percent sign in a name is not taken for a conversion.
std::string Description(const std::vector<ChartBar>& bars) {
  std::string text;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    text += Format("%s%zu. ", i == 0 ? "" : "; ", i + 1) + HtmlText(bars[i].label);
    text += Format(": %u download%s", bars[i].value, bars[i].value == 1 ? "" : "s");
  }
  return text + ".";
}

// With no downloads at all the share is 0; dividing 0 by 0 would put "nan" into the markup.
double ShareOf(const ChartBar& bar, unsigned greatest) {
  return greatest == 0 ? 0.0 : static_cast<double>(bar.value) / greatest;
}

std::string Row(const ChartBar& bar, std::size_t index, unsigned greatest) {
  int top = kTopMargin + static_cast<int>(index) * kRowHeight;
  // Half the bar's height finds its middle, and 5 pixels more set the text's baseline: row 0 has
  // top 4 and baseline 20.
  int baseline = top + kBarHeight / 2 + 5;
  double share = ShareOf(bar, greatest);
  // A bar with a value is at least 0.5 percent long, else 1 of 65535 would round to a width of
  // 0.00. A value of 0 gets no length.
  double length = bar.value == 0 ? 0.0 : std::max(kBarSpan * share, 0.5);
  bool inside = share >= kValueInside;
  std::string row = Format("<g class=\"bar-row\"><text class=\"label\" x=\"%.1f%%\" dx=\"-8\" y=\"%d\" "
                           "text-anchor=\"end\">",
                           kBarStart, baseline) +
                    ShownLabel(bar.label) + "</text>";
  row += Format("<rect class=\"bar\" x=\"%.1f%%\" y=\"%d\" width=\"%.2f%%\" height=\"%d\" rx=\"3\"/>", kBarStart, top,
                length, kBarHeight);
  // The number is anchored at the bar's end: 21 of 42 is a share of 0.5, so the bar ends at 36 +
  // 30 = 66 percent and the number is drawn 7 pixels to the left of that. Below a share of 0.3 it
  // starts 6 pixels to the right.
  row += Format("<text class=\"value%s\" x=\"%.2f%%\" dx=\"%d\" y=\"%d\" text-anchor=\"%s\">%u</text></g>\n",
                inside ? " inside" : "", kBarStart + length, inside ? -7 : 6, baseline, inside ? "end" : "start",
                bar.value);
  return row;
}

}  // namespace

// Without a suffix the ids are plain chart-title and chart-desc, so a page can hold only one such
// chart.
std::string SvgBarChart(const std::vector<ChartBar>& bars, const std::string& title) {
  return SvgBarChart(bars, title, std::string());
}

std::string SvgBarChart(const std::vector<ChartBar>& bars, const std::string& title, const std::string& idSuffix) {
  unsigned greatest = 0;
  // The greatest value must be known before the first row is drawn, as it scales them all.
  for (const ChartBar& bar : bars) greatest = std::max(greatest, bar.value);
  // Three bars take 2 * 4 + 3 * 30 = 98 pixels.
  int height = 2 * kTopMargin + static_cast<int>(bars.size()) * kRowHeight;
  const char* suffix = idSuffix.c_str();
  std::string svg = Format("<svg class=\"chart\" width=\"100%%\" height=\"%d\" "
                           "role=\"img\" aria-labelledby=\"chart-title%s\" aria-describedby=\"chart-desc%s\">\n",
                           height, suffix, suffix);
  svg += Format("<title id=\"chart-title%s\">", suffix) + HtmlText(title) + "</title>\n";
  svg += Format("<desc id=\"chart-desc%s\">", suffix) + Description(bars) + "</desc>\n";
  for (std::size_t i = 0; i < bars.size(); ++i) svg += Row(bars[i], i, greatest);
  return svg + "</svg>";
}

namespace {

constexpr int kTrendBarWidth = 3;
constexpr int kTrendHeight = 18;

// The sum is 64 bits wide because several 32-bit counts can exceed 32 bits. The text holds only
// digits and fixed words, so SvgTrend puts it into an attribute without escaping.
std::string TrendText(const std::vector<std::uint32_t>& days) {
  std::uint64_t total = 0;
  std::uint32_t busiest = 0;
  for (std::uint32_t day : days) {
    total += day;
    busiest = std::max(busiest, day);
  }
  return Format("Last %zu days: %llu download%s, at most %u a day", days.size(),
                static_cast<unsigned long long>(total), total == 1 ? "" : "s", busiest);
}

}  // namespace

std::string SvgTrend(const std::vector<std::uint32_t>& days) {
  std::uint32_t busiest = 0;
  for (std::uint32_t day : days) busiest = std::max(busiest, day);
  int width = static_cast<int>(days.size()) * kTrendBarWidth;
  std::string text = TrendText(days);
  std::string svg = Format("<svg class=\"trend\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" role=\"img\" "
                           "aria-label=\"%s\"><title>%s</title>",
                           width, kTrendHeight, width, kTrendHeight, text.c_str(), text.c_str());
  for (std::size_t i = 0; i < days.size(); ++i) {
    // Skipping empty days also keeps the division below sound: once a day has downloads, busiest
    // is at least 1.
    if (days[i] == 0) continue;
    // Rounds to whole pixels with at least one: 1 of 2 gives 9.5, cut to 9, while 1 of 100 gives
    // 0.68, cut to 0 and raised to 1.
    int height = std::max(1, static_cast<int>(static_cast<double>(days[i]) / busiest * kTrendHeight + 0.5));
    // SVG counts y downwards, so a bar stands on the bottom edge by starting at 18 less its
    // height. The width of 2 leaves one pixel between days.
    svg += Format("<rect class=\"day\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>",
                  static_cast<int>(i) * kTrendBarWidth, kTrendHeight - height, kTrendBarWidth - 1, height);
  }
  return svg + "</svg>";
}

}  // namespace taly
