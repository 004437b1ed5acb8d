; TALY control file of the sample BBS. Drive C: is this directory.
;
; Where the BBS keeps its file areas: Maximus's farea.dat (farea.idx beside it)
; and an ASCII area file for the areas Maximus does not know.
FArea c:\max\farea.dat
AsciiAreaFile c:\areas.txt
;
; The logs to scan, in this order: Maximus (its "DL-" lines are always
; counted), BinkleyTerm ("Sending <file>") and binkd ("sent: <file>"; binkd's
; own "sending" lines start or resume a send and would count it twice).
BBSLog c:\max\max.log
MailerLog c:\binkley\binkley.log
MailerLog c:\binkd\binkd.log
MailerString Sending
MailerString sent:
IgnorePath c:\mail\out
; A file sent with its .tic is not counted; the .tic follows its file.
IgnoreTic Yes
;
; The counter field: [  7] in column 15 (column 33 in date lists).
CounterStyle 1
CounterLength 3
Tabulate 15 33
;
LogFile c:\taly.log
UploadLog c:\uploads.log
Statistics c:\max\taly.sta
;
; The Top Files report (taly /s).
Top 10
TextOut c:\top.txt
TextHeader  Rank  File           DLs  Date       Size
TextHeader  ----  ------------  ----  ---------  ------
TextLine  @RANK@.  @NAME@  @DLS@  @DATE@  @SIZE@
TextFooter  (made by TALY)
BBSOut c:\top.bbs
BBSHeader Top downloads of the sample BBS
BBSPageHeader ----------------------------------------
BBSLine @RANK@ @NAME@ @DLS@
BBSPageFooter ----------------------------------------
PageLength 20
;
; The same Top Files as a web page (title: HtmlTitle, default "Top downloads").
HtmlOut c:\top.html
;
; Every download counted, a line a day, area and file (history.tsv, tab-separated),
; and the reports over periods it makes possible: the last 7 days and the last
; calendar month; the web page then shows all time, the last 30 and 7 days.
History c:\history.tsv
RecentDays 7
RecentTextOut c:\week.txt
RecentTextHeader Downloads of the last 7 days: @TOTAL@ of @FILES@ files since @FIRST@
RecentTextLine  @RANK@.  @NAME@  @DLS@  @SHARE@  @AREA@  @DESC@
MonthTextOut c:\month.txt
MonthTextHeader Downloads of the last month: @TOTAL@ of @FILES@ files
