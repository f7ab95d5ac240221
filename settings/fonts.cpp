/*
 * Keeps one process-wide set of font texts, filled from the settings store. LoadFontSettings takes
 * the application name from the run state, so that name has to be set before it runs.
 */
#include "settings/fonts.h"

#include "log/run_state.h"
#include "settings/user_settings.h"

namespace qxd {
namespace {

FontSettings gFonts;

void Read(const char* key, std::string& field, const std::string& deflt) {
  std::string value = GetSetting(Run().SettingsAppName, "mainte", key, "");
  field = value.empty() ? deflt : value;
}

}  // namespace

FontSettings& TheFontSettings() {
  return gFonts;
}

void ResetFontSettings() {
  gFonts = FontSettings{};
}

void LoadFontSettings() {
  const FontSettings d;
  FontSettings f;
  Read("FontBold", f.bold, d.bold);
  Read("FontItalic", f.italic, d.italic);
  Read("FontName", f.name, d.name);
  Read("FontSize", f.size, d.size);
  Read("ActiveBarFontBold", f.toolbarBold, d.toolbarBold);
  Read("ActiveBarFontItalic", f.toolbarItalic, d.toolbarItalic);
  Read("ActiveBarFontName", f.toolbarName, d.toolbarName);
  Read("ActiveBarFontSize", f.toolbarSize, d.toolbarSize);
  // Assigned only after all eight reads, so a read that throws leaves the previous settings whole.
  gFonts = f;
}

}  // namespace qxd
