#!/usr/bin/env python3
"""Checks the DOM of the HTML Top Files page as headless Chromium rendered it
(--dump-dom) against the text report of the same run: one table row and one bar
per entry, in rank order, with the names and the downloads as text; a page that
declares UTF-8, holds no script and fetches nothing; a chart that screen readers
can read.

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
        self.rows = []          # the cells of each row of the table body
        self.bars = 0
        self.chart_roles = []
        self.chart_desc = ""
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
        if tag == "tr" and "tbody" in self.stack:
            self.rows.append([])
        if tag == "td" and self.rows and "tbody" in self.stack:
            self.rows[-1].append("")
        if tag == "rect" and "bar" in a.get("class", "").split():
            self.bars += 1
        if tag == "svg":
            self.chart_roles.append(a.get("role"))
        if tag not in ("meta", "br", "rect", "link", "img", "input", "hr", "wbr"):
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if tag in self.stack:
            while self.stack and self.stack.pop() != tag:
                pass

    def handle_data(self, data):
        if self.stack and self.stack[-1] == "title" and "svg" not in self.stack:
            self.title += data
        if "td" in self.stack and self.rows and self.rows[-1]:
            self.rows[-1][-1] += data
        if self.stack and self.stack[-1] == "desc":
            self.chart_desc += data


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
    if len(dom.rows) != len(entries):
        faults.append(f"{len(dom.rows)} table rows for {len(entries)} entries")
    if dom.bars != len(entries):
        faults.append(f"{dom.bars} bars for {len(entries)} entries")
    for (rank, name, downloads), cells in zip(entries, dom.rows):
        if cells[:3] != [rank, name, downloads]:
            faults.append(f"row {cells} for the entry {rank}. {name} {downloads}")
    if dom.chart_roles != ["img"]:
        faults.append(f"chart roles {dom.chart_roles}, expected one svg with role img")
    for _, name, downloads in entries:
        if f"{name}: {downloads} download" not in dom.chart_desc:
            faults.append(f"the chart's text alternative lacks {name} with {downloads}")
    for fault in faults:
        print(f"page_dom_check: {fault}")
    if faults:
        return 1
    print(f"page_dom_check: {len(entries)} rows and bars, names as text, title {title!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
