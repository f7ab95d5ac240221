// The engine's views without forms, put in place for the life of the object:
// a start form with the source option a test chooses, a selection answered by
// the test, a completion dialog that hands back the button a test presses and
// a transfer window with a set outcome. Each records what the engine asked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/views.h"

namespace qxd::test {

class FakeStartForm : public StartFormView {
 public:
  bool loaded = false;
  int option = 0;
  short server = 0;
  int unloads = 0;

  bool Loaded() const override { return loaded; }
  int SourceChoice() override {
    loaded = true;
    return option;
  }
  short ServerChoice() const override { return loaded ? server : 0; }
  void UnloadKeepingLock() override {
    if (!loaded) return;
    loaded = false;
    ++unloads;
  }
};

class FakeSelection : public SelectionView {
 public:
  // The answer to a request; cancelled while unset.
  std::function<KindChoice(const KindChoiceRequest&)> answer;
  std::vector<KindChoiceRequest> shown;
  int closes = 0;

  KindChoice ChooseKinds(const KindChoiceRequest& request) override {
    shown.push_back(request);
    return answer ? answer(request) : KindChoice{};
  }
  void CloseSelection() override { ++closes; }
};

// What the completion dialog showed: its caption, the lines of its message
// and its buttons' captions (split at CR as the generic dialog splits them).
struct SeenDialog {
  bool shown = false;
  std::string caption;
  std::vector<std::string> lines;
  std::vector<std::string> buttons;
  bool lockHeld = false;  // "Maintenance" held while the dialog was up
};

class FakeCompletion : public CompletionView {
 public:
  // The button pressed on the next dialog (-1 closes the window); closed while unset.
  std::function<short(const SeenDialog&)> act;
  std::function<bool()> lockHeld = [] { return false; };
  SeenDialog seen;

  short ShowCompletion(const std::string& message, const std::string& buttons, const std::string& title) override {
    seen.shown = true;
    seen.caption = title;
    seen.lines = Items(message);
    seen.buttons.clear();
    for (std::string b : Items(buttons)) seen.buttons.push_back(b.rfind('-', 0) == 0 ? b.substr(1) : b);
    seen.lockHeld = lockHeld();
    // The act answers one dialog.
    const auto pressed = std::move(act);
    act = nullptr;
    return pressed ? pressed(seen) : -1;
  }

 private:
  static std::vector<std::string> Items(const std::string& list) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t cr; (cr = list.find('\r', from)) != std::string::npos; from = cr + 1)
      out.push_back(list.substr(from, cr - from));
    out.push_back(list.substr(from));
    return out;
  }
};

class FakeDownload : public DownloadView {
 public:
  DownloadOutcome outcome;
  std::vector<short> servers;  // the server choice of each download

  DownloadOutcome Download(short server) override {
    servers.push_back(server);
    return outcome;
  }
};

struct FakeViews {
  FakeViews() { UseViews({&startForm, &selection, &completion, &download}); }
  ~FakeViews() { UseViews({}); }
  FakeViews(const FakeViews&) = delete;
  FakeViews& operator=(const FakeViews&) = delete;

  FakeStartForm startForm;
  FakeSelection selection;
  FakeCompletion completion;
  FakeDownload download;
};

}  // namespace qxd::test
