#include "engine/views.h"

namespace qxd {

namespace {

class NoStartForm : public StartFormView {
 public:
  bool Loaded() const override { return false; }
  int SourceChoice() override { return -1; }
  short ServerChoice() const override { return 0; }
  void UnloadKeepingLock() override {}
};

class NoSelection : public SelectionView {
 public:
  KindChoice ChooseKinds(const KindChoiceRequest&) override { return {}; }
  void CloseSelection() override {}
};

class NoCompletion : public CompletionView {
 public:
  short ShowCompletion(const std::string&, const std::string&, const std::string&) override { return -1; }
};

class NoDownload : public DownloadView {
 public:
  DownloadOutcome Download(short) override { return {}; }
};

EngineViews& Wired() {
  static EngineViews views;
  return views;
}

template <typename View, typename None>
View& OrNone(View* view) {
  static None none;
  return view ? *view : none;
}

}  // namespace

void UseViews(const EngineViews& views) { Wired() = views; }

StartFormView& StartForm() { return OrNone<StartFormView, NoStartForm>(Wired().startForm); }
SelectionView& Selection() { return OrNone<SelectionView, NoSelection>(Wired().selection); }
CompletionView& Completion() { return OrNone<CompletionView, NoCompletion>(Wired().completion); }
DownloadView& Download() { return OrNone<DownloadView, NoDownload>(Wired().download); }

}  // namespace qxd
