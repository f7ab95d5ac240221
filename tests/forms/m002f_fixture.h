// The selection form as the handler of the maintenance data leaves it before
// it is shown, with a detail-settings window that the fake shell makes
// appear on a start when a test asks for it.
#pragma once

#include <QCoreApplication>
#include <memory>

#include "engine/processing_choice.h"
#include "forms/m002f.h"
#include "tests/forms/forms_fixture.h"

namespace qxd::test {

class M002FTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    gintRetry = 0;
    shell.onOpen = [this](const RecordedOpen& o) { Started(o, windowOnStart); };
  }
  void TearDown() override {
    form.reset();
    gintRetry = 0;
    FormsTest::TearDown();
  }

  // Filled as the handler of the maintenance data fills it for the kinds in
  // modi: their boxes enabled and ticked, the CD count 1 and the folders
  // "/data/0/" .. "/data/5/" of the boxes.
  M002F& Make(int modi) {
    form = std::make_unique<M002F>();
    KindChoiceRequest request;
    request.found = KindSet::FromWord(modi);
    request.ticked = TickedAtFirst(request.found);
    for (const KindRow& row : kKindTable)
      request.folders[static_cast<std::size_t>(row.kind)] = "/data/" + std::to_string(row.checkBox) + "/";
    form->Fill(request);
    return *form;
  }

  void Ok() { form->VSEBtn_MouseUp(0, 1, 0, 10, 10); }

  // The parameters of every program start, in order.
  std::vector<std::string> Starts() const {
    std::vector<std::string> out;
    for (const RecordedOpen& o : shell.opens) out.push_back(o.parameters);
    return out;
  }

  // A started detail-settings program runs (as "qxs.exe" under the started
  // process id), with its window when withWindow.
  void Started(const RecordedOpen& o, bool withWindow) {
    if (o.pid <= 0) return;
    processes.Add("qxs.exe", QxsPath(), o.pid);
    if (withWindow) AddDetailWindow();
  }
  // The window of the program started last.
  WindowHandle AddDetailWindow(bool shown = true) {
    return windows.Add(kDetailSettingsTitle, shown, shell.LastStartedPid());
  }

  // The detail-settings program closes its window, leaving completion digit
  // (or nothing when digit is empty).
  void CloseDetailWindow(const std::string& digit) {
    windows.RemoveTitled(kDetailSettingsTitle);
    if (!digit.empty()) SaveSetting("QX", "Mainte", "Mainte.End", digit);
  }

  std::string QxsPath() const { return appDir + "/QxS.exe"; }

  std::unique_ptr<M002F> form;
  bool windowOnStart = false;
};

}  // namespace qxd::test
