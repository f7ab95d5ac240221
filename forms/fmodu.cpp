#include "forms/fmodu.h"

#include "forms/icons.h"
#include "log/messages.h"

namespace qxd {
namespace {

std::string JoinCr(const std::vector<std::string>& parts) {
  std::string out;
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
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  SetIcon(DialogIcon());
  SetClientSize(4680, 1800);

  // The design-time elements, hidden until the builder uses them.
  Label& l = lbl.Add(0, this);
  l.Move(120, 120, 1200, 400);
  l.SetVisible(false);
  TextBox& t = txt.Add(0, this);
  t.Move(120, 120, 1200, 400);
  t.SetVisible(false);
  Connect(t);
  OptionButton& o = opt.Add(0, this);
  o.Move(120, 120, 1200, 400);
  o.SetVisible(false);
  Connect(o);
  CheckBox& c = chk.Add(0, this);
  c.Move(120, 120, 1200, 400);
  c.SetVisible(false);
  Connect(c);
  CommandButton& b = cmd.Add(0, this);
  b.Move(120, 120, 1200, 400);
  b.SetVisible(false);
  Connect(b);
  ComboBox& m = Cmb.Add(0, this);
  m.Move(120, 120, 1200, 400);
  m.SetVisible(false);
  Connect(m);
}

void FModu::FormLoad() {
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

Label& FModu::LoadLabel(int index) {
  return lbl.Load(index);
}

TextBox& FModu::LoadText(int index) {
  TextBox& box = txt.Load(index);
  Connect(box);
  return box;
}

OptionButton& FModu::LoadOption(int index) {
  OptionButton& option = opt.Load(index);
  Connect(option);
  return option;
}

CheckBox& FModu::LoadCheck(int index) {
  CheckBox& box = chk.Load(index);
  Connect(box);
  return box;
}

CommandButton& FModu::LoadButton(int index) {
  CommandButton& button = cmd.Load(index);
  Connect(button);
  return button;
}

void FModu::cmd_Click(int index) {
  intCmd = static_cast<short>(index);

  std::vector<ArrayControl> options;
  for (OptionButton* o : opt.Elements()) options.push_back({o->Index(), o->Value()});
  intOpt = static_cast<short>(SelectedIndex(options));

  strChk.clear();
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
  txtColorBeforeFocus_[index] = box.BackColor();
  box.SetBackColor(vbcolor::kWhite);
}

void FModu::txt_LostFocus(int index) {
  auto it = txtColorBeforeFocus_.find(index);
  if (it != txtColorBeforeFocus_.end()) txt(index).SetBackColor(it->second);
}

}  // namespace qxd
