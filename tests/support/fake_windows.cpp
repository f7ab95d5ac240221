/*
 * Keeps a window list that stands in for the display and answers title lookups by walking it from
 * the end, where the topmost window is. A lookup is recorded first and then handed to a hook that
 * may change the list, so the answer already reflects that change. Calls that take a handle go
 * through Find.
 */
#include "tests/support/fake_windows.h"

#include <algorithm>

namespace qxd::test {

FakeWindows::FakeWindows() : override_(WindowsPort(), *this) {}
FakeWindows::~FakeWindows() = default;

WindowHandle FakeWindows::FindByTitle(const std::string& title) {
  lookups.push_back(title);
  if (beforeLookup) beforeLookup(*this);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (it->title == title) return it->handle;
  return 0;
}

std::vector<WindowHandle> FakeWindows::FindAllByTitle(const std::string& title) {
  lookups.push_back(title);
  if (beforeLookup) beforeLookup(*this);
  std::vector<WindowHandle> out;
  // Gives the topmost first, so the first entry is the one FindByTitle would choose.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (it->title == title) out.push_back(it->handle);
  return out;
}

long FakeWindows::ProcessOf(WindowHandle window) {
  const FakeWindow* w = Find(window);
  // A window that has gone and one that does not tell its process both give 0.
  return w ? w->pid : 0;
}

bool FakeWindows::ShowNormal(WindowHandle window) {
  // Recorded before the search, so an attempt on a window that has gone is seen too.
  showCalls.push_back(window);
  FakeWindow* w = Find(window);
  if (!w) return false;
  w->shown = true;
  return true;
}

WindowHandle FakeWindows::Add(const std::string& title, bool shown, long pid) {
  // Handles count up and are not given out again after a removal, so an old handle finds nothing.
  windows.push_back({next_++, title, shown, pid});
  return windows.back().handle;
}

void FakeWindows::Remove(WindowHandle window) {
  windows.erase(std::remove_if(windows.begin(), windows.end(), [&](const FakeWindow& w) { return w.handle == window; }),
                windows.end());
}

void FakeWindows::RemoveTitled(const std::string& title) {
  windows.erase(std::remove_if(windows.begin(), windows.end(), [&](const FakeWindow& w) { return w.title == title; }),
                windows.end());
}

// The pointer leads into the vector, so adding or removing a window can invalidate it.
FakeWindow* FakeWindows::Find(WindowHandle window) {
  for (FakeWindow& w : windows)
    if (w.handle == window) return &w;
  return nullptr;
}

}  // namespace qxd::test
