/*
 * Runs the maintenance-data detection on a folder against an installation and prints, while it
 * works, what was compared and decided. ExplainFolder loads the installation's settings and
 * passwords into process-wide state and opens the workspace, then calls DetectKinds. During that
 * call Printer receives the observer's events and TellingDialogs receives the message boxes, both
 * writing to the same stream, so lines appear in the order things happen. PrintSummary then reads
 * the finished HanCall. The observer and the secrets are global, so they are reset after the
 * detection.
 */
#include "suite/qxstatus/explain.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "db/session.h"
#include "engine/detect_kinds.h"
#include "engine/detection_observer.h"
#include "engine/engine_state.h"
#include "engine/list_compare.h"
#include "engine/maintenance_kind.h"
#include "log/run_state.h"
#include "log/text_file.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/quiet_dialogs.h"
#include "settings/config_files.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"
#include "suite/qxstatus/report.h"

namespace qxd::status {
namespace {

// Zero stands for a missing date and is not formatted.
std::string Date(VbDate d) { return d == 0 ? "none" : FormatGeneral(d); }

// Boxes the detection would show become lines of the explanation.
class TellingDialogs : public QuietDialogs {
 public:
  explicit TellingDialogs(std::ostream& out) : out_(out) {}
  // Each line-break character becomes one blank, so a box stays on one output line and CR LF
  // leaves two blanks. Answering OK at once lets the detection go on without a user.
  int MessageBox(const MessageBoxSpec& box) override {
    std::string text = box.text;
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    out_ << "  message: " << text << "\n";
    return answer::kOK;
  }

 private:
  std::ostream& out_;
};

class Printer : public DetectionObserver {
 public:
  explicit Printer(std::ostream& out) : out_(out) {}
  void Kind(const std::string& name) override {
    out_ << name << ":\n";
    inKind_ = true;
  }
  void Compared(const CompareNote& n) override {
    out_ << "  " << n.folder << n.name << ": list " << Date(n.listDate) << ", " << n.listedSize << " bytes";
    // These test whether a value is present, not whether it is zero: a file of 0 bytes still gets
    // its size printed.
    if (n.actualSize) out_ << ", in the folder " << *n.actualSize << " bytes";
    if (n.installedDate) out_ << ", installed " << Date(*n.installedDate);
    out_ << ": " << n.verdict << "\n";
  }
  void Marker(bool read, long level, long year) override {
    if (read)
      out_ << "  level marker of the archive: level " << level << ", year " << year << "\n";
    else
      out_ << "  no level marker in the archive: level " << level << ", year " << year << " taken\n";
  }
  // A failed check wins over needed: with both true the line says only "could not be checked", and
  // with needed false it adds that the level stays unknown.
  void LevelCheck(const std::string& db, bool needed, bool failed) override {
    out_ << "  installed standard database " << (db.empty() ? "(none named in S000)" : db) << ": ";
    if (failed)
      out_ << "could not be checked" << (needed ? "" : ", the level stays unknown") << "\n";
    else
      out_ << (needed ? "the revision is needed" : "already at this level") << "\n";
  }
  void WouldRecord(const std::string& folder, const std::string& pattern) override {
    out_ << "  the run records the list entries of " << folder << pattern << " as installed (not done here)\n";
  }
  // Notes before the first Kind call stand alone with "note: "; later ones are indented under the
  // latest kind, as inKind_ is not set back.
  void Note(const std::string& text) override { out_ << (inKind_ ? "  " : "note: ") << text << "\n"; }

 private:
  std::ostream& out_;
  bool inKind_ = false;
};

// Call it only after DetectKinds has returned: besides call it reads the size mismatches, which
// are kept outside it.
void PrintSummary(const HanCall& call, std::ostream& out) {
  out << "result:\n";
  // The kinds with a folder, by the captions of the selection form.
  const KindSet found = KindSet::FromWord(call.modi);
  for (const KindRow& k : kKindTable) {
    if (k.folder < 0) continue;
    out << "  " << k.caption << ": ";
    if (found.Has(k.kind)) {
      const std::string where = FolderOf(call.kindFolder, k.kind);
      out << "found in " << (where.empty() ? std::string("the data folder itself") : where) << "\n";
    } else {
      out << "not found\n";
    }
  }
  for (const SizeMismatch& m : ListSizeMismatches())
    out << "  size mismatch: " << m.file << " listed " << m.listed << " bytes, " << m.actual << " bytes in the folder\n";
  if (call.levelUnknown) out << "  the installed standard level could not be checked: the run decides nothing\n";
  if (call.stdRecorded) out << "  the standard revision is recorded as installed already: the run completes (result 7)\n";
  out << "detection word: " << call.modi << "\n";
}

}  // namespace

// Returns kNoInstallation without QXSYS.MDB, 1 when the setup or the detection fails, otherwise 0.
// The early returns leave result untouched; a failed detection still fills it, with the last field
// false.
int ExplainFolder(const std::string& appDir, const std::string& folder, std::ostream& out, std::ostream& err,
                  Explanation* result) {
  std::error_code ec;
  if (!std::filesystem::exists(ResolvePath(PathIn(appDir, "QXSYS.MDB")), ec)) {
    err << "qxstatus: " << appDir << " is no installation (no tool's folder with QXSYS.MDB)\n";
    return kNoInstallation;
  }
  TellingDialogs dialogs(out);
  // Declared after dialogs, so it is destroyed before the object it refers to.
  PortOverride<Dialogs> guard(DialogsPort(), dialogs);
  RunState& run = Run();
  run.AppDir = appDir;
  ApplyConfig(ReadConfigFiles(appDir));
  std::string msg;
  if (!LoadSecrets(appDir, msg)) {
    err << "qxstatus: " << msg << "\n";
    return 1;
  }
  if (StartWorkspace(msg) != 0) {
    err << "qxstatus: the workgroup file cannot be opened: " << msg << "\n";
    return 1;
  }
  run.SystemDbPath = SystemDatabaseFilePath();

  std::string scratch = (std::filesystem::temp_directory_path(ec) / "qxstatus-explain.XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the string's own buffer. On failure the empty name goes to
  // DetectKinds and also skips the removal below.
  if (!::mkdtemp(scratch.data())) scratch.clear();
  out << "data folder: " << folder << "\n";
  out << "installation: " << appDir << " (edition " << run.EditionNo << ", customer " << run.CustomerNo << ")\n";

  Printer printer(out);
  DetectionWatch() = &printer;
  HanCall call;
  std::string path = folder;
  int status = 0;
  ForgetListRows();
  try {
    DetectKinds(call, path, scratch);
    PrintSummary(call, out);
  } catch (const DetectionFailed&) {
    // The text comes from call, not from the exception, so call is declared outside the try block.
    out << "the detection failed: " << call.errorMessage << "\n";
    status = 1;
  } catch (const RuntimeError& e) {
    out << "the detection failed: error " << e.Number() << " " << e.Description() << "\n";
    status = 1;
  }
  // The handlers above fall through to here, because printer is a local and the global pointer
  // must not outlive it.
  DetectionWatch() = nullptr;
  ResetDbSession();
  TheSecrets() = Secrets();
  if (!scratch.empty()) std::filesystem::remove_all(scratch, ec);
  if (result) *result = {call.modi, call.kindFolder, status == 0};
  return status;
}

}  // namespace qxd::status
