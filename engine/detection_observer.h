// Someone who watches the detection step by step (the explanation of a data
// folder that qxstatus gives). While one watches, the detection is read-only:
// nothing is recorded, no setting is written, no installer runs and the
// installed list is opened for reading only; the rules are the same code.
#pragma once

#include <optional>
#include <string>

#include "platform/datetime.h"

namespace qxd {

// One file of the list looked at by the comparison.
struct CompareNote {
  std::string folder, name;          // as the list has them, lower-cased
  VbDate listDate = 0;
  long long listedSize = 0;
  std::optional<long long> actualSize;     // nothing: not in the data folder
  std::optional<VbDate> installedDate;     // nothing: no installed row (or not looked at)
  std::string verdict;               // why the comparison went on or answered
};

class DetectionObserver {
 public:
  virtual ~DetectionObserver() = default;
  // The detection of a kind begins ("標準改訂", ...).
  virtual void Kind(const std::string&) {}
  virtual void Compared(const CompareNote&) {}
  // The standard archive's level marker (read false: none, level 22 / year 0 taken).
  virtual void Marker(bool, long, long) {}
  // The level check of the installed standard database.
  virtual void LevelCheck(const std::string&, bool, bool) {}
  // The run would record the list entries of folder and pattern as installed.
  virtual void WouldRecord(const std::string&, const std::string&) {}
  // Anything else worth saying.
  virtual void Note(const std::string&) {}
};

// The observer of the detection under way; null in a real run.
DetectionObserver*& DetectionWatch();
inline bool DetectionReadOnly() { return DetectionWatch() != nullptr; }

// Tells the observer, when there is one.
template <typename F>
void Tell(F&& f) {
  if (DetectionObserver* o = DetectionWatch()) f(*o);
}

}  // namespace qxd
