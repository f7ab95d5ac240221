/*
 * Holds the control arrays of the dialog and turns a button click into result fields. The
 * constructor makes element 0 of each array, the builder adds the others through LoadLabel and
 * LoadElement, and cmd_Click copies the state of the controls into the fields before it unloads
 * the form. The caller reads those fields afterwards, so the form object must outlive its window.
 */
#include "forms/fmodu.h"

#include "forms/icons.h"
#include "log/messages.h"

namespace qxd {
namespace {

// Element 0 of an array as designed: one row high, hidden.
template <typename T>
T& AddDesignElement(ControlArray<T>& array, QWidget* form) {
  // The builder takes element 0 as given, so it has to exist before anything is placed.
  T& element = array.Add(0, form);
  element.Move(120, 120, 1200, 400);
  element.SetVisible(false);
  return element;
}

std::string JoinCr(const std::vector<std::string>& parts) {
  std::string out;
  // An empty text keeps its place: "a", "" and "b" give "a\r\rb".
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\r';
    out += parts[i];
  }
  return out;
}

}  // namespace

FModu::FModu() : Form("FModu") {
  SetBorderStyle(BorderStyle::FixedDialog);
  SetStartUpPosition(StartUpPosition::CenterScreen);
  // CustomizeWindowHint drops the default title bar buttons, so the hints listed here decide which
  // remain: close, but no minimise or maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  SetIcon(DialogIcon());
  SetClientSize(4680, 1800);

  // The design-time elements, hidden until the builder uses them.
  AddDesignElement(lbl, this);
  Connect(AddDesignElement(txt, this));
  Connect(AddDesignElement(opt, this));
  Connect(AddDesignElement(chk, this));
  Connect(AddDesignElement(cmd, this));
  Connect(AddDesignElement(Cmb, this));
}

void FModu::FormLoad() {
  // This stands until cmd_Click overwrites it, which is how a closed window differs from button 0.
  intCmd = -1;
}

void FModu::Connect(TextBox& box) {
  connect(&box, &TextBox::GotFocus, this, &FModu::txt_GotFocus);
  connect(&box, &TextBox::LostFocus, this, &FModu::txt_LostFocus);
}
void FModu::Connect(OptionButton& option) {
  connect(&option, &OptionButton::Click, this, &FModu::opt_Click);
}
void FModu::Connect(CheckBox& box) {
  connect(&box, &CheckBox::Click, this, &FModu::chk_Click);
}
void FModu::Connect(CommandButton& button) {
  connect(&button, &CommandButton::Click, this, &FModu::cmd_Click);
}
void FModu::Connect(ComboBox& box) {
  connect(&box, &ComboBox::Click, this, &FModu::Cmb_Click);
}

// Labels have no handlers and Connect has no overload for them, so LoadElement cannot serve this
// array.
Label& FModu::LoadLabel(int index) {
  return lbl.Load(index);
}

void FModu::cmd_Click(int index) {
  intCmd = static_cast<short>(index);

  std::vector<ArrayControl> options;
  for (OptionButton* o : opt.Elements()) options.push_back({o->Index(), o->Value()});
  intOpt = static_cast<short>(SelectedIndex(options));

  strChk.clear();
  // Three boxes of which the first and last are ticked give "101".
  for (CheckBox* c : chk.Elements()) strChk += std::to_string(c->Value());

  std::vector<std::string> texts;
  for (TextBox* t : txt.Elements()) texts.push_back(t->Text());
  strTxt = JoinCr(texts);

  std::vector<std::string> combos;
  for (ComboBox* c : Cmb.Elements()) combos.push_back(c->Text());
  strCmb = JoinCr(combos);

  Unload();
}

void FModu::chk_Click(int index) {
  // The builder sets the start values while the form is still hidden; a click raised by that ends
  // here and excludes nothing.
  if (!isVisible()) return;
  switch (intChkMode) {
    case 0:
      break;
    case 1: {
      if (index != 0 && index != 1) {
        ReportUnexpectedSelect("fmodu", 1, "chk_click", "index", std::to_string(index));
        break;
      }
      // A dialog with a single check box has no partner to exclude.
      const int other = 1 - index;
      if (!chk.Exists(other)) break;
      // Ticking box 0 disables and clears box 1; clearing box 0 enables box 1 again. Should
      // SetValue raise a click of its own, that call finds the value 0 and merely enables the
      // ticked box, so the exchange stops there.
      if (chk(index).Value() == 1) {
        chk(other).SetEnabled(false);
        chk(other).SetValue(0);
      } else {
        chk(other).SetEnabled(true);
      }
      break;
    }
    default:
      ReportUnexpectedSelect("fmodu", 2, "chk_click", "intchkmode", std::to_string(intChkMode));
      break;
  }
}

void FModu::opt_Click(int) {
  if (!isVisible()) return;
  if (intOptMode != 0) ReportUnexpectedSelect("fmodu", 4, "opt_click", "intoptmode", std::to_string(intOptMode));
}

void FModu::Cmb_Click(int) {
  if (!isVisible()) return;
  if (intCmbMode != 0) ReportUnexpectedSelect("fmodu", 3, "cmb_click", "intcmbmode", std::to_string(intCmbMode));
}

void FModu::txt_GotFocus(int index) {
  TextBox& box = txt(index);
  // The colour is read before it is overwritten, so that txt_LostFocus can put it back.
  txtColorBeforeFocus_[index] = box.BackColor();
  box.SetBackColor(vbcolor::kWhite);
}

void FModu::txt_LostFocus(int index) {
  auto it = txtColorBeforeFocus_.find(index);
  // A box that has not had the focus has no entry and keeps its colour.
  if (it != txtColorBeforeFocus_.end()) txt(index).SetBackColor(it->second);
}

}  // namespace qxd
