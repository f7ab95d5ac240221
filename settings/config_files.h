// The configuration files beside the executable: QX.ini, shared with the
// suite's other programs, and QXsys.ini. Both are key=value lines in CP932.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qxd {

// Keys of QX.ini that the suite writes for its own programs and this tool reads.
namespace config_key {
inline constexpr const char* kRegistry = "レジストリ";
inline constexpr const char* kDownload = "ダウンロード";
inline constexpr const char* kManifest = "マニフェスト";
inline constexpr const char* kStart = "スタート";
inline constexpr const char* kEdition = "エディション";           // EditionNo, 0-19
inline constexpr const char* kCustomer = "顧客番号";              // CustomerNo, 0-999999
inline constexpr const char* kInHouse = "社内";                   // InHouseMode: 0 no, any other number yes
inline constexpr const char* kSupportServer = "サポートサーバー";   // support web server address
inline constexpr const char* kFtpInHouse = "社内FTPサーバー";      // FtpServerInHouse
inline constexpr const char* kFtpPublic = "公開FTPサーバー";       // FtpServerPublic
// Only in QXsys.ini, accepted and ignored.
inline constexpr const char* kKubun = "区分";
inline constexpr const char* kTokushu = "特殊";
inline constexpr const char* kMaintenance = "メンテナンス";
}  // namespace config_key

// What the two files say. A value stays unset when no file gives it (or a
// file gives it in a form the tool cannot use, see rejected).
struct ConfigValues {
  std::string RegistryPrefix;  // "" unless a file sets it
  std::optional<long> Download, Manifest, Start;
  std::optional<int> EditionNo;
  std::optional<long> CustomerNo;
  std::optional<bool> InHouseMode;
  std::string SupportServer;
  std::string FtpServerInHouse;
  std::string FtpServerPublic;
  // Keys whose value was not usable (not a whole number, out of range); the
  // earlier value of the key stands. Unknown keys are not listed here: they
  // are reported while the file is read.
  std::vector<std::string> rejected;
  // Files that exist but could not be read (the file is skipped).
  std::vector<std::string> unreadable;
};

// Reads QX.ini (when FileExists finds it) and then QXsys.ini (when
// FileMatchExists finds it) from appDir; each unknown key is reported with
// the unexpected-case report of its file and reading goes on.
ConfigValues ReadConfigFiles(const std::string& appDir);

// Reads the entries of one file's text (CP932 bytes) into values. system
// selects the keys and the report of QXsys.ini.
void ReadConfigText(const std::string& bytes, bool system, ConfigValues& values);

// Puts the values into the run state: RegistryPrefix, SettingsAppName (the
// prefix followed by "QX"), and EditionNo, CustomerNo and InHouseMode where
// the files give them (the defaults 0, 0 and false stay otherwise). The
// values are also kept for TheConfig().
void ApplyConfig(const ConfigValues& values);

// The values last applied.
const ConfigValues& TheConfig();

}  // namespace qxd
