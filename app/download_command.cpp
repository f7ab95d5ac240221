/*
 * Parses the command's arguments and carries one download from start-up to its exit code.
 * RunDownloadCommand sends the dialogs to the console, sets up configuration and logs, opens the
 * database session and calls Download. Download settles folder, server and lock in that order,
 * then hands a DownloadHost to M001Down and reads the outcome from that host afterwards. The
 * folder is shared through Aw(2), where the setting is read from and where the chosen folder is
 * put before the session runs. Start-up failures and caught exceptions still reach the closing
 * line, the run-log entry and the session reset.
 */
#include "app/download_command.h"

#include <exception>
#include <filesystem>

#include "app/download_host.h"
#include "app/download_lock.h"
#include "app/start_up_steps.h"
#include "db/session.h"
#include "log/exists.h"
#include "log/messages.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "net/m001down.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "settings/registry.h"
#include "settings/secrets_file.h"

namespace qxd {
namespace {

constexpr const char* kLogTag = "[qxd-download]";

const char* ServerName(short lab2) { return lab2 == 1 ? "in-house" : "public"; }

// The download folder as the session wants it: absolute, ending in "/".
std::string DownloadFolder(const std::string& given) {
  // With an error code, absolute() reports a failure instead of throwing, and the given text is
  // then used as it stands. The normalising works on the text alone, without looking at the disk:
  // "in/../new" given in /srv becomes "/srv/new/". The final slash matters because DownloadHost
  // joins folder and file name without adding one.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(given, ec);
  std::string folder = (ec ? std::filesystem::path(given) : p).lexically_normal().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The holder text decides the explanation: a maintenance writes the lock's own name as holder, a
// download writes kDownloadLockHolder, and other text is put down to another program of the suite.
std::string LockedText(const std::string& holder) {
  const std::string text =
      "qxd-download: locked: the lock \"" + std::string(kDownloadLockName) + "\" is held by \"" + holder + "\"";
  if (holder == kDownloadLockName) return text + " (a maintenance runs)";
  if (holder != kDownloadLockHolder) return text + " (another program of the suite holds it)";
  // Whether a download still runs only a person can tell: another program of the suite may download.
  return text + " (a download runs: another qxd-download or a program of the suite; when none runs, one that was "
                "killed left it: free it with qxdb unlock APPDIR/QXSYS.MDB Maintenance Download)";
}

// The run after start-up, with the database session open: the exit code.
int Download(const DownloadOptions& options, DownloadConsole& console, const std::function<bool()>& interrupted) {
  std::string given = options.folder;
  // A folder from the command line wins, and the setting is not even read then. When the read
  // fails, given stays empty and the next check ends the run.
  if (given.empty()) {
    ErrorTriple read(false);
    Registry(nullptr, "Mainte", "2", kRegistryRead, read);
    if (read.Ok()) given = Aw(2);
  }
  if (given.empty()) {
    console.Warn("qxd-download: no download folder: the setting Mainte.Dir could not be read; give --folder DIR");
    return download_exit::kFailed;
  }
  const std::string folder = DownloadFolder(given);
  // The folder is never created here; a missing one ends the run before the server or the lock is
  // touched.
  if (!FolderExists(folder)) {
    console.Warn("qxd-download: the download folder " + folder + " does not exist");
    return download_exit::kFailed;
  }
  // This is the slot the setting was read into above, so the write after a successful download
  // saves this folder, also when it came from --folder.
  Aw(2) = folder;

  // An explicit --server wins over the mode of the installation. From here on lab2 is 1 or 2, and
  // it picks both the endpoint and the wording of the messages.
  const short lab2 = options.server.value_or(Run().InHouseMode ? 1 : 2);
  const FtpEndpoint endpoint = SessionEndpoint(lab2);
  if (endpoint.address.empty()) {
    console.Warn(std::string("qxd-download: QX.ini gives no address of the ") + ServerName(lab2) + " server (" +
                 (lab2 == 1 ? "社内FTPサーバー" : "公開FTPサーバー") + ")");
    return download_exit::kFailed;
  }

  // The last look at the stop signal before the lock: ending here leaves nothing to release.
  if (interrupted()) {
    console.Warn("qxd-download: interrupted");
    return download_exit::kFailed;
  }
  const DownloadLockAttempt lock = TakeDownloadLock();
  // Only Taken goes on. The other outcomes hold nothing, so they return without a release; freeing
  // the row there could take it from another download, whose holder name is the same.
  switch (lock.outcome) {
    case DownloadLockAttempt::Taken: break;
    case DownloadLockAttempt::Held:
      console.Warn(LockedText(lock.holder));
      return download_exit::kLocked;
    case DownloadLockAttempt::NoRow:
      console.Warn("qxd-download: the system database has no lock row \"" + std::string(kDownloadLockName) + "\"");
      return download_exit::kFailed;
    case DownloadLockAttempt::Failed:
      console.Warn("qxd-download: the lock could not be taken: " + lock.error);
      return download_exit::kFailed;
  }

  console.Say("downloading from the " + std::string(ServerName(lab2)) + " server " + endpoint.address + " into " +
              folder);
  DownloadHost host(console, folder, interrupted);
  // An exception must not leave the row held, since that would turn away later downloads and
  // maintenances. The host is finished first, so that the progress line is closed, and the
  // exception then goes on to RunDownloadCommand, which prints it.
  try {
    M001Down(host, endpoint);
  } catch (...) {
    host.Finish();
    ReleaseDownloadLock();
    throw;
  }
  // Finish settles the last entry, which no later progress step would do, so the counts used below
  // are complete.
  host.Finish();
  const bool released = ReleaseDownloadLock();

  int code;
  // Cancel is tested before Lis, so a cancelled session fails even when it had found new files. A
  // cancel that did not come from the stop signal gets no extra line here.
  if (host.Cancel) {
    if (host.Interrupted()) console.Warn("qxd-download: interrupted");
    code = download_exit::kFailed;
  } else if (host.Lis != 0) {
    // As after the transfer window: the folder is kept for the next download and the maintenance.
    ErrorTriple write(false);
    Registry(nullptr, "Mainte", "2", kRegistryWrite, write);
    code = download_exit::kDone;
  } else {
    code = download_exit::kUpToDate;
  }
  if (code == download_exit::kDone) {
    console.Say("fetched " + std::to_string(host.Fetched()) + " files (" + SizeText(host.FetchedBytes()) + "), " +
                std::to_string(host.AlreadyThere()) + " already in the folder");
  }
  // A lock that stays held overrides the result: a run that would have ended with 0 ends with 1,
  // after its summary line has already been printed.
  if (!released) {
    console.Warn("qxd-download: the lock \"" + std::string(kDownloadLockName) + "\" could not be freed");
    code = download_exit::kFailed;
  }
  return code;
}

}  // namespace

const char* DownloadExitMeaning(int code) {
  switch (code) {
    case download_exit::kDone: return "done";
    case download_exit::kFailed: return "failed";
    case download_exit::kUsage: return "wrong arguments";
    case download_exit::kLocked: return "locked";
    case download_exit::kUpToDate: return "up to date";
    default: return "unknown";
  }
}

// Accepts "--name value" and "--name=value", and lets the last of repeated options win. Parsing
// stops at the first help request or error, so a wrong argument before --help is reported while
// one after it is not looked at. On Wrong, options may already hold values from earlier arguments.
DownloadArguments ParseDownloadArguments(const std::vector<std::string>& args, DownloadOptions& options,
                                         std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return DownloadArguments::Help;
    std::string name = a, value;
    bool inlineValue = false;
    // Only arguments starting with "--" are split, and only at the first equals sign:
    // "--folder=/a=b" gives the name "--folder" and the value "/a=b".
    if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      inlineValue = true;
    }
    if (name != "--server" && name != "--folder") {
      error = "unknown argument " + a;
      return DownloadArguments::Wrong;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return DownloadArguments::Wrong;
      }
      // Moving i on consumes the value, so the loop does not read it again as an option.
      value = args[++i];
    }
    if (name == "--server") {
      if (value == "public") {
        options.server = 2;
      } else if (value == "in-house") {
        options.server = 1;
      } else {
        error = "--server takes public or in-house, not " + value;
        return DownloadArguments::Wrong;
      }
    } else {
      // An empty folder in the options means "use the setting", so "--folder=" is refused rather
      // than silently taken as the default.
      if (value.empty()) {
        error = "--folder needs a folder";
        return DownloadArguments::Wrong;
      }
      options.folder = value;
    }
  }
  return DownloadArguments::Run;
}

// The exit codes, the lock name and the holder are written out as plain text here, so a change to
// download_exit or to the lock constants has to be repeated in this text.
std::string DownloadUsage() {
  return "Usage: qxd-download [--server public|in-house] [--folder DIR]\n"
         "       qxd-download --help | --version\n"
         "\n"
         "Fetches the differential updates of the maker's FTP server that are newer\n"
         "than the last update taken (Mainte.LastNo) into the download folder, then\n"
         "sends the user-information report, as the tool's download option does, but\n"
         "without a window: for a terminal or a timer. The installation is the folder\n"
         "of the executable (QX.ini, QXsecret.ini with FtpUser and FtpPassword,\n"
         "QXSYS.MDW, QXSYS.MDB). While it runs it holds the lock \"Maintenance\" of the\n"
         "system database for \"Download\": a maintenance does not start meanwhile,\n"
         "and it does not start while a maintenance runs.\n"
         "\n"
         "  --server public|in-house  the server of QX.ini (公開FTPサーバー or\n"
         "                            社内FTPサーバー); default: in-house in an in-house\n"
         "                            installation (社内), public otherwise\n"
         "  --folder DIR              the download folder (it must exist); default: the\n"
         "                            setting Mainte.Dir (the folder Mainte of the suite\n"
         "                            folder until a download that found new files sets\n"
         "                            it to its folder)\n"
         "\n"
         "On a terminal a progress line shows the files, the bytes and the rate;\n"
         "otherwise one line is written per file. Apply the files with\n"
         "qxd -5 DIR (or the maintenance timer on that folder).\n"
         "\n"
         "Exit status:\n"
         "  0  done: the new files are in the folder\n"
         "  1  failed: a connection, login, listing, size or fetch error, the\n"
         "     installation could not be started, or interrupted by a signal\n"
         "  2  wrong arguments\n"
         "  3  locked: a maintenance (or another download) holds the lock\n"
         "  4  up to date: the server has nothing newer\n";
}

int RunDownloadCommand(const std::string& appDir, const DownloadOptions& options, DownloadConsole& console,
                       const std::function<bool()>& interrupted) {
  ConsoleDialogs dialogs(console);
  // Declared after dialogs and therefore destroyed before it, so the override does not outlive the
  // object it refers to. It is in place before the configuration is read, so boxes from start-up
  // become console lines too.
  PortOverride<Dialogs> dialogsGuard(DialogsPort(), dialogs);
  Run().AppDir = appDir;
  ReadConfiguration();
  SetUpLogs();
  RunLog(-1, "");
  RunLog(0, std::string(kLogTag) + "起動");
  LogConfigurationProblems();

  // Failure is the starting value, so the two start-up branches below only need to print their
  // reason.
  int code = download_exit::kFailed;
  std::string msg;
  if (!LoadSecrets(appDir, msg)) {
    console.Warn("qxd-download: " + msg);
  } else if (StartDatabaseSession(msg) != 0) {
    console.Warn("qxd-download: the system database of " + appDir + " could not be opened: " + msg);
  } else {
    ReadRunLogSetting();
    RunLog(-1, "");
    // Exceptions stop here so that the closing steps still run. By then Download has released any
    // lock it took. RuntimeError has its own clause because its number belongs in the message.
    try {
      code = Download(options, console, interrupted);
    } catch (const RuntimeError& e) {
      console.Warn("qxd-download: " + std::to_string(e.Number()) + " " + e.Description());
      code = download_exit::kFailed;
    } catch (const std::exception& e) {
      console.Warn(std::string("qxd-download: ") + e.what());
      code = download_exit::kFailed;
    }
  }
  const std::string end = std::string("qxd-download: ") + std::to_string(code) + " " + DownloadExitMeaning(code);
  // Codes 0 and 4 end on the output stream, the others on the error stream.
  if (code == download_exit::kDone || code == download_exit::kUpToDate)
    console.Say(end);
  else
    console.Warn(end);
  RunLog(0, std::string(kLogTag) + "終了 " + std::to_string(code) + " " + DownloadExitMeaning(code));
  // The session is dropped only now because releasing the lock inside Download still needed it.
  ResetDbSession();
  TraceLogClose();
  return code;
}

}  // namespace qxd
