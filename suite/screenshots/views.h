// The views the screenshot command renders. A view is a name (the PNG is
// "<name>.png"), a line saying what it shows, and a function that makes the
// form ready to be shown: loaded, filled, sized. The command shows it
// offscreen, draws it with a window frame and caption, and saves it.
//
// To add a view, put a .cpp file into this folder with
//   const bool registered = qxd::RegisterScreenshotView({"m000f_normal",
//       "Start form, ordinary edition", [] { ...; return std::unique_ptr<qxd::Form>(form); }});
// (the folder's sources are gathered by the build). Each view starts from a
// fresh run state (edition 0, AppDir = the command's folder, where the clips
// lie) and default font settings, with the settings hives in a scratch folder.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/widgets/form.h"

namespace qxd {

struct ScreenshotView {
  std::string name;
  std::string description;
  std::function<std::unique_ptr<Form>()> make;
};

bool RegisterScreenshotView(ScreenshotView view);
// In the order of their names.
std::vector<ScreenshotView> ScreenshotViews();

}  // namespace qxd
