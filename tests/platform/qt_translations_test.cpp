// Qt's own dialogs and buttons in Japanese, as the forms are.
#include "platform/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include "tests/support/temp_dir.h"

namespace qxd {
namespace {

// Must run before the next test: it needs a process in which the Japanese texts are not installed
// yet.
TEST(QtTranslations, AMissingFileLeavesQtsTextsAsTheyAre) {
  test::TempDir empty;
  EXPECT_FALSE(InstallQtTranslations(QString::fromStdString(empty.Str())));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST(QtTranslations, TheFolderBrowserAndTheStandardButtonsSpeakJapanese) {
  ASSERT_TRUE(InstallQtTranslations()) << "qtbase_ja.qm (qt6-translations-l10n) is not installed";
  EXPECT_TRUE(InstallQtTranslations()) << "a second call keeps the first";

  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // The untranslated caption may come with or without its mnemonic, so both spellings are ruled
  // out.
  EXPECT_NE(buttons.button(QDialogButtonBox::Cancel)->text(), "Cancel");
  EXPECT_NE(buttons.button(QDialogButtonBox::Cancel)->text(), "&Cancel");

  QFileDialog browser(nullptr, "folder", "/");
  // Only Qt's own dialog has child widgets; a native one would leave the labels below unfound.
  browser.setOption(QFileDialog::DontUseNativeDialog);
  browser.setFileMode(QFileDialog::Directory);
  const auto* lookIn = browser.findChild<QLabel*>("lookInLabel");
  ASSERT_NE(lookIn, nullptr);
  EXPECT_FALSE(lookIn->text().contains("Look in"));
  const QString shown = lookIn->text() + browser.findChild<QLabel*>("fileTypeLabel")->text();
  bool japanese = false;
  // Kana and kanji lie from 0x3000 upwards and Latin letters far below, so a single such character
  // proves a translated label.
  for (const QChar c : shown) japanese = japanese || c.unicode() >= 0x3000;
  EXPECT_TRUE(japanese) << shown.toStdString();
}

}  // namespace
}  // namespace qxd
