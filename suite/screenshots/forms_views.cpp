// The start form in each edition group and the processing selection form in
// its selection and preparing views.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engine/processing_choice.h"
#include "forms/m000f.h"
#include "forms/m002f.h"
#include "log/run_state.h"
#include "settings/geometry.h"
#include "suite/screenshots/views.h"

namespace qxd {
namespace {

// Start-up records the work area that the forms' geometry is fitted into.
void RecordWorkArea() {
  // Called for its recording alone; whatever it returns is dropped, so a small offscreen screen
  // does not stop a view.
  ScreenTooSmall();
}

// Builds and loads the form in one go, so a view has to set its Run() fields before calling this;
// a change made afterwards would come too late for Load. The work area is recorded before the form
// exists.
std::unique_ptr<Form> StartForm() {
  RecordWorkArea();
  auto form = std::make_unique<M000F>();
  form->Load();
  return form;
}

// An installation folder with the companion product's download tool.
std::string FolderWithCompanionTool() {
  // Static, so the folder outlives this call and is still there when the form is shown;
  // QTemporaryDir deletes it at program exit. Later calls get the same folder back.
  static QTemporaryDir folder;
  const QString tool = folder.filePath("ZEPH_ONLINE/ZEPH_ONLINE.exe");
  // QFile::open creates a file but no missing parent folder, so the folder has to be made first.
  QDir().mkpath(folder.filePath("ZEPH_ONLINE"));
  QFile file(tool);
  // Opening write-only is enough to create the file, empty; on a second call it is merely
  // truncated again. The QFile destructor closes it.
  file.open(QIODevice::WriteOnly);
  return folder.path().toStdString();
}

// The constant exists so that its initializer registers the view during static initialization. The
// lambda runs later, when the view is made, and relies on the fresh run state for edition 0.
const bool ordinary = RegisterScreenshotView(
    {"m000f_ordinary", "Start form, ordinary edition (0): two sources, 終了", [] { return StartForm(); }});

const bool vq = RegisterScreenshotView({"m000f_vq", "Start form, VQ-maintenance edition (3)", [] {
                                          Run().EditionNo = 3;
                                          return StartForm();
                                        }});

const bool uw = RegisterScreenshotView({"m000f_uw", "Start form, UW edition (6)", [] {
                                          Run().EditionNo = 6;
                                          return StartForm();
                                        }});

const bool zeph = RegisterScreenshotView(
    {"m000f_zeph", "Start form, ZEPH-launched edition (15) with the download tool: ﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽ chosen, キャンセル",
     [] {
       Run().EditionNo = 15;
       // Takes the place of the default AppDir, the command's own folder, for this view.
       Run().AppDir = FolderWithCompanionTool();
       return StartForm();
     }});

const bool zephStartMenu = RegisterScreenshotView(
    {"m000f_zeph_startmenuhide", "Start form, edition 18 started with StartMenuHide: CDﾒﾝﾃﾅﾝｽ chosen", [] {
       Run().EditionNo = 18;
       Run().ZEPH_VQKido = true;
       Run().AppDir = FolderWithCompanionTool();
       return StartForm();
     }});

const bool inHouse =
    RegisterScreenshotView({"m000f_inhouse", "Start form in in-house mode (in-house FTP server, pale yellow)", [] {
                              Run().InHouseMode = true;
                              return StartForm();
                            }});

// As the handler of the maintenance data leaves the form: the kinds found
// enabled and ticked, one CD.
std::unique_ptr<M002F> SelectionForm(KindSet found) {
  // The ticks are derived from the found kinds, so a view passes just one set. The result stays an
  // M002F because callers still choose between ReadyStoppedAnimation and ShowPreparingView before
  // giving it up as a plain Form.
  RecordWorkArea();
  auto form = std::make_unique<M002F>();
  KindChoiceRequest request;
  request.found = found;
  request.ticked = TickedAtFirst(request.found);
  form->Fill(request);
  return form;
}

const bool selection = RegisterScreenshotView(
    {"m002f_selection", "Selection form: standard revision, unit-price revision and system update found", [] {
       auto form = SelectionForm(
           {MaintenanceKind::StandardRevision, MaintenanceKind::UnitPriceRevision, MaintenanceKind::SystemUpdate});
       form->ReadyStoppedAnimation();
       return std::unique_ptr<Form>(std::move(form));
     }});

const bool selectionZeph = RegisterScreenshotView(
    {"m002f_selection_zeph", "Selection form in a ZEPH-launched edition (15): standard revision and region data", [] {
       Run().EditionNo = 15;
       auto form = SelectionForm({MaintenanceKind::StandardRevision, MaintenanceKind::RegionDataUpdate});
       form->ReadyStoppedAnimation();
       return std::unique_ptr<Form>(std::move(form));
     }});

const bool preparing = RegisterScreenshotView(
    {"m002f_preparing", "Selection form, preparing view (started by the companion product), Wait.avi playing", [] {
       // Both fields are set before SelectionForm constructs and fills the form.
       Run().EditionNo = 15;
       Run().ZEPH_VQKido = true;
       auto form = SelectionForm({MaintenanceKind::StandardRevision, MaintenanceKind::RegionDataUpdate});
       form->ShowPreparingView();
       return std::unique_ptr<Form>(std::move(form));
     }});

}  // namespace
}  // namespace qxd
