// FModu, the generic dialog: a form whose message lines, text boxes, option
// buttons, check boxes and buttons are put together at run time by FModuShow
// (fmodu_show.h). Each control array has a hidden design-time element 0; the
// builder uses it for the first item of a kind and loads copies for the rest.
//
// A click on a button cmd(i) fills the result fields and unloads the form:
// intCmd = i, intOpt = the first selected option (-1 none), strChk = the value
// digit of every check box in index order, strTxt / strCmb = the texts of the
// text boxes / combo boxes joined by CR. Hidden elements take part (a dialog
// without check boxes gives strChk "0"). Closing the window leaves intCmd -1.
#pragma once

#include <string>

#include "forms/widgets/check_box.h"
#include "forms/widgets/combo_box.h"
#include "forms/widgets/command_button.h"
#include "forms/widgets/control_array.h"
#include "forms/widgets/form.h"
#include "forms/widgets/label.h"
#include "forms/widgets/option_button.h"
#include "forms/widgets/text_box.h"

namespace qxd {

class FModu : public Form {
  Q_OBJECT
 public:
  FModu();

  // Result fields.
  short intCmd = 0;
  short intOpt = 0;
  std::string strChk;
  std::string strTxt;
  std::string strCmb;
  short intCmb = 0;  // declared, never used
  // Behaviour modes of the kinds (tens digit of the builder's mode arguments).
  short intTxtMode = 0;
  short intOptMode = 0;
  short intChkMode = 0;  // 1: the first two check boxes exclude each other
  short intCmdMode = 0;
  short intCmbMode = 0;  // never set

  ControlArray<Label> lbl{"lbl"};
  ControlArray<TextBox> txt{"txt"};
  ControlArray<OptionButton> opt{"opt"};
  ControlArray<CheckBox> chk{"chk"};
  ControlArray<CommandButton> cmd{"cmd"};
  ControlArray<ComboBox> Cmb{"Cmb"};

  // The handlers (connected to every element, loaded ones included).
  void cmd_Click(int index);
  void chk_Click(int index);
  void opt_Click(int index);
  void Cmb_Click(int index);
  void txt_GotFocus(int index);
  void txt_LostFocus(int index);

  // Loads element index of lbl, or of an array whose elements have handlers
  // (with its handlers connected).
  Label& LoadLabel(int index);
  template <typename T>
  T& LoadElement(ControlArray<T>& array, int index) {
    T& element = array.Load(index);
    Connect(element);
    return element;
  }

 protected:
  void FormLoad() override;

 private:
  void Connect(TextBox& box);
  void Connect(OptionButton& option);
  void Connect(CheckBox& box);
  void Connect(CommandButton& button);
  void Connect(ComboBox& box);

  // The back colour of each text box before it took the focus.
  std::map<int, VbColorValue> txtColorBeforeFocus_;
};

}  // namespace qxd
