/*
 * Keeps the designed state of a control (name, index, twips geometry, colours) and pushes it to
 * the Qt widget it is bound to. Geometry setters store the exact twips and then recompute the
 * whole pixel rectangle, while colour setters store the value and rebuild the palette through the
 * roles each kind overrides. Visible and enabled state is held by the widget alone. CopyDesign
 * replays the same steps from another control.
 */
#include "forms/widgets/control.h"

#include <algorithm>

#include "forms/widgets/form.h"
#include "forms/widgets/twips.h"

namespace qxd {

Control::Control(QWidget& widget) : widget_(widget) {}

Control::~Control() {
  // The kinds name their Qt widget as the first base, so it is still alive here. When a form's own
  // destruction deletes its children, the cast to Form already fails and no call is made.
  if (Form* form = OwnerForm()) form->ForgetControl(this);
}

Form* Control::OwnerForm() const {
  QWidget* top = widget_.window();
  return top == &widget_ ? nullptr : qobject_cast<Form*>(top);
}

std::string Control::FullName() const {
  return index_ < 0 ? name_ : name_ + "(" + std::to_string(index_) + ")";
}

void Control::SetName(const std::string& name, int index) {
  name_ = name;
  index_ = index;
  widget_.setObjectName(QString::fromStdString(FullName()));
}

void Control::SetLeft(double twips) {
  left_ = twips;
  ApplyGeometry();
}

void Control::SetTop(double twips) {
  top_ = twips;
  ApplyGeometry();
}

void Control::SetWidth(double twips) {
  width_ = twips;
  ApplyGeometry();
}

void Control::SetHeight(double twips) {
  height_ = twips;
  ApplyGeometry();
}

void Control::Move(double left, double top, double width, double height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  ApplyGeometry();
}

void Control::ApplyGeometry() {
  // At 15 twips per pixel, left 20 and width 20 give x 1 and right edge 3, so the width is 2;
  // rounding the width itself would give 1.
  const int x = TwipsToPixelsX(left_), y = TwipsToPixelsY(top_);
  // The right and bottom edges are rounded, not the sizes, so that controls
  // that touch in twips also touch on the screen.
  const int w = std::max(0, TwipsToPixelsX(left_ + width_) - x);
  const int h = std::max(0, TwipsToPixelsY(top_ + height_) - y);
  widget_.setGeometry(x, y, w, h);
}

bool Control::Visible() const {
  const QWidget* parent = widget_.parentWidget();
  return parent ? widget_.isVisibleTo(parent) : widget_.isVisible();
}

void Control::SetVisible(bool visible) {
  widget_.setVisible(visible);
}

bool Control::Enabled() const {
  const QWidget* parent = widget_.parentWidget();
  return parent ? widget_.isEnabledTo(parent) : widget_.isEnabled();
}

void Control::SetEnabled(bool enabled) {
  widget_.setEnabled(enabled);
}

void Control::SetBackColor(VbColorValue color) {
  backColor_ = color;
  colorsSet_ = true;
  ApplyColors();
}

void Control::SetForeColor(VbColorValue color) {
  foreColor_ = color;
  colorsSet_ = true;
  ApplyColors();
}

// Kinds reach this from their constructor bodies, where the virtual roles already resolve to their
// own overrides.
void Control::ApplyColors() {
  QPalette p = widget_.palette();
  p.setColor(BackRole(), VbColor(backColor_));
  const QColor fore = VbColor(foreColor_);
  // The Disabled group is left alone, so a disabled control keeps its greyed text.
  p.setColor(QPalette::Active, ForeRole(), fore);
  p.setColor(QPalette::Inactive, ForeRole(), fore);
  widget_.setPalette(p);
  // Buttons fill with their Button role by default; the back colour is set on BackRole.
  if (FillsBackground()) widget_.setBackgroundRole(BackRole());
  widget_.setAutoFillBackground(FillsBackground());
}

void Control::CopyDesign(const Control& from) {
  widget_.setFont(from.widget_.font());
  // A source whose colours were never set keeps its style's palette, and so does the copy.
  if (from.colorsSet_) {
    backColor_ = from.backColor_;
    foreColor_ = from.foreColor_;
    colorsSet_ = true;
    ApplyColors();
  }
  Move(from.left_, from.top_, from.width_, from.height_);
  SetEnabled(from.Enabled());
  SetVisible(false);
}

Control* AsControl(QWidget* widget) {
  return dynamic_cast<Control*>(widget);
}

QString CaptionText(const std::string& caption) {
  QString text = QString::fromStdString(caption);
  // Pairs go first; otherwise one CR LF would become two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar('\r'), QChar('\n'));
  return text;
}

}  // namespace qxd
