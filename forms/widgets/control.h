// What every control of a form has, whatever Qt widget draws it: a name, an
// index when it belongs to a control array, and its position and size in twips
// relative to its container (the form's client area or a panel).
//
// The twips values are kept exactly as set (a button set to 1340 twips reads
// 1340); the widget is placed at the nearest pixels of the screen's twips per
// pixel. Visible and Enabled are the control's own flags, as designed: a
// control on a form that is not shown yet is still Visible.
#pragma once

#include <QPalette>
#include <QWidget>
#include <string>

#include "forms/widgets/vb_color.h"

namespace qxd {

class Form;

class Control {
 public:
  explicit Control(QWidget& widget);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  QWidget& Widget() { return widget_; }
  const QWidget& Widget() const { return widget_; }
  // The form the control lies on (null while it is on none).
  Form* OwnerForm() const;

  const std::string& Name() const { return name_; }
  // -1 for a control that is not an element of a control array.
  int Index() const { return index_; }
  // "VSEBtn(10)" for an array element, else the name.
  std::string FullName() const;
  void SetName(const std::string& name, int index = -1);

  double Left() const { return left_; }
  double Top() const { return top_; }
  double Width() const { return width_; }
  double Height() const { return height_; }
  void SetLeft(double twips);
  void SetTop(double twips);
  void SetWidth(double twips);
  void SetHeight(double twips);
  void Move(double left, double top, double width, double height);

  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);

  // Colours as designed (plain or system colour values).
  VbColorValue BackColor() const { return backColor_; }
  void SetBackColor(VbColorValue color);
  VbColorValue ForeColor() const { return foreColor_; }
  void SetForeColor(VbColorValue color);

  // A new element of a control array takes the properties of the array's
  // first element: size, position, font, colours, enabled state and caption;
  // it starts hidden. Kinds with more properties add them.
  virtual void CopyDesign(const Control& from);

 protected:
  // The palette roles the back and fore colours paint (window and window text
  // unless a kind says otherwise).
  virtual QPalette::ColorRole BackRole() const { return QPalette::Window; }
  virtual QPalette::ColorRole ForeRole() const { return QPalette::WindowText; }
  // Whether the back colour fills the control (false for transparent kinds).
  virtual bool FillsBackground() const { return true; }
  void ApplyColors();
  void ApplyGeometry();

 private:
  QWidget& widget_;
  std::string name_;
  int index_ = -1;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  VbColorValue backColor_ = vbcolor::kButtonFace;
  VbColorValue foreColor_ = vbcolor::kButtonText;
  bool colorsSet_ = false;
};

// The control a widget stands for (null for a widget that is no control).
Control* AsControl(QWidget* widget);

// A caption as the widget shows it: a carriage return (alone or before a line
// feed) breaks the line.
QString CaptionText(const std::string& caption);

}  // namespace qxd
