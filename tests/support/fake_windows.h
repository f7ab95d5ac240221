// A window list that a test fills, in place of the display while alive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace qxd::test {

struct FakeWindow {
  WindowHandle handle = 0;
  std::string title;
  bool shown = true;  // false while hidden or minimised
  long pid = 0;       // the process that shows it (0: it does not say)
};

class FakeWindows : public Windows {
 public:
  FakeWindows();
  ~FakeWindows() override;

  // The topmost (last added) window of that title.
  WindowHandle FindByTitle(const std::string& title) override;
  std::vector<WindowHandle> FindAllByTitle(const std::string& title) override;
  long ProcessOf(WindowHandle window) override;
  bool ShowNormal(WindowHandle window) override;

  // Adds a window on top of the others; its handle is given back.
  WindowHandle Add(const std::string& title, bool shown = true, long pid = 0);
  void Remove(WindowHandle window);
  void RemoveTitled(const std::string& title);
  FakeWindow* Find(WindowHandle window);

  std::vector<FakeWindow> windows;  // bottom first
  std::vector<std::string> lookups;  // the title of each FindByTitle and FindAllByTitle, in order
  std::vector<WindowHandle> showCalls;
  // Runs before each lookup is answered (for instance to make a window appear
  // on the fifth lookup).
  std::function<void(FakeWindows&)> beforeLookup;

 private:
  WindowHandle next_ = 0x2000001;
  PortOverride<Windows> override_;
};

}  // namespace qxd::test
