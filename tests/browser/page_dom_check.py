#!/usr/bin/env python3
"""Checks the DOM of the HTML Top Files page as headless Chromium rendered it
(--dump-dom) against the text report of the same run: one table row and one bar
per entry, in rank order, with the names and the downloads as text; a page that
declares UTF-8, holds no script and fetches nothing; a chart that screen readers
can read. A page made from a download history has three periods (all time, the
last 30 days, the last 7 days), each with its totals, its table (whose first one
is the text report's) with a trend of each file that has a text alternative, and
its chart.

    page_dom_check.py <dom.html> <top.txt> <expected title>
"""
import re
import sys
from html.parser import HTMLParser


class PageDom(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.title = ""
        self.charset = None
        self.tables = []        # of each table body, the cells of each of its rows
        self.rows = []          # the rows of the first table body
        self.bars = []          # of each chart, its bars
        self.chart_roles = []
        self.chart_desc = ""    # of the first chart
        self.trends = []        # the aria-label of each trend
        self.headings = []      # the text of each h2
        self.totals = 0         # paragraphs with a period's totals
        self.fetching = []      # elements that would load something
        self.scripts = 0

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "meta" and "charset" in a:
            self.charset = a["charset"].lower()
        if tag == "script":
            self.scripts += 1
        for name in ("src", "href", "srcset", "data", "action"):
            if name in a:
                self.fetching.append(f"<{tag} {name}={a[name]!r}>")
        if tag == "tbody":
            self.tables.append([])
            self.rows = self.tables[0]
        if tag == "tr" and "tbody" in self.stack and "svg" not in self.stack:
            self.tables[-1].append([])
        if tag == "td" and self.tables and self.tables[-1] and "tbody" in self.stack:
            self.tables[-1][-1].append("")
        if tag == "rect" and "bar" in a.get("class", "").split() and self.bars:
            self.bars[-1] += 1
        if tag == "svg" and "trend" in a.get("class", "").split():
            self.trends.append(a.get("role") == "img" and a.get("aria-label", ""))
        elif tag == "svg":
            self.chart_roles.append(a.get("role"))
            self.bars.append(0)
        if tag == "h2":
            self.headings.append("")
        if tag == "p" and a.get("class") == "totals":
            self.totals += 1
        if tag not in ("meta", "br", "rect", "link", "img", "input", "hr", "wbr"):
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if tag in self.stack:
            while self.stack and self.stack.pop() != tag:
                pass

    def handle_data(self, data):
        if self.stack and self.stack[-1] == "title" and "svg" not in self.stack:
            self.title += data
        if "td" in self.stack and "svg" not in self.stack and self.tables and self.tables[-1] and self.tables[-1][-1]:
            self.tables[-1][-1][-1] += data
        if self.stack and self.stack[-1] == "desc" and len(self.bars) == 1:
            self.chart_desc += data
        if "h2" in self.stack and self.headings:
            self.headings[-1] += data


def report_entries(text):
    """(rank, name, downloads) of each line of the sample's text report."""
    entries = []
    for line in text.splitlines():
        m = re.match(r"^\s*(\d+)\.\s+(\S+)\s+(\d+)\s", line)
        if m:
            entries.append((m.group(1), m.group(2), m.group(3)))
    return entries


def main():
    dom_path, text_path, title = sys.argv[1:4]
    dom = PageDom()
    dom.feed(open(dom_path, encoding="utf-8").read())
    entries = report_entries(open(text_path, encoding="cp437").read())
    faults = []
    if not entries:
        faults.append("the text report has no entries")
    if dom.charset != "utf-8":
        faults.append(f"the page declares charset {dom.charset!r}, not utf-8")
    if dom.title != title:
        faults.append(f"title {dom.title!r}, expected {title!r}")
    if dom.scripts or dom.fetching:
        faults.append(f"{dom.scripts} scripts; loads {dom.fetching}")
    history = bool(dom.headings) and dom.headings[0] == "All time"
    if len(dom.rows) != len(entries):
        faults.append(f"{len(dom.rows)} table rows for {len(entries)} entries")
    if not dom.bars or dom.bars[0] != len(entries):
        faults.append(f"{dom.bars[:1]} bars for {len(entries)} entries")
    downloads_cell = 4 if history else 2
    for (rank, name, downloads), cells in zip(entries, dom.rows):
        if len(cells) <= downloads_cell or [cells[0], cells[1], cells[downloads_cell]] != [rank, name, downloads]:
            faults.append(f"row {cells} for the entry {rank}. {name} {downloads}")
    if any(role != "img" for role in dom.chart_roles) or not dom.chart_roles:
        faults.append(f"chart roles {dom.chart_roles}, expected svgs with role img")
    if history:
        if [h for h in dom.headings if h in ("All time", "Last 30 days", "Last 7 days")] != \
                ["All time", "Last 30 days", "Last 7 days"]:
            faults.append(f"periods {dom.headings}, expected all time, the last 30 and the last 7 days")
        if dom.totals != 3:
            faults.append(f"{dom.totals} paragraphs of totals for 3 periods")
        rows = sum(len(table) for table in dom.tables)
        if len(dom.trends) != rows or not all(t and t.startswith("Last 30 days: ") for t in dom.trends):
            faults.append(f"{len(dom.trends)} trends for {rows} rows, or one without its text: {dom.trends[:3]}")
        for table in dom.tables:
            for cells in table:
                if len(cells) != 9:
                    faults.append(f"row {cells} has not the 9 cells of a period's table")
    elif len(dom.chart_roles) != 1:
        faults.append(f"{len(dom.chart_roles)} charts, expected one")
    for _, name, downloads in entries:
        if f"{name}: {downloads} download" not in dom.chart_desc:
            faults.append(f"the chart's text alternative lacks {name} with {downloads}")
    for fault in faults:
        print(f"page_dom_check: {fault}")
    if faults:
        return 1
    periods = f", periods {dom.headings}, {len(dom.trends)} trends" if history else ""
    print(f"page_dom_check: {len(entries)} rows and bars, names as text, title {title!r}{periods}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
