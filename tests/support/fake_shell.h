// A shell that starts nothing: it records every open and start and answers
// from a script, in place of the real one while alive.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace qxd::test {

struct RecordedOpen {
  std::string file;
  std::string parameters;
  int showState = 0;
  bool start = false;  // through Start (a process id asked for) rather than Open
  long result = 0;     // what the shell answered (the process id for Start)
  long pid = 0;        // the process id of the started program (0 when the open failed)
};

class FakeShell : public Shell {
 public:
  FakeShell();
  ~FakeShell() override;

  // Answers the next opens in order; without one an open succeeds
  // (shell_result::kSuccess). A successful open starts "a process" with the
  // next id (1001, 1002, ...), which LastStartedPid gives.
  long Open(const std::string& file, const std::string& parameters, int showState) override;
  // Answers the next starts with the scripted process ids (a value of 0 or
  // below throws RuntimeError with that number negated, 53 when it is 0);
  // without one, ids 1001, 1002, ...
  long Start(const std::string& file, const std::string& parameters, int showState) override;
  long LastStartedPid() const override { return lastPid_; }

  void Answer(long result) { answers_.push_back(result); }
  void AnswerPid(long pid) { pids_.push_back(pid); }

  std::vector<RecordedOpen> opens;
  // Runs after each open or start is recorded (for instance to make a fake
  // window appear).
  std::function<void(const RecordedOpen&)> onOpen;

 private:
  std::deque<long> answers_;
  std::deque<long> pids_;
  long nextPid_ = 1001;
  long lastPid_ = 0;
  PortOverride<Shell> override_;
};

}  // namespace qxd::test
