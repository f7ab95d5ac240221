// The font settings of the suite's user interface, read once at start-up from
// section "mainte" of the per-user settings. Each field is the stored text, or
// its default when the setting is empty or missing (the default is not written
// back). The fields are read by the forms' font routine and the generic dialog.
#pragma once

#include <string>

namespace qxd {

constexpr const char* kDefaultFontName = "ＭＳ ゴシック";

struct FontSettings {
  std::string bold = "0";                      // "FontBold"
  std::string italic = "0";                    // "FontItalic"
  std::string name = kDefaultFontName;         // "FontName"
  std::string size = "11";                     // "FontSize"
  std::string toolbarBold = "0";               // "ActiveBarFontBold" (loaded only)
  std::string toolbarItalic = "0";             // "ActiveBarFontItalic"
  std::string toolbarName = kDefaultFontName;  // "ActiveBarFontName"
  std::string toolbarSize = "11";              // "ActiveBarFontSize"
};

// The settings of the process (the defaults until LoadFontSettings runs).
FontSettings& TheFontSettings();
// Back to the defaults (tests).
void ResetFontSettings();

// Reads the eight keys under Run().SettingsAppName, section "mainte". A
// failure of the settings store is a RuntimeError for the caller.
void LoadFontSettings();

}  // namespace qxd
