// The maintenance data handler run as the run driver calls it, with the
// selection form answered by the test.
#pragma once

#include <functional>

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

  // The selection's answer: the request the handler made, the choice to fill.
  using OnForm = std::function<void(const KindChoiceRequest&, KindChoice&)>;

  // Runs the handler on the data folder (without its final "/"); onForm
  // answers the selection form when it is shown (it is cancelled else).
  void Run(short sourceKind = 0, OnForm onForm = {}) {
    StartSession();
    views.selection.shown.clear();
    views.selection.answer = [onForm](const KindChoiceRequest& request) {
      KindChoice choice;
      if (onForm) onForm(request, choice);
      return choice;
    };
    path = cd;
    result = 99;
    ren = "?";
    M000Han(path, sourceKind, result, ren);
    formShown = !views.selection.shown.empty();
  }
  // The selection word as an accepted OK leaves it.
  static OnForm Choose(short word, short cds = 1, std::string backup = "") {
    return [=](const KindChoiceRequest&, KindChoice& choice) { choice = {word, cds, backup}; };
  }
  std::vector<std::string> Texts() const { return dialogs.Texts(); }

  std::string path, ren;
  short result = 0;
  bool formShown = false;
};

}  // namespace qxd::test
