// The animation player on clips written in the test.
#include "forms/widgets/animation.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "forms/widgets/form.h"
#include "suite/avigen/avi_writer.h"
#include "tests/support/fake_screen.h"
#include "tests/support/temp_dir.h"

namespace qxd {
namespace {

// Four frames of 6 x 4, each one colour (frame f has colour f + 1), on a
// background colour 0 in the top-left pixel.
std::string FourFrames(unsigned rate) {
  avi::Clip c;
  c.width = 6;
  c.height = 4;
  c.rate = rate;
  c.palette = {{240, 240, 240}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  for (int f = 0; f < 4; ++f) {
    // Holds 24 palette indices, one for each pixel of 6 x 4. Index 0 is kept for the first pixel
    // alone, so a test can tell the background from the picture.
    std::vector<std::uint8_t> px(24, static_cast<std::uint8_t>(f + 1));
    px[0] = 0;
    c.frames.push_back(px);
  }
  return avi::WriteAvi(c);
}

class Host : public Form {
 public:
  Host() : Form("Host") { SetClientSize(3000, 3000); }
};

TEST(AnimationPlayer, OpensPlaysAndStops) {
  test::FakeScreen screen;
  test::TempDir dir;
  // The file is written as Wait.avi and opened below as wait.avi, so Open has to find it without
  // regard to case.
  test::WriteFile(dir / "Wait.avi", FourFrames(50));
  Host host;
  AnimationPlayer player(&host);
  player.SetName("Animation1");
  player.Move(100, 100, 3000, 3000);
  player.Open(dir / "wait.avi");
  EXPECT_TRUE(player.IsOpen());
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.FrameCount(), 4);
  // 1000 ms / 50 frames a second = 20 ms.
  EXPECT_EQ(player.FrameMs(), 20);
  EXPECT_EQ(player.Width(), 6 * 15);  // without Center it takes the frame size
  EXPECT_EQ(player.Height(), 4 * 15);
  // Open already shows frame 0 before any Play: pixel (3, 3) holds palette entry 1, red.
  EXPECT_EQ(player.CurrentImage().pixel(3, 3), qRgb(255, 0, 0));

  host.Show();
  QSignalSpy stopped(&player, &AnimationPlayer::Stopped);
  player.Play(2);  // twice through the four frames, then it stops
  EXPECT_TRUE(player.IsPlaying());
  // Two rounds of 4 frames at 20 ms take about 160 ms; the wait runs the event loop, and 5000 ms
  // is only its upper limit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return stopped.count() == 1; }, 5000));
  EXPECT_EQ(player.CurrentFrame(), 3);

  player.Play();  // forever
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.CurrentFrame() == 2; }, 5000));
  player.Stop();
  EXPECT_FALSE(player.IsPlaying());
  // 60 ms is three frame times. A player still running would move about three frames on, and with
  // four in the clip it would not be back at the same one.
  const int at = player.CurrentFrame();
  QTest::qWait(60);
  EXPECT_EQ(player.CurrentFrame(), at);

  player.Close();
  EXPECT_FALSE(player.IsOpen());
  EXPECT_TRUE(player.CurrentImage().isNull());
}

TEST(AnimationPlayer, AutoPlayCenterAndTransparency) {
  test::TempDir dir;
  test::WriteFile(dir / "Wait.avi", FourFrames(100));
  Host host;
  AnimationPlayer player(&host);
  player.Move(0, 0, 1500, 1500);
  player.SetCenter(true);
  player.SetBackStyle(0);
  // Set before Open, which then starts playing without a Play call.
  player.SetAutoPlay(true);
  player.Open(dir / "Wait.avi");
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(player.Width(), 1500);                          // centred: the control keeps its size
  EXPECT_EQ(qAlpha(player.CurrentImage().pixel(0, 0)), 0);  // the background colour
  EXPECT_EQ(qAlpha(player.CurrentImage().pixel(1, 0)), 255);
  player.SetAutoPlay(false);
  player.Stop();
  EXPECT_FALSE(player.IsPlaying());
}

TEST(AnimationPlayer, ADamagedFileIsAnErrorAndLeavesItClosed) {
  test::TempDir dir;
  std::string bytes = FourFrames(10);
  test::WriteFile(dir / "Bad.avi", bytes.substr(0, bytes.size() / 2));
  Host host;
  AnimationPlayer player(&host);
  // A whole clip is opened first, so the loop also shows that a failed Open closes what was open
  // before. The lambda writes the file and hands over its path before Open is entered.
  player.Open([&] {
    test::WriteFile(dir / "Good.avi", bytes);
    return dir / "Good.avi";
  }());
  for (const std::string& file : {dir / "Bad.avi", dir / "Missing.avi"}) {
    try {
      player.Open(file);
      ADD_FAILURE() << file;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), 35752);
    }
    EXPECT_FALSE(player.IsOpen());
    player.Play();  // nothing to play
    EXPECT_FALSE(player.IsPlaying());
  }
}

}  // namespace
}  // namespace qxd
