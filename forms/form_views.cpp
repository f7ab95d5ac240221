#include "forms/form_views.h"

#include <vector>

#include "engine/views.h"
#include "forms/fmodu_show.h"
#include "forms/m000f.h"
#include "forms/m001f.h"
#include "forms/m002f.h"
#include "log/messages.h"

namespace qxd {

namespace {

class StartFormOfProcess : public StartFormView {
 public:
  bool Loaded() const override { return LoadedM000F() != nullptr; }
  int SourceChoice() override {
    M000F& form = TheM000F();
    std::vector<ArrayControl> options;
    for (OptionButton* option : form.Option0.Elements()) options.push_back({option->Index(), option->Value()});
    return SelectedIndex(options);
  }
  short ServerChoice() const override {
    const M000F* form = LoadedM000F();
    return form ? form->Lab2 : 0;
  }
  void UnloadKeepingLock() override {
    if (M000F* form = LoadedM000F()) {
      form->blnUnlock = true;
      form->Unload();
    }
  }
};

class SelectionForm : public SelectionView {
 public:
  KindChoice ChooseKinds(const KindChoiceRequest& request) override {
    M002F form;
    form.Fill(request);
    if (request.preparingView)
      form.ShowPreparingView();
    else
      form.ReadyStoppedAnimation();
    form.EmulateModal();
    if (form.Loaded()) form.Unload();
    return {form.Cancel, form.gintCD, form.gstrBak};
  }
  void CloseSelection() override {
    for (Form* f : std::vector<Form*>(LoadedForms()))
      if (dynamic_cast<M002F*>(f)) f->Unload();
  }
};

class CompletionDialog : public CompletionView {
 public:
  short ShowCompletion(const std::string& message, const std::string& buttons, const std::string& title) override {
    FModuRequest r;
    r.message = message;
    r.buttons = buttons;
    r.title = title;
    return FModuShow(r.message, r.buttons, r.buttonMode, r.texts, r.textMode, r.options, r.optionMode, r.checks,
                     r.checkMode, r.title, r.itemHeight, r.rowGap, r.columnGap);
  }
};

class TransferWindow : public DownloadView {
 public:
  DownloadOutcome Download(short server) override {
    M001F form;
    form.Lab2 = server;
    form.EmulateModal(LoadedM000F());
    return {form.Cancel, form.Lis};
  }
};

}  // namespace

void UseFormViews() {
  static StartFormOfProcess startForm;
  static SelectionForm selection;
  static CompletionDialog completion;
  static TransferWindow download;
  UseViews({&startForm, &selection, &completion, &download});
}

}  // namespace qxd
