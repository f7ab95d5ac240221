/*
 * Starts programs and opens documents and web addresses. Open hands addresses straight to
 * xdg-open; for other targets Locate finds the path on disk and sorts it by kind, and the outcome
 * comes back as a shell result. Start takes the same route through Locate but accepts only
 * programs, returns the process id and reports failure by throwing. Each successful start on
 * either route stores its process id in last_.
 */
#include "platform/shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/spawn.h"
#include "platform/text.h"

namespace qxd {
namespace {

// Names the suite gives its programs; such a file that may not be run is
// refused rather than handed to a document viewer.
bool HasProgramExtension(const std::string& path) {
  const std::string name = LCase(NameOf(path));
  for (const char* ext : {".exe", ".com", ".bat", ".cmd"}) {
    const std::string e = ext;
    // The strict comparison leaves out a file called just ".exe", which has no name before the
    // extension.
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

long ResultOfErrno(long e) {
  switch (e) {
    case ENOENT:
      return shell_result::kFileNotFound;
    case ENOTDIR:
      return shell_result::kPathNotFound;
    case ENOEXEC:
    case ELIBBAD:
      return shell_result::kBadFormat;
    case ENOMEM:
    case EAGAIN:
      return shell_result::kOutOfMemory;
    default:
      return shell_result::kAccessDenied;
  }
}

// xdg-open from PATH, "" when there is none.
std::string FindXdgOpen() {
  const char* path = std::getenv("PATH");
  // The default folders serve only when PATH is unset; a PATH that is set but empty finds nothing.
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/xdg-open";
      struct stat st;
      // Folders usually carry the execute bit too, so access alone would accept a folder called
      // xdg-open.
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return "";
}

enum class Kind { Program, Document, NotProgram };

struct Target {
  long failure = 0;  // a shell result below 32, or 0
  std::string path;  // as found on disk
  Kind kind = Kind::Document;
};

Target Locate(const std::string& file) {
  Target t;
  if (file.empty()) {
    t.failure = shell_result::kFileNotFound;
    return t;
  }
  const Lookup found = ResolvePath(file, t.path);
  if (found == Lookup::Failed) {
    t.failure = shell_result::kAccessDenied;
    return t;
  }
  if (found == Lookup::Missing) {
    std::string folder;
    const std::string parent = ParentOf(SlashPath(file));
    struct stat st;
    // Tells a missing file from a missing folder: for "/a/b/c.txt" the result is file not found
    // when /a/b is a folder, otherwise path not found. An empty parent means the current folder,
    // which is taken to exist.
    const bool folderThere =
        parent.empty() || (ResolvePath(parent, folder) == Lookup::Found && stat(folder.c_str(), &st) == 0 &&
                           S_ISDIR(st.st_mode));
    t.failure = folderThere ? shell_result::kFileNotFound : shell_result::kPathNotFound;
    return t;
  }
  struct stat st;
  // ResolvePath accepts a link without following it, so a link to nothing fails only here, with
  // ENOENT, and becomes file not found.
  if (stat(t.path.c_str(), &st) != 0) {
    t.failure = ResultOfErrno(errno);
    return t;
  }
  // Only regular files can be programs; a folder falls through to Document and is opened by
  // xdg-open.
  if (S_ISREG(st.st_mode) && access(t.path.c_str(), X_OK) == 0)
    t.kind = Kind::Program;
  else if (S_ISREG(st.st_mode) && HasProgramExtension(t.path))
    t.kind = Kind::NotProgram;
  else
    t.kind = Kind::Document;
  return t;
}

class SystemShellImpl : public Shell {
 public:
  long Open(const std::string& file, const std::string& parameters, int) override {
    // Must come before Locate, which would look for the address as a file and report it missing.
    if (IsWebAddress(file)) return OpenDocument(file);
    const Target t = Locate(file);
    if (t.failure) return t.failure;
    switch (t.kind) {
      case Kind::Program: {
        const long pid = Spawn(t.path, parameters);
        // A value that is not positive is read as a negated errno, hence the sign change.
        return pid > 0 ? shell_result::kSuccess : ResultOfErrno(-pid);
      }
      case Kind::NotProgram:
        return shell_result::kAccessDenied;
      case Kind::Document:
        break;
    }
    return OpenDocument(t.path);
  }

  long Start(const std::string& file, const std::string& parameters, int) override {
    const Target t = Locate(file);
    if (t.failure == shell_result::kFileNotFound || t.failure == shell_result::kPathNotFound)
      throw RuntimeError(err::kFileNotFound);
    // Documents and files that may not be run end here too, since Start never falls back to
    // xdg-open.
    if (t.failure || t.kind != Kind::Program) throw RuntimeError(err::kInvalidCall);
    const long pid = Spawn(t.path, parameters);
    if (pid > 0) return pid;
    throw RuntimeError(-pid == ENOENT ? err::kFileNotFound : err::kInvalidCall);
  }

  long LastStartedPid() const override { return last_.load(); }

 private:
  long Spawn(const std::string& path, const std::string& parameters) {
    std::vector<std::string> args{path};
    if (!parameters.empty()) args.push_back(parameters);
    const long pid = SpawnDetached(path, args);
    // A failed start leaves the previous id in place.
    if (pid > 0) last_ = pid;
    return pid;
  }

  long OpenDocument(const std::string& target) {
    const std::string opener = FindXdgOpen();
    if (opener.empty()) return shell_result::kNoAssociation;
    const long pid = SpawnDetached(opener, {opener, target});
    // Whatever stopped the opener, the caller sees no association. On success the id kept is that
    // of xdg-open, not of the viewer it launches.
    if (pid <= 0) return shell_result::kNoAssociation;
    last_ = pid;
    return shell_result::kSuccess;
  }

  // Atomic, so the id can be read on one thread while another starts a program.
  std::atomic<long> last_{0};
};

}  // namespace

bool IsWebAddress(const std::string& text) {
  // Tested apart because a mail address has no "//" after its colon.
  if (LCase(Left(text, 7)) == "mailto:") return true;
  // A scheme of two or more characters and "://"; "C:" alone is a drive.
  std::size_t i = 0;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.empty() || !alpha(text[0])) return false;
  while (i < text.size() && (alpha(text[i]) || digit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
    ++i;
  return i >= 2 && text.compare(i, 3, "://") == 0;
}

Shell& SystemShell() {
  static SystemShellImpl shell;
  return shell;
}

Port<Shell>& ShellPort() {
  static Port<Shell> port(SystemShell());
  return port;
}

}  // namespace qxd
