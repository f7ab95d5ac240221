#include "settings/fonts.h"

#include <map>

#include "log/run_state.h"
#include "platform/text.h"
#include "settings/user_settings.h"

namespace qxd {
namespace {

FontSettings gFonts;

void Read(const std::map<std::string, std::string>& stored, const char* key, std::string& field,
          const std::string& deflt) {
  const auto it = stored.find(LCase(key));
  field = it == stored.end() || it->second.empty() ? deflt : it->second;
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
  // One read of the section for the eight keys.
  const std::map<std::string, std::string> stored = GetAllSettings(Run().SettingsAppName, "mainte");
  Read(stored, "FontBold", f.bold, d.bold);
  Read(stored, "FontItalic", f.italic, d.italic);
  Read(stored, "FontName", f.name, d.name);
  Read(stored, "FontSize", f.size, d.size);
  Read(stored, "ActiveBarFontBold", f.toolbarBold, d.toolbarBold);
  Read(stored, "ActiveBarFontItalic", f.toolbarItalic, d.toolbarItalic);
  Read(stored, "ActiveBarFontName", f.toolbarName, d.toolbarName);
  Read(stored, "ActiveBarFontSize", f.toolbarSize, d.toolbarSize);
  gFonts = f;
}

}  // namespace qxd
