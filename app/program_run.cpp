/*
 * Start-up and the form loop share one try block, so an error from either leads to a box and the
 * stopped code.
 */
#include "app/program_run.h"

#include <exception>

#include "app/process_lifetime.h"
#include "app/start_up_end.h"
#include "db/program_end.h"
#include "log/messages.h"
#include "platform/error.h"

namespace qxd {

void RunQxdProgram(const ProgramStart& start) {
  try {
    Main(start);
    RunWhileFormsLoaded();
  } catch (const ProgramEnded&) {
    // Passed on untouched, before the handlers below could show an ending as an error.
    throw;
  } catch (const RuntimeError& e) {
    ShowErrorBox("予期しないｴﾗｰが発生しました。" + std::to_string(e.Number()) + " " + e.Description());
    EndStartUp(exit_code::kStopped);
  } catch (const std::exception& e) {
    ShowErrorBox(std::string("予期しないｴﾗｰが発生しました。") + e.what());
    EndStartUp(exit_code::kStopped);
  }
  EndProgram(exit_code::kDone);
}

}  // namespace qxd
