// A horizontal bar chart drawn as inline SVG for the HTML report: it needs no
// script, no font and no file of its own, and scales with the width of the page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace taly {

// One bar: its label (code page 437 bytes) and its value.
struct ChartBar {
  std::string label;
  unsigned value = 0;
};

// The SVG element of the bars, in their order: each label at the left, each bar
// as long as its share of the greatest value, the value written on or beside its
// bar. Screen readers get the title and a description that lists every label
// with its value in place of the drawing. Labels are escaped for HTML.
std::string SvgBarChart(const std::vector<ChartBar>& bars, const std::string& title);

// The same chart for a page with several: its title and description get ids
// ending in idSuffix.
std::string SvgBarChart(const std::vector<ChartBar>& bars, const std::string& title, const std::string& idSuffix);

// A small trend of a file's downloads on each of the last days, oldest first,
// as an inline SVG of one bar a day, with a text alternative that gives the
// days' total and the busiest day's count.
std::string SvgTrend(const std::vector<std::uint32_t>& days);

}  // namespace taly
