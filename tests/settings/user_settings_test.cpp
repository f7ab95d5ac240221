#include "settings/user_settings.h"

#include <filesystem>
#include <map>
#include <string>

#include "platform/error.h"
#include "settings/hive.h"
#include "settings/hive_locations.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/scoped_env.h"

namespace qxd::test {
namespace {

class UserSettingsTest : public SettingsTest {};

TEST_F(UserSettingsTest, ReadingWithoutAHiveGivesTheDefaultAndCreatesNothing) {
  EXPECT_EQ(GetSetting("QX", "mainte", "mainte.schedule", "none"), "none");
  DeleteSetting("QX", "Mainte.Shosai");
  DeleteSetting("QX", "Mainte.Shosai", "Renzoku");
  EXPECT_FALSE(std::filesystem::exists(userHive));
}

TEST_F(UserSettingsTest, SectionsAndKeysCompareWithoutCaseUnderTheApplicationKey) {
  SaveSetting("QX", "Mainte", "Mainte.Dir", "/opt/tallyra/Mainte");
  SaveSetting("QX", "mainte", "mainte.schedule", "0;2024/01/02 03:04:05");
  EXPECT_EQ(GetSetting("qx", "MAINTE", "MAINTE.DIR", ""), "/opt/tallyra/Mainte");
  EXPECT_EQ(GetSetting("QX", "Mainte", "Mainte.Schedule", ""), "0;2024/01/02 03:04:05");
  EXPECT_EQ(GetSetting("ABCQX", "Mainte", "Mainte.Dir", "other app"), "other app");
  Hive h(userHive);
  // Both spellings of the section went into one key, so it holds two values.
  EXPECT_EQ(h.Values(QxKey("Mainte")).size(), 2u);
  EXPECT_EQ(h.Read("Software\\VB and VBA Program Settings\\QX\\Mainte", "Mainte.Dir")->text, "/opt/tallyra/Mainte");
}

TEST_F(UserSettingsTest, AllSettingsOfASectionComeByTheirLowerCaseNames) {
  EXPECT_TRUE(GetAllSettings("QX", "Mainte").empty());
  EXPECT_FALSE(std::filesystem::exists(userHive));
  SaveSetting("QX", "Mainte", "FontName", "ＭＳ 明朝");
  SaveSetting("QX", "mainte", "Mainte.Dir", "/data");
  SaveSetting("QX", "Mainte.Shosai", "Renzoku", "1");
  const std::map<std::string, std::string> all = GetAllSettings("qx", "MAINTE");
  EXPECT_EQ(all, (std::map<std::string, std::string>{{"fontname", "ＭＳ 明朝"}, {"mainte.dir", "/data"}}));
  EXPECT_TRUE(GetAllSettings(" ", "Mainte").empty());
  // The section goes on the connection the reads opened, then is gone for them too.
  DeleteSetting("QX", "Mainte");
  EXPECT_TRUE(GetAllSettings("QX", "Mainte").empty());
  EXPECT_EQ(GetSetting("QX", "Mainte.Shosai", "Renzoku"), "1");
}

TEST_F(UserSettingsTest, DeletingASectionLeavesTheOthers) {
  SaveSetting("QX", "Mainte", "Auto", "1");
  SaveSetting("QX", "Mainte.Shosai", "Renzoku", "3");
  SaveSetting("QX", "Mainte.Shosai", "Renzoku.Dir", "/data");
  DeleteSetting("QX", "mainte.shosai");
  EXPECT_EQ(GetSetting("QX", "Mainte.Shosai", "Renzoku", "gone"), "gone");
  EXPECT_EQ(GetSetting("QX", "Mainte", "Auto", ""), "1");
  DeleteSetting("QX", "Mainte.Shosai");  // missing section: no error
  DeleteSetting("QX", "Mainte", "AUTO");
  EXPECT_EQ(GetSetting("QX", "Mainte", "Auto", "gone"), "gone");
}

TEST_F(UserSettingsTest, EmptyNamesAndDamagedHivesAreRuntimeErrors) {
  EXPECT_THROW(SaveSetting("", "Mainte", "k", "v"), RuntimeError);
  EXPECT_THROW(DeleteSetting("QX", " "), RuntimeError);
  // Reading under an empty section is no error, unlike deleting a blank one: the default comes
  // back.
  EXPECT_EQ(GetSetting("QX", "", "k", "d"), "d");
  WriteFile(userHive, std::string(1024, '#'));
  try {
    GetSetting("QX", "Mainte", "k", "d");
    // Reached only when nothing was thrown. Returning "d" would make a damaged hive look like a
    // missing value.
    ADD_FAILURE() << "damaged hive read";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), err::kDeviceIo);
    EXPECT_NE(e.Description().find("壊れています"), std::string::npos);
  }
  EXPECT_THROW(SaveSetting("QX", "Mainte", "k", "v"), RuntimeError);
  EXPECT_THROW(DeleteSetting("QX", "Mainte"), RuntimeError);
}

TEST_F(UserSettingsTest, DefaultHiveLocations) {
  // A null value removes the variable for this scope; the path set by the fixture would otherwise
  // win over the default.
  ScopedEnv noUserHive{"QXD_USER_HIVE", nullptr};
  ScopedEnv noMachineHive{"QXD_MACHINE_HIVE", nullptr};
  ScopedEnv xdg{"XDG_CONFIG_HOME", "/xdg/config"};
  EXPECT_EQ(UserHivePath(), "/xdg/config/tallyra/user-hive.db");
  ScopedEnv relativeXdg{"XDG_CONFIG_HOME", "relative"};  // not absolute: ignored
  ScopedEnv home{"HOME", "/home/someone"};
  EXPECT_EQ(UserHivePath(), "/home/someone/.config/tallyra/user-hive.db");
  EXPECT_EQ(MachineHivePath(), "/etc/tallyra/machine-hive.db");
  // An explicit path takes precedence over the one under /etc.
  ScopedEnv givenMachineHive{"QXD_MACHINE_HIVE", "/m.db"};
  EXPECT_EQ(MachineHivePath(), "/m.db");
}

}  // namespace
}  // namespace qxd::test
