/*
 * Builds one QFont from the settings and walks the widget tree of a form with it. Walk decides for
 * each child whether to go through it, set its font or do both; FontClassOf sorts the controls and
 * ApplyTo acts on the class. The font is made before the walk begins, so bad settings change no
 * control.
 */
#include "forms/fonts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>

#include "forms/widgets/animation.h"
#include "forms/widgets/elastic_panel.h"
#include "forms/widgets/number_box.h"
#include "log/messages.h"
#include "platform/error.h"
#include "platform/text.h"
#include "settings/fonts.h"

namespace qxd {
namespace {

constexpr long kInvalidPropertyValue = 380;

// A plain QWidget or QFrame that only holds controls.
bool IsPlainContainer(const QWidget& w) {
  // The meta-object is compared exactly, because a cast would also accept QLabel and other
  // controls derived from QFrame and treat them as containers.
  const QMetaObject* m = w.metaObject();
  if (m == &QWidget::staticMetaObject) return true;
  if (m == &QFrame::staticMetaObject) {
    auto shape = static_cast<const QFrame&>(w).frameShape();
    // A line is no container; it goes on to FontClassOf, which skips it.
    return shape != QFrame::HLine && shape != QFrame::VLine;
  }
  return false;
}

// A control that holds other controls.
bool IsContainerControl(const QWidget& w) {
  // These get the font themselves and are walked as well, unlike plain containers, which are just
  // passed through.
  return qobject_cast<const ElasticPanel*>(&w) || qobject_cast<const QGroupBox*>(&w);
}

void ApplyTo(QWidget& control, int cls, const QFont& font) {
  switch (cls) {
    case kFontSkipped:
      break;
    case kFontCheckOption:
    case kFontPlain:
      control.setFont(font);
      break;
    case kFontObject:
      // The caption font is separate from the control's own, so both are set.
      if (auto* box = qobject_cast<NumberBox*>(&control)) box->SetCaptionFont(font);
      control.setFont(font);
      break;
    default:
      ReportUnexpectedSelect("qxdmodu", 21, "fonts", "i0", std::to_string(cls));
      break;
  }
}

void Walk(QWidget& parent, const QFont& font) {
  for (QObject* child : parent.children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // Children that are no widgets, such as layouts and timers, are passed over, and so are
    // windows owned by the form, with everything inside them.
    if (!w || w->isWindow()) continue;
    if (IsPlainContainer(*w)) {
      Walk(*w, font);
      continue;
    }
    ApplyTo(*w, FontClassOf(*w), font);
    if (IsContainerControl(*w)) Walk(*w, font);
  }
}

}  // namespace

int FontClassOf(const QWidget& c) {
  if (qobject_cast<const AnimationPlayer*>(&c) || qobject_cast<const QProgressBar*>(&c)) return kFontSkipped;
  // A horizontal scroll bar falls through to the plain class.
  if (auto* bar = qobject_cast<const QScrollBar*>(&c); bar && bar->orientation() == Qt::Vertical) return kFontSkipped;
  if (c.metaObject() == &QFrame::staticMetaObject) {
    auto shape = static_cast<const QFrame&>(c).frameShape();
    if (shape == QFrame::HLine || shape == QFrame::VLine) return kFontSkipped;
  }
  if (qobject_cast<const QCheckBox*>(&c) || qobject_cast<const QRadioButton*>(&c)) return kFontCheckOption;
  if (qobject_cast<const NumberBox*>(&c)) return kFontObject;
  return kFontPlain;
}

QString InstalledFontFamily(const std::string& name) {
  const std::string lower = LCase(name);
  // The Japanese names must match exactly, the Latin ones in any case: "MS GOTHIC" also gives
  // IPAGothic.
  if (name == "ＭＳ ゴシック" || lower == "ms gothic") return QStringLiteral("IPAGothic");
  if (name == "ＭＳ Ｐゴシック" || lower == "ms pgothic") return QStringLiteral("IPAPGothic");
  return QString::fromStdString(name);
}

QFont SettingsFont() {
  const FontSettings& s = TheFontSettings();
  const long size = ValInt(s.size);
  // Tested before setPointSize, which would answer 0 or less with a mere warning and leave the
  // size as it was.
  if (size <= 0 || size > 2160) throw RuntimeError(kInvalidPropertyValue, "プロパティの値が不正です。");
  QFont font(InstalledFontFamily(s.name));
  font.setBold(ValInt(s.bold) != 0);
  font.setItalic(ValInt(s.italic) != 0);
  font.setPointSize(static_cast<int>(size));
  return font;
}

void Fonts(QWidget& form) {
  try {
    // The error ends here, so a caller such as FModuBuild goes on with the fonts the controls had.
    Walk(form, SettingsFont());
  } catch (const RuntimeError& e) {
    ShowErrorBox(e.Description());
  }
}

}  // namespace qxd
