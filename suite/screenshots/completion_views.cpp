// The completion messages of a maintenance in the generic dialog, with the
// texts, buttons and sizes the completion passes.
#include "forms/fmodu_show.h"
#include "log/run_state.h"
#include "suite/screenshots/views.h"

namespace qxd {
namespace {

// Builds the dialog from the request but does not show it; the command shows the form once the
// view's function has returned it.
std::unique_ptr<Form> Dialog(FModuRequest request) {
  auto form = std::make_unique<FModu>();
  FModuBuild(*form, request);
  return form;
}

// The times are fixed text, so the picture does not depend on when it is made. Each "\r" starts a
// new line of the message.
const std::string kOtherEditions = std::string("Tallyraのメンテナンスは正常に完了しました。") + "\r" + " 開始日時 " +
                                   "2026/12/18 9:05:03" + "\r" + " 終了日時 " + "2026/12/18 9:41:27";

// The initialiser is what registers the view, before main runs; the bool only gives it a place to
// stand. The lambda runs later, when the view is drawn, so it can rely on kOtherEditions being
// constructed.
const bool completion = RegisterScreenshotView(
    {"fmodu_completion", "Generic dialog: completion of a maintenance (ordinary editions), restart offered", [] {
       return Dialog({.message = kOtherEditions,
                      .buttons = "終了\r-Tallyraを起動",
                      .title = "メンテナンスの完了",
                      .itemHeight = 400,
                      .rowGap = 120,
                      .columnGap = 120});
     }});

const bool scheduled = RegisterScreenshotView(
    {"fmodu_completion_scheduled", "Generic dialog: completion of a scheduled maintenance, only 終了", [] {
       // Differs from the view above only in the buttons: the one string holds a single entry
       // here, without the "\r" and the second one.
       return Dialog({.message = kOtherEditions,
                      .buttons = "終了",
                      .title = "メンテナンスの完了",
                      .itemHeight = 400,
                      .rowGap = 120,
                      .columnGap = 120});
     }});

const bool zeph =
    RegisterScreenshotView({"fmodu_completion_zeph", "Generic dialog: completion in a ZEPH-launched edition (15)", [] {
                              // Set before the dialog is built, so that the form sees the edition.
                              // It needs no undoing, as the command resets the run state before
                              // each view.
                              Run().EditionNo = 15;
                              const std::string message = std::string(" メンテナンスが完了しました。") + "\r" + "\r" +
                                                          "　" + "ゼフィルⅡ メンテナンス" + "\r" + " 　[完了]　" +
                                                          "2026/12/18 09:41:27" + "\r";
                              return Dialog({.message = message,
                                             .buttons = "OK",
                                             .title = "メンテナンス完了",
                                             .itemHeight = 400,
                                             .rowGap = 120,
                                             .columnGap = 120});
                            }});

}  // namespace
}  // namespace qxd
