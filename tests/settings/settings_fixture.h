// A fixture with both hives in a fresh folder, a clean run state and cache,
// and scripted dialogs that record every box.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "log/run_state.h"
#include "settings/registry.h"
#include "settings/work_area.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    userHive = dir / "config/tallyra/user-hive.db";
    machineHive = dir / "etc/tallyra/machine-hive.db";
    setenv("QXD_USER_HIVE", userHive.c_str(), 1);
    setenv("QXD_MACHINE_HIVE", machineHive.c_str(), 1);
    ResetRunState();
    qxd::Run().AppDir = "/opt/tallyra/sys";
    ResetAw();
    WorkLeft = 0;
    WorkTop = 0;
    WorkWidth = 15360;
    WorkHeight = 11040;
  }
  void TearDown() override {
    unsetenv("QXD_USER_HIVE");
    unsetenv("QXD_MACHINE_HIVE");
    ResetRunState();
    ResetAw();
  }

  TempDir dir;
  ScriptedDialogs dialogs;
  std::string userHive;
  std::string machineHive;
};

// Settings key of the user hive for section of application "QX".
inline std::string QxKey(const std::string& section) {
  return "Software\\VB and VBA Program Settings\\QX\\" + section;
}

}  // namespace qxd::test
