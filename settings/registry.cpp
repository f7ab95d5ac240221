/*
 * Moves numbered settings between the stored user settings and either the cache Aw or a form.
 * Registry turns the key text into numbers and has RegistryInitialize supply the name and default
 * of each. A read then hands the stored text, or else the default, to RegistryGet; a write takes
 * the text from RegistryPut and saves it. A write to "Mainte" or "Mainte.Shosai" saves what the
 * slot holds, so the caller must fill the slot first. Aw is shared by the whole process and has no
 * lock.
 */
#include "settings/registry.h"

#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "log/run_state.h"
#include "platform/error.h"
#include "platform/text.h"
#include "settings/user_settings.h"
#include "settings/work_area.h"

namespace qxd {

namespace {

std::array<std::string, 100> gAw;

enum class Section { Mainte, Shosai, Form, Unknown };

// The whole name must match, in any case: "DOWN.M010" is a form section, while "Down.M003" is
// Unknown, which each helper reports under its own number.
Section Classify(const std::string& section) {
  std::string s = LCase(section);
  if (s == "mainte") return Section::Mainte;
  if (s == "mainte.shosai") return Section::Shosai;
  if (s == "down.m000" || s == "down.m001" || s == "down.m002" || s == "down.m010" || s == "down.m011")
    return Section::Form;
  return Section::Unknown;
}

// The parent folder of AppDir with its trailing "/" ("/opt/tallyra/" for /opt/tallyra/sys).
std::string AppParentDir() {
  const std::string& app = Run().AppDir;
  std::size_t p = app.rfind('/');
  // The slash is kept because callers append directly: /opt/tallyra/sys gives
  // "/opt/tallyra/Mainte". AppDir must not end in "/", or the result is AppDir itself.
  return p == std::string::npos ? app : app.substr(0, p + 1);
}

struct KeyDef {
  long n;
  const char* name;
};

// The numbers double as slots of Aw, so a new one must stay within 0 to 98; slot 99 belongs to
// "Mainte.Shosai".
constexpr KeyDef kMainteKeys[] = {
    {0, "Auto"},           {1, "Auto.Mode"},  {2, "Mainte.Dir"},    {3, "Mainte.LastNo"},  {4, "Mainte.BackDir"},
    {5, "Mainte.BackFile"}, {6, "Temp.Dir"},  {7, "Backup.Dir"},    {8, "Backup.File"},    {9, "NewB.Dir"},
    {50, "Mainte.Run"},    {51, "Mainte.End"}, {70, "Mainte.log"},
};

// Keys that fall to the empty default, such as 1 or 7, count as missing again on the next read,
// because Registry cannot tell a stored "" from no value.
std::string MainteDefault(long n) {
  switch (n) {
    case 0: return "0";
    case 2: return AppParentDir() + "Mainte";
    case 3: return "0000";
    case 4: return AppParentDir() + "Mainte/Back";
    case 5: return "QxEscape";
    case 6: return Run().AppDir + "/Temp";
    case 8: return "QxBackup";
    case 70: return "1";
    default: return "";
  }
}

constexpr KeyDef kShosaiKeys[] = {
    {0, "Renzoku"}, {1, "Renzoku.Dir"}, {2, "Renzoku.Dir.SysUpd"}, {3, "Renzoku.Retry"},
    {210, "HyoKai.CDCount"}, {400, "SysUpd.BackDir"},
};

std::string ShosaiDefault(long n) { return n == 0 || n == 3 ? "0" : ""; }

// The index is the key number, so the order must agree with FormEdgeText and with the switch in
// RegistryGet.
constexpr const char* kFormKeys[] = {"Form.WindowState", "Form.Height", "Form.Width", "Form.Top", "Form.Left"};

template <std::size_t N>
const char* FindKey(const KeyDef (&table)[N], long n) {
  for (const auto& k : table)
    if (k.n == n) return k.name;
  return nullptr;
}

FormGeometry& RequireForm(FormGeometry* form) {
  // The helpers catch this and return false with the error in e, so a null form does not reach the
  // caller as an exception.
  if (!form) throw RuntimeError(err::kObjectNotSet);
  return *form;
}

// The form's current height, width, top or left (numbers 1 to 4) in twips, as text.
std::string FormEdgeText(const FormGeometry& f, long n) {
  switch (n) {
    case 1: return NumberText(f.Height());
    case 2: return NumberText(f.Width());
    case 3: return NumberText(f.Top());
    default: return NumberText(f.Left());
  }
}

// The key number of a key text: its whole-number value (" 70 " and "7 0" are
// 70, a text without a leading number is 0), within 16 bits.
long KeyNumber(const std::string& text) {
  const long n = ValInt(text);
  // 32767 passes, 32768 raises the overflow error.
  if (n < SHRT_MIN || n > SHRT_MAX) throw RuntimeError(err::kOverflow);
  return n;
}

void FailWith(ErrorTriple& e, const RuntimeError& ex) { e.Fail(ex.Number(), ex.Description()); }

}  // namespace

std::string& Aw(long n) {
  // Tested before the cast, which would turn -1 into a huge index.
  if (n < 0 || n > 99) throw RuntimeError(err::kSubscript);
  return gAw[static_cast<std::size_t>(n)];
}

void ResetAw() {
  for (auto& s : gAw) s.clear();
}

bool RegistryInitialize(FormGeometry* form, const std::string& section, std::string& key, long n,
                        std::string& value, ErrorTriple& e) {
  try {
    switch (Classify(section)) {
      case Section::Mainte:
        // An unlisted number is reported but still returns true with key untouched. Registry
        // recognises the case by the name that stayed empty.
        if (const char* name = FindKey(kMainteKeys, n)) {
          key = name;
          value = MainteDefault(n);
        } else {
          ReportUnexpectedSelect("qxdmodu", 12, "registryinitialize", "i", std::to_string(n));
        }
        break;
      case Section::Shosai:
        if (const char* name = FindKey(kShosaiKeys, n)) {
          key = name;
          value = ShosaiDefault(n);
        } else {
          ReportUnexpectedSelect("qxdmodu", 13, "registryinitialize", "i", std::to_string(n));
        }
        break;
      case Section::Form:
        // The range is checked before the form is required, so a wrong number is reported even
        // when form is null.
        if (n >= 0 && n <= 4) {
          FormGeometry& f = RequireForm(form);
          key = kFormKeys[n];
          // The edges default to the form's present measures, so the first read of a form with
          // nothing stored saves its current size and position.
          value = n == 0 ? "0" : FormEdgeText(f, n);
        } else {
          ReportUnexpectedSelect("qxdmodu", 14, "registryinitialize", "i", std::to_string(n));
        }
        break;
      case Section::Unknown:
        ReportUnexpectedSelect("qxdmodu", 15, "registryinitialize", "sec", section);
        break;
    }
  } catch (const RuntimeError& ex) {
    FailWith(e, ex);
    return false;
  }
  return true;
}

bool RegistryGet(FormGeometry* form, const std::string& section, const std::string& /*key*/, long n,
                 const std::string& value, ErrorTriple& e) {
  try {
    switch (Classify(section)) {
      case Section::Mainte:
        // An unlisted number within 0 to 99 arrives here from Registry with an empty value and so
        // clears its slot; 100 throws in Aw and makes the helper return false.
        Aw(n) = value;
        break;
      case Section::Shosai:
        // The keys of this section share one slot whatever n is, so a caller must use the value
        // before reading the next key.
        Aw(99) = value;
        break;
      case Section::Form: {
        if (n < 0 || n > 4) {
          ReportUnexpectedSelect("qxdmodu", 11, "registryget", "i", std::to_string(n));
          break;
        }
        FormGeometry& f = RequireForm(form);
        double x = Val(value);
        switch (n) {
          case 0: {
            double state = std::nearbyint(x);
            // Written as a negated range test so that NaN, which fails both comparisons, is
            // refused too, before the cast to int.
            if (!(state >= SHRT_MIN && state <= SHRT_MAX)) throw RuntimeError(err::kOverflow);
            f.SetWindowState(static_cast<int>(state));
            break;
          }
          // A size above the work area is cut down to it, whereas a position outside the work area
          // goes back to 0 instead of to the nearest edge.
          case 1: f.SetHeight(x > WorkHeight ? WorkHeight : x); break;
          case 2: f.SetWidth(x > WorkWidth ? WorkWidth : x); break;
          case 3: f.SetTop(x >= 0 && x <= WorkHeight ? x : 0); break;
          default: f.SetLeft(x >= 0 && x <= WorkWidth ? x : 0); break;
        }
        break;
      }
      case Section::Unknown:
        ReportUnexpectedSelect("qxdmodu", 10, "registryget", "sec", section);
        break;
    }
  } catch (const RuntimeError& ex) {
    FailWith(e, ex);
    return false;
  }
  return true;
}

bool RegistryPut(FormGeometry* form, const std::string& section, const std::string& key, long n,
                 std::string& value, ErrorTriple& e) {
  try {
    switch (Classify(section)) {
      case Section::Mainte:
        // The slot keeps its blanks; only the text to be saved is trimmed.
        value = Trim(Aw(n));
        break;
      case Section::Shosai:
        value = Trim(Aw(99));
        break;
      case Section::Form: {
        // Unlike RegistryInitialize, this needs a form before it looks at n. The key must already
        // be the stored name, since the edges of a form that is not in the normal state are looked
        // up under it.
        FormGeometry& f = RequireForm(form);
        const int state = f.WindowState();
        const bool normal = state == kWindowNormal;
        if (n == 0)
          value = std::to_string(state);
        else if (n >= 1 && n <= 4)
          // Minimised or maximised: the size and position of the normal state stay as stored.
          value = normal ? FormEdgeText(f, n) : GetSetting(Run().SettingsAppName, section, key, "");
        else
          ReportUnexpectedSelect("qxdmodu", normal ? 17 : 16, "registryput", "i", std::to_string(n));
        break;
      }
      case Section::Unknown:
        ReportUnexpectedSelect("qxdmodu", 18, "registryput", "sec", section);
        break;
    }
  } catch (const RuntimeError& ex) {
    FailWith(e, ex);
    return false;
  }
  return true;
}

void Registry(FormGeometry* form, const std::string& section, const std::string& key, int mode, ErrorTriple& e) {
  std::vector<long> numbers;
  try {
    // A blank key means numbers 0 to 4 in whatever section was given: in "Mainte" it handles the
    // keys "Auto" to "Mainte.BackDir".
    if (RemoveBlanks(key).empty())
      numbers = {0, 1, 2, 3, 4};
    else
      numbers = {KeyNumber(key)};
  } catch (const RuntimeError& ex) {
    FailWith(e, ex);
    return;
  }

  const std::string& app = Run().SettingsAppName;
  // The first failure ends the run, and what was done before it stays: if number 2 fails, 0 and 1
  // are already applied or saved.
  for (long n : numbers) {
    std::string name, value;
    bool helperOk = true;
    try {
      if (mode == kRegistryRead) {
        helperOk = RegistryInitialize(form, section, name, n, value, e);
        if (helperOk) {
          // A number without a key name (already reported) has nothing stored.
          if (!name.empty()) {
            // The empty default makes a missing value and a stored empty one look alike; both are
            // replaced by the key's default. A read can therefore write to the user hive.
            std::string stored = GetSetting(app, section, name, "");
            if (stored.empty())
              SaveSetting(app, section, name, value);
            else
              value = stored;
          }
          helperOk = RegistryGet(form, section, name, n, value, e);
        }
      } else if (mode == kRegistryWrite) {
        // The order matters: RegistryPut needs the name that RegistryInitialize fills in, and it
        // replaces the default left in value.
        helperOk = RegistryInitialize(form, section, name, n, value, e) &&
                   RegistryPut(form, section, name, n, value, e);
        if (helperOk && !name.empty()) SaveSetting(app, section, name, value);
      } else {
        // helperOk stays true here, so with a blank key a wrong mode is reported once for each of
        // the five numbers.
        ReportUnexpectedSelect("qxdmodu", 9, "registry", "mode", std::to_string(mode));
      }
    } catch (const RuntimeError& ex) {
      // A failure of the store itself.
      FailWith(e, ex);
      return;
    }
    if (!helperOk) {
      // The helper has set erc and shown its box; the dispatcher shows msg again.
      if (e.showMsg) ShowErrorBox(e.msg);
      return;
    }
  }
}

}  // namespace qxd
