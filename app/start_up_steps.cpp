/*
 * Takes the configuration into the run state, lays out the log folders and names unusable settings
 * in the run log, which SetUpLogs has to prepare first.
 */
#include "app/start_up_steps.h"

#include <string>

#include "log/messages.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/text_file.h"
#include "log/trace_log.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/text.h"
#include "settings/config_files.h"
#include "settings/registry.h"
#include "sys/files.h"

namespace qxd {
namespace {

constexpr const char* kMaintenanceFolder = "Norvale/メンテナンス";

}  // namespace

void ReadConfiguration() {
  const ConfigValues values = ReadConfigFiles(Run().AppDir);
  ApplyConfig(values);
}

void LogConfigurationProblems() {
  const ConfigValues& values = TheConfig();
  for (const std::string& key : values.rejected) RunLog(0, "[Main]設定値を使用できません：" + key);
  for (const std::string& file : values.unreadable) RunLog(0, "[Main]設定ファイルを読めません：" + file);
}

void SetUpLogs() {
  RunState& run = Run();
  // With a prefix of "5" the logs go to QX5/QXD under this base and StateDir is QX5 itself, so
  // creating the log folder creates the state folder as well.
  const std::string base = PathIn(SpecialFolderPath(35), kMaintenanceFolder);
  run.LogDir = PathIn(PathIn(base, "QX" + run.RegistryPrefix), "QXD");
  CreateFullPathFolder(run.LogDir);
  TraceLogOpen();
  run.WeekdayNo = std::to_string(Weekday(TheClock().Now()));
  // A starting value for the lines logged before ReadRunLogSetting puts the stored setting here.
  run.RunLogPerWeekday = 1;
  run.StateDir = PathIn(base, "QX" + run.RegistryPrefix);
}

bool ReadRunLogSetting() {
  ErrorTriple e(false);
  Registry(nullptr, "Mainte", "70", kRegistryRead, e);
  Run().RunLogPerWeekday = ValInt(Aw(70));
  return e.Ok();
}

}  // namespace qxd
