#include "suite/qxstatus/locations.h"

#include "log/text_file.h"
#include "platform/dialogs.h"
#include "platform/special_folders.h"
#include "settings/config_files.h"

namespace qxd::status {
namespace {

// The unknown-key reports of the configuration reader would need an answer;
// nobody gives one here.
class QuietDialogs : public Dialogs {
 public:
  int MessageBox(const MessageBoxSpec&) override { return answer::kOK; }
  void Beep() override {}
  std::string ChooseFolder(const std::string&, const std::string&) override { return ""; }
  void SetMousePointer(int) override {}
};

// The shell's special folder 35, the common application data folder.
constexpr int kCommonAppData = 35;

}  // namespace

Locations LocationsOf(const std::string& appDir) {
  QuietDialogs quiet;
  PortOverride<Dialogs> guard(DialogsPort(), quiet);
  const ConfigValues values = ReadConfigFiles(appDir);
  Locations l;
  l.appDir = appDir;
  l.prefix = values.RegistryPrefix;
  l.appName = l.prefix + "QX";
  for (const std::string& file : values.unreadable) l.problems.push_back(file + " could not be read");
  const std::string common = SpecialFolderLocation(kCommonAppData).value_or("");
  l.stateDir = PathIn(common, "Norvale/メンテナンス/QX" + l.prefix);
  l.logDir = PathIn(l.stateDir, "QXD");
  return l;
}

}  // namespace qxd::status
