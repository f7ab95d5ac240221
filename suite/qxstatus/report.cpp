/*
 * Collects the state of one installation from independent sources and prints each part as soon as
 * it is known. PrintStatus checks the folder first, then takes from LocationsOf the settings
 * application and log folders that the later steps use. When the settings, lock table, process
 * table or a log file cannot be read, the report says so in place, the reason goes to the error
 * stream, and the remaining parts still follow. The settings are all fetched before any of them is
 * printed, so a failure there gives a uniform set of unknown lines.
 */
#include "suite/qxstatus/report.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "log/text_file.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "settings/hive_locations.h"
#include "settings/user_settings.h"
#include "suite/qxstatus/lock_holder.h"
#include "suite/qxstatus/locations.h"
#include "suite/qxstatus/meanings.h"
#include "suite/qxstatus/run_log_tail.h"
#include "suite/qxstatus/scheduled_outcome.h"
#include "suite/qxstatus/timers.h"

namespace qxd::status {
namespace {

// Passed to GetSetting as the default, which lets the report tell an absent key from one stored as
// empty text.
constexpr const char* kMissing = "\x01";  // no program writes it: a key that is not there

struct Settings {
  std::string schedule, taskSchedule, pending, pendingDir, retry;
  // Used even when the settings cannot be read; the report then looks for the weekday logs.
  std::string logSetting = "1";
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A whole number written as the suite writes it (blanks around allowed).
bool WholeNumber(const std::string& text, long& value) {
  const std::string t = Trim(text);
  // strtol would turn blank text into 0, so it is refused beforehand.
  if (t.empty()) return false;
  char* end = nullptr;
  value = std::strtol(t.c_str(), &end, 10);
  // The whole text must have been used: "12a" gives false although value already holds 12, so
  // callers may use value only after true.
  return *end == '\0';
}

// Resolves links and dot parts so that two spellings of one folder compare equal. If that fails,
// the path is returned as given.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

void PrintSchedule(const Settings& s, std::ostream& out) {
  if (s.schedule == kMissing || s.schedule.empty()) {
    out << "scheduled result: none recorded\n";
  } else {
    const std::size_t semi = s.schedule.find(';');
    // The value is "code;time". Without a semicolon, find returns npos, substr then yields the
    // whole value as the code, and the time is left out.
    const std::string code = s.schedule.substr(0, semi);
    const std::string meaning = ScheduleMeaning(Trim(code));
    out << "scheduled result: " << code << " (" << (meaning.empty() ? "a code no program writes" : meaning) << ")";
    if (semi != std::string::npos) out << " at " << s.schedule.substr(semi + 1);
    out << "\n";
  }
  out << "scheduled run in progress: ";
  // Only "1" means running, and only "0" or an absent key means not running. Other text, even
  // empty, is shown as it stands.
  if (s.taskSchedule == "1")
    out << "yes\n";
  else if (s.taskSchedule == kMissing || s.taskSchedule == "0")
    out << "no\n";
  else
    out << "unknown (mainte.Taskschedule = " << Quoted(s.taskSchedule) << ")\n";
}

// The last scheduled start and what became of it, from the run logs: a start
// refused without a result code leaves "mainte.schedule" as it was.
void PrintLatestScheduledStart(const std::string& logDir, std::ostream& out) {
  out << "latest scheduled start: ";
  if (const auto latest = LatestScheduledOutcome(ReadRunLogs(logDir)))
    out << latest->when << ", " << latest->outcome << "\n";
  else
    out << "none in the run logs\n";
}

void PrintTimers(const std::string& appDir, std::ostream& out) {
  out << "maintenance timer: ";
  const auto folders = UserUnitFolders();
  if (!folders) {
    out << "unknown (no home folder to look in)\n";
    return;
  }
  const std::vector<EnabledTimer> timers = EnabledMaintenanceTimers(appDir, *folders);
  if (timers.empty()) out << "none enabled for this user\n";
  for (std::size_t i = 0; i < timers.size(); ++i)
    out << (i ? ", " : "") << "enabled for " << timers[i].folder << " (" << timers[i].unit << ")";
  if (!timers.empty()) out << "\n";
}

// An absent key and a stored 0 both mean nothing is pending but are worded differently. Text that
// is no number, or a negative one, is quoted as unknown. A stored 5 prints "標準改訂, 差分更新 (Renzoku =
// 5)".
void PrintPending(const Settings& s, std::ostream& out) {
  long word = 0;
  out << "pending kinds: ";
  if (s.pending == kMissing)
    out << "none\n";
  else if (!WholeNumber(s.pending, word) || word < 0)
    out << "unknown (Renzoku = " << Quoted(s.pending) << ")\n";
  else if (word == 0)
    out << "none (Renzoku = 0)\n";
  else
    out << KindNames(word) << " (Renzoku = " << word << ")\n";
  out << "pending folder: " << (s.pendingDir == kMissing || s.pendingDir.empty() ? "none" : s.pendingDir) << "\n";
  // An absent counter counts as 0; stored text is printed without being checked as a number.
  out << "retry counter: " << (s.retry == kMissing ? "0" : s.retry) << "\n";
}

// The programs whose executable lies in the tool's folder, as "name (pid n)".
std::vector<std::string> ProgramsRunningIn(const std::string& appDir, bool& listed) {
  std::vector<ProcessInfo> all;
  std::vector<std::string> found;
  // Tells the caller whether the table was read at all, since an empty result alone could mean
  // either that or that nothing runs.
  listed = TheProcesses().List(all);
  const std::string folder = Canonical(appDir);
  // Processes without a known path are skipped. The parent folder must equal the tool's folder, so
  // a program in a subfolder does not count.
  for (const ProcessInfo& p : all)
    if (!p.path.empty() && ParentOf(Canonical(p.path)) == folder)
      found.push_back(NameOf(p.path) + " (pid " + std::to_string(p.pid) + ")");
  return found;
}

}  // namespace

int PrintStatus(const std::string& appDir, std::size_t runLogLines, std::ostream& out, std::ostream& err) {
  int result = kOk;
  // Reports one failure and lowers the exit status; nothing sets result back to kOk afterwards.
  auto problem = [&](const std::string& what) {
    err << "qxstatus: " << what << "\n";
    result = kPartUnreadable;
  };

  std::error_code ec;
  if (!std::filesystem::is_directory(appDir, ec) || !std::filesystem::exists(ResolvePath(PathIn(appDir, "QXSYS.MDB")), ec)) {
    err << "qxstatus: " << appDir << " is no installation (no tool's folder with QXSYS.MDB)\n";
    return kNoInstallation;
  }
  const Locations where = LocationsOf(appDir);
  for (const std::string& p : where.problems) problem(p);
  out << "installation: " << appDir << "\n";
  out << "settings application: " << where.appName << "\n";

  Settings s;
  bool settingsRead = false;
  try {
    s.schedule = GetSetting(where.appName, "mainte", "mainte.schedule", kMissing);
    s.taskSchedule = GetSetting(where.appName, "mainte", "mainte.Taskschedule", kMissing);
    s.pending = GetSetting(where.appName, "Mainte.Shosai", "Renzoku", kMissing);
    s.pendingDir = GetSetting(where.appName, "Mainte.Shosai", "Renzoku.Dir", kMissing);
    s.retry = GetSetting(where.appName, "Mainte.Shosai", "Renzoku.Retry", kMissing);
    s.logSetting = GetSetting(where.appName, "Mainte", "Mainte.log", "1");
    settingsRead = true;
  } catch (const RuntimeError& e) {
    problem("the settings in " + UserHivePath() + " cannot be read: " + std::to_string(e.Number()) + " " +
            e.Description());
  }
  if (settingsRead) {
    PrintSchedule(s, out);
    PrintPending(s, out);
  } else {
    // These labels repeat those of PrintSchedule and PrintPending so that the report keeps the
    // same lines; change them together.
    for (const char* line : {"scheduled result", "scheduled run in progress", "pending kinds", "pending folder",
                             "retry counter"})
      out << line << ": unknown (settings unreadable)\n";
  }

  // The fields are tested in order: read, then rowExists, then holder. Only the last branch may
  // dereference holder.
  const LockState lock = ReadLockHolder(appDir, "Maintenance");
  out << "maintenance lock: ";
  if (!lock.read) {
    out << "unknown (system database unreadable)\n";
    problem("the lock table cannot be read: " + lock.error);
  } else if (!lock.rowExists) {
    out << "no lock row \"Maintenance\"\n";
  } else if (!lock.holder) {
    out << "free\n";
  } else {
    out << "held by " << Quoted(*lock.holder) << "\n";
  }
  bool listed = false;
  const std::vector<std::string> running = ProgramsRunningIn(appDir, listed);
  out << "programs of the installation running: ";
  if (!listed) {
    out << "unknown\n";
    problem("the process table cannot be read");
  } else if (running.empty()) {
    out << "none\n";
  } else {
    for (std::size_t i = 0; i < running.size(); ++i) out << (i ? ", " : "") << running[i];
    out << "\n";
  }
  // The hint needs three facts: the lock is held, the process table was read, and no program was
  // found. Without the test of listed, an unread table would pass for an idle installation.
  if (lock.read && lock.holder && listed && running.empty())
    out << "  (no program in the tool's folder runs: unless an updater carries the maintenance on, the lock is left "
           "from a run that ended)\n";

  const std::string timing = ResolvePath(PathIn(where.stateDir, "MainteTime.log"));
  out << "maintenance started: ";
  // The cast gives the largest size_t, so no line is dropped and front() below is the first line
  // of the file.
  const auto start = LastLines(timing, static_cast<std::size_t>(-1));
  // LastLines returns nothing both for an absent and for an unreadable file; the existence test
  // separates the failure from the normal case of no record.
  if (!start && std::filesystem::exists(timing, ec)) {
    out << "unknown\n";
    problem(timing + " cannot be read");
  } else if (!start) {
    out << "none recorded\n";
  } else if (start->empty()) {
    out << "none recorded (MainteTime.log is empty)\n";
  } else {
    out << start->front() << "\n";
  }

  PrintLatestScheduledStart(where.logDir, out);
  PrintTimers(appDir, out);

  // The number at the start of the setting, as the tool reads it ("abc" is 0).
  const long perWeekday = std::strtol(Trim(s.logSetting).c_str(), nullptr, 10);
  const std::string runLog = RunLogFile(where.logDir, perWeekday != 0);
  if (runLog.empty()) {
    // A missing run log is not a failure and leaves the exit status alone, unlike a log that
    // exists but cannot be read.
    out << "run log: none in " << where.logDir << "\n";
  } else if (const auto lines = LastLines(runLog, runLogLines); !lines) {
    out << "run log: " << runLog << " unreadable\n";
    problem(runLog + " cannot be read");
  } else {
    // Prints the number of lines really returned, which is below the requested one when the log is
    // short.
    out << "run log: " << runLog << ", last " << lines->size() << " lines:\n";
    for (const std::string& line : *lines) out << "  " << line << "\n";
  }
  return result;
}

}  // namespace qxd::status
