// The explicit end of the process.
#include <gtest/gtest.h>

#include "db/program_end.h"

namespace qxd::test {
namespace {

// An ending that breaks its contract and returns.
class ReturningExit : public ProgramExit {
 public:
  void Exit(int) override {}
};

TEST(ProgramEndDeathTest, AnEndingThatReturnsStopsTheProcess) {
  EXPECT_DEATH(
      {
        ReturningExit returning;
        PortOverride<ProgramExit> use(ProgramExitPort(), returning);
        EndProgram(0);
      },
      "");
}

TEST(ProgramEndTest, TheEndingPutInPlaceGetsTheCode) {
  ThrowingProgramExit throwing;
  PortOverride<ProgramExit> use(ProgramExitPort(), throwing);
  try {
    EndProgram(7);
    FAIL() << "EndProgram returned";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 7);
  }
}

}  // namespace
}  // namespace qxd::test
