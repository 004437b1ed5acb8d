// The texts of the recovery's lines.
#include "driver/recovery_messages.h"

#include "lists/text_format.h"

namespace taly {
namespace {

// Only the AppliedToChanged text uses runTime. The default branch words a part as pending at error
// level, so RecoveryLines has to drop AlreadyDone parts before calling; otherwise a finished part
// would be logged as a failure.
RecoveryLine PartLine(const PartReport& part, const std::string& runTime) {
  const char* path = part.path.c_str();
  switch (part.outcome) {
    case PartOutcome::Applied:
      return {"", Format("TALY Finished %s", path), ActivityLog::kProgress};
    case PartOutcome::AppliedToChanged:
      return {Format("  %s changed since the interrupted run, its changes applied to what is there now\n", path),
              Format("TALY %s changed since the run of %s, its changes applied to what is there now", path,
                     runTime.c_str()),
              ActivityLog::kWarning};
    // The reason goes to both texts, the error number to the log alone. A part can be pending
    // without a system error: a missing list gives rc=0 with the reason "the list is missing".
    default:
      return {Format("  Changes to %s stay pending: %s\n", path, part.reason.c_str()),
              Format("TALY Couldn't finish %s, rc=%d (%s) - its changes stay pending", path, part.error,
                     part.reason.c_str()),
              ActivityLog::kError};
  }
}

// The caller passes no report with the fate Removed, since each branch here says that something is
// left in the journal.
RecoveryLine ClosingLine(const RecoveryReport& report, const std::string& runTime, const std::string& journalPath,
                         const std::string& waitingSince) {
  // Kept comes first because the journal on disk is then not up to date. This outranks the waiting
  // time, so waitingSince is not mentioned even when it is set.
  if (report.fate == JournalFate::Kept) {
    return {Format("  Couldn't update the run journal %s (%s), the next run finishes it again\n", journalPath.c_str(),
                   report.reason.c_str()),
            Format("TALY Couldn't update run journal %s, rc=%d", journalPath.c_str(), report.error),
            ActivityLog::kError};
  }
  // A non-empty waitingSince means that the journal also carries work older than the run it is
  // named after, so both times are given.
  if (!waitingSince.empty()) {
    return {Format("\xfe Work of the run of %s stays pending, waiting since the run of %s; the next run finishes it\n",
                   runTime.c_str(), waitingSince.c_str()),
            Format("TALY Work of the run of %s stays pending in %s, waiting since the run of %s", runTime.c_str(),
                   journalPath.c_str(), waitingSince.c_str()),
            ActivityLog::kWarning};
  }
  return {Format("\xfe Work of the run of %s stays pending, the next run finishes it\n", runTime.c_str()),
          Format("TALY Work of the run of %s stays pending in %s", runTime.c_str(), journalPath.c_str()),
          ActivityLog::kWarning};
}

}  // namespace

// Day and time are padded to two digits, so the 2nd at 9 seconds past midnight starts with "02"
// and ends with "00:00:09".
std::string RunTimeText(const platform::LocalTime& when) {
  return Format("%02d %s %04d %02d:%02d:%02d", when.day, MonthAbbreviation(when.month), when.year, when.hour,
                when.minute, when.second);
}

RecoveryLine FinishingLine(const std::string& runTime) {
  // The blank after \xfe is needed: a hex escape takes in all hex digits that follow, and the F of
  // "Finishing" is one.
  return {Format("\xfe Finishing the run of %s that was interrupted\n", runTime.c_str()),
          Format("TALY Finishing the run of %s that was interrupted", runTime.c_str()), ActivityLog::kWarning};
}

// The part lines keep the order of report.parts. A report without parts but with the fate
// Rewritten gives the closing line alone, which is how RunCommit::ReportPending announces work
// that was carried over unchanged.
std::vector<RecoveryLine> RecoveryLines(const RecoveryReport& report, const std::string& runTime,
                                        const std::string& journalPath, const std::string& waitingSince) {
  std::vector<RecoveryLine> lines;
  for (const PartReport& part : report.parts) {
    if (part.outcome != PartOutcome::AlreadyDone) lines.push_back(PartLine(part, runTime));
  }
  if (report.fate != JournalFate::Removed) lines.push_back(ClosingLine(report, runTime, journalPath, waitingSince));
  return lines;
}

RecoveryLine ChangedDuringRunLine(const std::string& path) {
  return {"", Format("TALY %s changed during the run, its changes applied to what it held then", path.c_str()),
          ActivityLog::kProgress};
}

// The error number is used for Unreadable only, where a read failed. In the other cases the
// content is at fault, and why describes it.
RecoveryLine UnusableJournalLine(JournalRead read, const std::string& journalPath, const std::string& why, int error) {
  const char* path = journalPath.c_str();
  if (read == JournalRead::Unreadable) {
    return {Format("  Can't read the run journal %s (%s) - left alone, aborting!\n", path, why.c_str()),
            Format("TALY Couldn't read run journal %s, rc=%d - left alone", path, error), ActivityLog::kError};
  }
  // Every value other than UnknownVersion ends up as "damaged" here, so callers deal with None and
  // Read beforehand, as FinishInterruptedRun does.
  const char* what = read == JournalRead::UnknownVersion ? "of another version" : "damaged";
  return {Format("  The run journal %s is %s (%s) - left alone, aborting!\n", path, what, why.c_str()),
          Format("TALY Run journal %s is %s (%s) - left alone", path, what, why.c_str()), ActivityLog::kError};
}

}  // namespace taly
