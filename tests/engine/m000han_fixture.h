// The maintenance data handler run as the run driver calls it, with the
// selection form answered by the test.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>

#include "engine/m000han.h"
#include "sys/lzh.h"
#include "tests/engine/engine_fixture.h"

namespace qxd::test {

class M000HanTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetUnlhaLibrary();
    MakeStandardDb(22, {{"T2008", "2008"}});
  }
  void TearDown() override {
    ResetUnlhaLibrary();
    EngineTest::TearDown();
  }

  // Runs the handler on the data folder (without its final "/"); onForm acts
  // on the selection form once it is shown (it is closed with Cancel else).
  void Run(short sourceKind = 0, std::function<void(M002F&)> onForm = {}) {
    StartSession();
    formShown = false;
    // A timer of the test's own, so that a form that never came leaves no
    // pending call behind for the next test.
    formTimer = std::make_unique<QTimer>();
    formTimer->setSingleShot(true);
    QObject::connect(formTimer.get(), &QTimer::timeout, [this, onForm] {
      M002F* f = SelectionForm();
      if (!f) return;
      formShown = true;
      if (onForm) onForm(*f);
      if (f->Loaded()) f->Unload();
    });
    formTimer->start(0);
    path = cd;
    result = 99;
    ren = "?";
    M000Han(path, sourceKind, result, ren);
  }
  // Chooses the selection word on the form as an accepted OK leaves it.
  static std::function<void(M002F&)> Choose(short word, short cds = 1, std::string backup = "") {
    return [=](M002F& f) {
      f.Cancel = word;
      f.gintCD = cds;
      f.gstrBak = backup;
      f.Unload();
    };
  }
  std::vector<std::string> Texts() const { return dialogs.Texts(); }

  std::unique_ptr<QTimer> formTimer;
  std::string path, ren;
  short result = 0;
  bool formShown = false;
};

}  // namespace qxd::test
