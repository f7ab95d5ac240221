// The base of the tool's forms: a top-level window with a caption, geometry in
// twips, a window state, Load and Unload, a tab order of its controls, and the
// modal emulation that waits for it.
//
// Geometry. Height, Width, Top and Left are the outer window in twips, as the
// settings store keeps them: the client area (where the controls are) plus a
// fixed non-client frame of the border style (a fixed dialog has a 3-pixel
// frame and a 19-pixel caption, a sizable window a 4-pixel frame), whatever
// frame a window manager draws. So a value read is the value stored, and the
// client area of a form is the same with or without a window manager. The
// window is placed in whole pixels of the screen's twips per pixel, and its
// outer size is limited to the screen size plus its frame.
//
// Lifecycle. Load puts the form into the application's collection of loaded
// forms (LoadedForms) and runs FormLoad once; Show loads it when needed and
// shows it; Unload runs FormUnload (which may cancel), hides the form and takes
// it out of the collection. Closing the window is an Unload. The object itself
// lives on after Unload (its public fields can still be read); a form is made
// anew for each use.
#pragma once

#include <QIcon>
#include <QMargins>
#include <QWidget>
#include <string>
#include <vector>

#include "settings/geometry.h"

namespace qxd {

class Control;

class Form : public QWidget, public LoadingForm {
  Q_OBJECT
 public:
  enum class BorderStyle { FixedDialog, Sizable };
  enum class StartUpPosition { Manual, CenterScreen };

  explicit Form(const std::string& name);
  ~Form() override;

  const std::string& Name() const { return name_; }

  void Load();
  bool Loaded() const { return loaded_; }
  void Show();
  void Hide();
  void Unload();
  // Shows the form modeless (owned by owner's window when one is given) and
  // returns when the form has been unloaded or hidden, processing the events
  // of the application in between: the form's controls, other windows and
  // timers keep working; an idle wait costs no processor time. A run-time error
  // inside ends the wait quietly.
  void EmulateModal(QWidget* owner = nullptr);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Visible() const { return isVisible(); }
  // A disabled form takes no input but keeps its look (see input_block.h).
  bool Enabled() const;
  void SetEnabled(bool enabled);

  void SetBorderStyle(BorderStyle style);
  BorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetStartUpPosition(StartUpPosition position) { startUp_ = position; }

  // FormGeometry, in twips. SetWindowState throws RuntimeError 380 for a state
  // other than 0, 1, 2.
  int WindowState() const override;
  double Height() const override;
  double Width() const override;
  double Top() const override;
  double Left() const override;
  void SetWindowState(int state) override;
  void SetHeight(double twips) override;
  void SetWidth(double twips) override;
  void SetTop(double twips) override;
  void SetLeft(double twips) override;

  // The non-client frame in pixels (left, caption and top, right, bottom), as
  // the outer geometry counts it.
  QMargins FrameMargins() const;

  // The client area in twips.
  double ScaleWidth() const;
  double ScaleHeight() const;
  void SetClientSize(double width, double height);

  // LoadingForm: the font settings on every control (Fonts), the tool's icon.
  void ApplyFonts() override;
  void ApplyToolIcon() override;
  void SetIcon(const QIcon& icon) { setWindowIcon(icon); }

  // Tab order of the form's controls, 0 first. Setting a control's tab index
  // moves the others along; a control made later comes last.
  int TabIndex(Control& control);
  void SetTabIndex(Control& control, int index);
  // The first control in tab order that can take the focus now (null if none).
  QWidget* FirstFocusable();

  // Called by a control that goes away.
  void ForgetControl(Control* control);

 signals:
  void Unloaded();
  void Hidden();

 protected:
  // The handlers of the form's own events.
  virtual void FormLoad() {}
  virtual void FormUnload(bool& /*cancel*/) {}
  virtual void FormResize() {}
  virtual void FormActivate() {}

  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Frame {
    int left, top, right, bottom;  // pixels
  };
  Frame NonClient() const;
  void SyncTabOrder();
  void ApplyTabOrder();
  void SetClientRect(QRect rect);
  QRect CurrentRect() const;

  std::string name_;
  bool loaded_ = false;
  bool loading_ = false;
  bool unloading_ = false;
  bool shownOnce_ = false;
  BorderStyle borderStyle_ = BorderStyle::FixedDialog;
  StartUpPosition startUp_ = StartUpPosition::Manual;
  std::vector<Control*> tabOrder_;
  // Geometry set while the window is shown minimised or maximised; it takes
  // effect when the window returns to the normal state.
  QRect pendingNormal_;
  bool hasPendingNormal_ = false;
};

// The application's collection of loaded forms, in the order they were loaded.
const std::vector<Form*>& LoadedForms();
bool IsLoaded(const Form* form);

}  // namespace qxd
