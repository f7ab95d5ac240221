/*
 * Collects the views registered during static initialisation and hands out copies sorted by name.
 */
#include "suite/screenshots/views.h"

#include <algorithm>

namespace qxd {
namespace {

// Being local, the list is constructed by the first registration, whichever source file is
// initialised first.
std::vector<ScreenshotView>& All() {
  static std::vector<ScreenshotView> views;
  return views;
}

}  // namespace

bool RegisterScreenshotView(ScreenshotView view) {
  All().push_back(std::move(view));
  return true;
}

std::vector<ScreenshotView> ScreenshotViews() {
  std::vector<ScreenshotView> views = All();
  std::sort(views.begin(), views.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return views;
}

}  // namespace qxd
