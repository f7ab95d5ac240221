/*
 * Turns the item lists into placed controls. FModuBuild moves one Cursor down the form: message
 * labels first, then text boxes, options, check boxes and buttons, each kind through PlaceKind,
 * which starts where the one before stopped. The cursor also gathers the right edge, from which
 * the centring of the buttons and the window width follow, so the size can be set only at the end.
 * FModuShow wraps this with the modal run and copies the results back.
 */
#include "forms/fmodu_show.h"

#include <climits>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "forms/fonts.h"
#include "forms/icons.h"
#include "log/run_state.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/text.h"
#include "settings/fonts.h"

namespace qxd {
namespace {

// Layout values are 32-bit numbers; beyond that the layout overflows.
double Checked(double value) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also throws.
  if (!(std::fabs(value) <= 2147483647.0)) throw RuntimeError(err::kOverflow);
  return value;
}

short CheckedShort(double value) {
  if (!(value >= SHRT_MIN && value <= SHRT_MAX)) throw RuntimeError(err::kOverflow);
  return static_cast<short>(value);
}

// The result has at least one item: "" gives one empty item, and "a\rb\r" gives "a", "b" and "".
// Callers therefore test for an empty list first.
std::vector<std::string> Items(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    std::size_t cr = list.find('\r', start);
    if (cr == std::string::npos) {
      items.push_back(list.substr(start));
      return items;
    }
    items.push_back(list.substr(start, cr - start));
    start = cr + 1;
  }
}

// x and y are where the next control goes and R is the right edge so far; g, v, H and w are the
// column gap, row gap, item height and character width, fixed once the build has set them.
struct Cursor {
  double x = 0, y = 0, R = 0;
  double g = 0, v = 0, H = 0, w = 0;

  double WidthOf(const std::string& text) const {
    // With w = 90 and g = 120, a text of 4 bytes gets (4 + 8) * 90 + 240 = 1320 twips.
    return Checked((static_cast<double>(Cp932Length(text)) + 8) * w + 2 * g);
  }
  // The edge includes one column gap to the right of the control.
  void Extend(const Control& c) { R = std::max(R, Checked(c.Left() + g + c.Width())); }
};

// Behaviour (tens digit) and layout (units digit) of a mode value.
struct Mode {
  short behaviour;
  int layout;
};

Mode SplitMode(double value) {
  if (!(std::fabs(value) < 2147483648.0)) throw RuntimeError(err::kOverflow);
  const long v = std::lround(value);
  // 12 becomes behaviour 1 and layout 2. The check mode comes from text and may be large: 400000
  // would be behaviour 40000, which does not fit a short and throws.
  return {CheckedShort(static_cast<double>(v / 10)), static_cast<int>(v % 10)};
}

// The next free label (message lines and headings share the array).
Label& NextLabel(FModu& form, int& labels) {
  // The counter runs on from the message into the headings of options and check boxes, so no label
  // index is loaded twice.
  Label& l = labels == 0 ? form.lbl(0) : form.LoadLabel(labels);
  ++labels;
  return l;
}

// A message line or a heading: a label of its own row.
void PlaceLabel(FModu& form, int& labels, const std::string& text, Cursor& c) {
  Label& l = NextLabel(form, labels);
  l.SetHeight(c.H);
  // The width comes from the untrimmed text: trailing blanks widen the label though the caption
  // drops them.
  l.SetWidth(c.WidthOf(text));
  l.SetTop(c.y);
  l.SetLeft(c.x);
  // Only y moves on; x stays where the controls before left it.
  c.y = Checked(c.y + l.Height() + c.v);
  c.Extend(l);
  l.SetCaption(RTrim(text));
  l.SetVisible(true);
}

struct Placed {
  int count = 0;        // controls placed
  int marked = 0;       // the element marked "-" (else 0)
  std::string initial;  // check boxes: "1" marked, "0" not
};

// Text boxes, option buttons, check boxes or buttons (T) from their item list.
template <typename T>
Placed PlaceKind(FModu& form, ControlArray<T>& array, const std::string& list, int layout, int& labels, Cursor& c) {
  constexpr bool kCheck = std::is_same_v<T, CheckBox>;
  // In text box and button lists a leading "_" is ordinary text.
  constexpr bool kHeadings = kCheck || std::is_same_v<T, OptionButton>;
  Placed placed;
  // A list of headings alone places no control. Then last stays element 0, and its height is what
  // the row step at the end uses.
  array(0).SetHeight(c.H);
  T* last = &array(0);
  for (std::string item : Items(list)) {
    if (kHeadings && !item.empty() && item[0] == '_') {
      PlaceLabel(form, labels, item.substr(1), c);
      continue;
    }
    const int k = placed.count;
    if (k >= SHRT_MAX) throw RuntimeError(err::kOverflow);
    // The heading test came first, so in an option list "_-x" is a heading "-x", while "-_x" is a
    // marked option "_x". If several items are marked, the last one wins, except for check boxes,
    // which get a digit each.
    const bool mark = !item.empty() && item[0] == '-';
    if (mark) item.erase(0, 1);
    if (kCheck)
      placed.initial += mark ? "1" : "0";
    else if (mark)
      placed.marked = k;

    T& control = k == 0 ? array(0) : form.LoadElement(array, k);
    control.SetHeight(c.H);
    control.SetWidth(c.WidthOf(item));
    control.SetTop(c.y);
    control.SetLeft(c.x);
    // With layout 3, items 0 and 1 step right; item 2, where (2 + 1) % 3 is 0, steps down and
    // returns x to the left margin.
    if (layout == 0) {
      c.x = Checked(c.x + c.g + control.Width());
    } else if (layout == 1) {
      c.y = Checked(c.y + c.v + control.Height());
    } else if ((k + 1) % layout != 0) {
      c.x = Checked(c.x + c.g + control.Width());
    } else {
      c.y = Checked(c.y + c.v + control.Height());
      c.x = c.g;
    }
    c.Extend(control);
    if constexpr (std::is_same_v<T, TextBox>)
      control.SetText(RTrim(item));
    else
      control.SetCaption(RTrim(item));
    control.SetVisible(true);
    last = &control;
    ++placed.count;
  }
  // A single row has moved only x so far, so the step to the next row is made once, here.
  if (layout == 0) {
    c.y = Checked(c.y + c.v + last->Height());
    c.x = c.g;
  }
  return placed;
}

}  // namespace

// Load has to come first, because FormLoad resets intCmd. For edition 5 the icon set by the form's
// constructor stays, as there is no resource 1005 and asking for it would throw.
void FModuBuild(FModu& form, const FModuRequest& r) {
  // 1. Load and the user-interface font.
  form.Load();
  Fonts(form);
  // 2. The edition's icon.
  if (Run().EditionNo != 5) form.SetIcon(IconResource(1000 + Run().EditionNo));

  // 3. The layout cursor.
  const FontSettings& fonts = TheFontSettings();
  Cursor c;
  c.g = static_cast<double>(r.columnGap);
  c.v = static_cast<double>(r.rowGap);
  c.H = static_cast<double>(r.itemHeight);
  // Size 9 gives 90; a bold field of -1 adds 8 and makes it 98.
  c.w = Checked(std::floor(Val(fonts.size) * 20 / 2) - 8 * Val(fonts.bold));
  c.x = c.g;
  c.y = c.v;
  c.R = 0;

  // 4. The message, one label per line.
  int labels = 0;
  if (!r.message.empty())
    for (const std::string& line : Items(r.message)) PlaceLabel(form, labels, line, c);

  // 5 and 6. Text boxes, options, check boxes, buttons.
  const Mode textMode = SplitMode(r.textMode), optionMode = SplitMode(r.optionMode),
             checkMode = SplitMode(Val(r.checkMode)), buttonMode = SplitMode(r.buttonMode);
  // All four modes are split by now, so one out of range has thrown even if its list is empty.
  if (!r.texts.empty()) {
    form.intTxtMode = textMode.behaviour;
    Placed p = PlaceKind(form, form.txt, r.texts, textMode.layout, labels, c);
    form.SetTabIndex(form.txt(p.marked), 0);
  }
  if (!r.options.empty()) {
    form.intOptMode = optionMode.behaviour;
    Placed p = PlaceKind(form, form.opt, r.options, optionMode.layout, labels, c);
    // Without a mark this is option 0, so a dialog with options starts with one selected.
    form.opt(p.marked).SetValue(true);
  }
  if (!r.checks.empty()) {
    form.intChkMode = checkMode.behaviour;
    Placed p = PlaceKind(form, form.chk, r.checks, checkMode.layout, labels, c);
    // Headings add no digit, so k counts the same boxes in both: "-A\r_H\rB" gives "10".
    for (int k = 0; k < p.count; ++k) form.chk(k).SetValue(p.initial[static_cast<std::size_t>(k)] == '1' ? 1 : 0);
  }
  if (!r.buttons.empty()) {
    form.intCmdMode = buttonMode.behaviour;
    Placed p = PlaceKind(form, form.cmd, r.buttons, buttonMode.layout, labels, c);
    form.SetTabIndex(form.cmd(p.marked), 0);
    // 7. A single row of buttons is centred under the rest.
    if (buttonMode.layout == 0 && p.count > 0) {
      const CommandButton& last = form.cmd(p.count - 1);
      // d is the room to the right of the row. With R = 3000 and a row ending at 2000, the buttons
      // move right by 500; R itself stays valid.
      const double d = c.R - (last.Left() + c.g + last.Width());
      if (d > 1)
        for (int k = 0; k < p.count; ++k) form.cmd(k).SetLeft(Checked(form.cmd(k).Left() + d / 2));
    }
  }

  // 8. Size, caption, state.
  form.SetHeight(Checked(c.y + 510));
  form.SetWidth(Checked(c.R + 120));
  form.SetCaption(r.title);
  form.SetWindowState(kWindowNormal);
}

short FModuShow(std::string& Message, std::string& Buttons, short& ButtonMode, std::string& Texts, short& TextMode,
                std::string& Options, short& OptionMode, std::string& Checks, std::string& CheckMode,
                std::string& Title, long& ItemHeight, long& RowGap, long& ColumnGap) {
  FModuRequest r{Message, Buttons,   ButtonMode, Texts,      TextMode, Options,  OptionMode,
                 Checks,  CheckMode, Title,      ItemHeight, RowGap,   ColumnGap};
  if (TheDialogs().Unattended()) {
    // Nobody is there to press a button: the message is told (logged and
    // notified) and the dialog ends as its first button, which starts nothing.
    TheDialogs().MessageBox({Message, Title, MsgIcon::None, MsgButtons::OK, false});
    // The other arguments keep the values they were passed with.
    ButtonMode = 0;
    return 0;
  }
  auto form = std::make_unique<FModu>();
  FModuBuild(*form, r);
  form->EmulateModal(nullptr);

  // The arguments are written only after the dialog has ended, so an error thrown by the build
  // leaves them unchanged. The results live in the form and must be copied before reset() destroys
  // it.
  ButtonMode = form->intCmd;
  Texts = form->strTxt;
  OptionMode = form->intOpt;
  CheckMode = form->strChk;
  const short result = form->intCmd;
  form.reset();
  return result;
}

}  // namespace qxd
