#include "sys/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>

#include "jet/file_lock.h"
#include "log/exists.h"
#include "log/text_file.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/special_folders.h"
#include "platform/text.h"

namespace qxd {
namespace {

void Warn(const std::string& text, const std::string& title) {
  TheDialogs().MessageBox({text, title, MsgIcon::Exclamation, MsgButtons::OK, false});
}

// The run-time error that stands for a failed mkdir.
long ErrorOfErrno(int e) {
  switch (e) {
    case EEXIST: return err::kFileExists;
    case ENOENT:
    case ENOTDIR: return err::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return err::kPermissionDenied;
    case ENOSPC:
    case EDQUOT: return err::kDiskFull;
    case EIO: return err::kDeviceIo;
    default: return err::kPathFileAccess;
  }
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folders the tool makes (the log folders): the user and the group, nothing for others.
constexpr mode_t kMadeFolderMode = 0770;

// Creates every missing level of path, from the start; on failure the error
// number of the level that could not be made.
long CreateLevels(const std::string& path) {
  const std::string s = SlashPath(path);
  std::string level = !s.empty() && s[0] == '/' ? "/" : "";
  for (const std::string& p : PathComponents(s)) {
    level = PathIn(level, p);
    // An existing folder of another case is the level (as Windows would find it).
    std::string resolved;
    if (ResolvePath(level, resolved) == Lookup::Found) level = resolved;
    if (IsFolder(level)) continue;
    if (::mkdir(level.c_str(), kMadeFolderMode) != 0) {
      const int e = errno;
      if (e == EEXIST && IsFolder(level)) continue;  // made meanwhile by another process
      return ErrorOfErrno(e);
    }
    ::chmod(level.c_str(), kMadeFolderMode);  // whatever the umask says
  }
  return 0;
}

const char* PromptOf(int mode) {
  switch (mode) {
    case 0: return "送付されたCDまたはﾀﾞｳﾝﾛｰﾄﾞしたﾃﾞｰﾀの場所を指定してください。";
    case 1: return "ﾒﾝﾃﾅﾝｽﾌｧｲﾙを格納するﾌｫﾙﾀﾞを指定してください。";
    case 2: return "単価改訂ﾃﾞｰﾀのあるﾌｫﾙﾀﾞを指定してください。";
    case 3: return "ｼｽﾃﾑ更新中にとるﾊﾞｯｸｱｯﾌﾟの保存先ﾌｫﾙﾀﾞを指定してください。";
    default: return "ﾌｫﾙﾀﾞを指定してください。";
  }
}

}  // namespace

int GetSpecialFolder(int folder, std::string& path) {
  namespace status = special_folder_status;
  path.clear();
  try {
    const auto location = SpecialFolderLocation(folder);
    if (!location) return status::kUnknown;
    if (location->empty()) return status::kNoPath;
    path = *location;
    return status::kOk;
  } catch (...) {
    path.clear();
    return status::kError;
  }
}

std::string SpecialFolderPath(int folder) { return SpecialFolderLocation(folder).value_or(""); }

std::string FolderPathGet(int folder) {
  std::string text = "フォルダパス取得に失敗しました。";
  try {
    const auto location = SpecialFolderLocation(folder);
    if (location && !location->empty()) return *location;
  } catch (const RuntimeError& e) {
    text = e.Description();
  } catch (const std::exception& e) {
    text = e.what();
  }
  Warn(text, "SHGetFolderPath");
  return "";
}

bool CreateFullPathFolder(const std::string& path) {
  try {
    if (path.empty()) return false;
    if (FolderExists(path)) return true;
  } catch (const RuntimeError& e) {
    Warn(e.Description(), "CreateFullPathFolder");
    return false;
  } catch (const std::exception& e) {
    Warn(e.what(), "CreateFullPathFolder");
    return false;
  }
  const long error = CreateLevels(path);
  if (error == 0) return true;
  Warn(ErrorDescription(error), "SHCreateDirectoryEx");
  Warn("フォルダ作成に失敗しました。", "CreateFullPathFolder");
  return false;
}

bool LdbWait(const std::string& dbPath) {
  const std::size_t length = CharCount(dbPath);
  if (length <= 4) return true;  // no name left to carry a lock file
  const std::string lockFile = Left(dbPath, length - 4) + ".ldb";
  for (int waits = 0;; ++waits) {
    // A lock file whose holder is gone counts as absent (and is removed).
    if (!FileExists(lockFile) || !jet::LockFileLive(lockFile)) return true;
    if (waits == 60) return false;
    TheClock().Sleep(1000);
  }
}

bool FolderChoose(int mode, std::string& path) {
  try {
    // The browser starts at the folder given when it exists, else at the desktop.
    std::string start;
    if (!path.empty() && FolderExists(path))
      start = ResolvePath(path);
    else
      start = SpecialFolderLocation(0).value_or("");
    path = TheDialogs().ChooseFolder(PromptOf(mode), start);
  } catch (...) {
    path.clear();
  }
  return !path.empty();
}

}  // namespace qxd
