// The AVI reader on clips written by the project's own writer, hand-made RLE8
// data, and damaged files.
#include "forms/widgets/avi_clip.h"

#include <gtest/gtest.h>

#include <random>

#include "suite/avigen/avi_writer.h"
#include "suite/avigen/clips.h"
#include "tests/support/temp_dir.h"

namespace qxd {
namespace {

using avi::Clip;
using avi::Encoding;

// A clip of w x h whose frame f has pixel (x, y) = (x + 2y + f) % colours.
Clip Pattern(Encoding encoding, int w, int h, int frames, int colours = 7) {
  Clip c;
  c.width = w;
  c.height = h;
  c.encoding = encoding;
  c.rate = 20;
  for (int i = 0; i < colours; ++i)
    c.palette.push_back({static_cast<std::uint8_t>(30 * i), static_cast<std::uint8_t>(255 - 30 * i),
                         static_cast<std::uint8_t>(i * 11)});
  for (int f = 0; f < frames; ++f) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int v = (x + 2 * y + f) % colours;
        if (encoding == Encoding::Raw24) {
          px.push_back(static_cast<std::uint8_t>(v * 20));
          px.push_back(static_cast<std::uint8_t>(x));
          px.push_back(static_cast<std::uint8_t>(y));
        } else {
          px.push_back(static_cast<std::uint8_t>(v));
        }
      }
    c.frames.push_back(px);
  }
  return c;
}

QRgb Expected(const Clip& c, int f, int x, int y) {
  const std::size_t p = static_cast<std::size_t>(y) * c.width + x;
  if (c.encoding == Encoding::Raw24) return qRgb(c.frames[f][3 * p], c.frames[f][3 * p + 1], c.frames[f][3 * p + 2]);
  const avi::Rgb& e = c.palette[c.frames[f][p]];
  return qRgb(e.r, e.g, e.b);
}

void ExpectSame(const Clip& c, const AviClip& got) {
  ASSERT_EQ(got.width, c.width);
  ASSERT_EQ(got.height, c.height);
  ASSERT_EQ(got.frames.size(), c.frames.size());
  for (std::size_t f = 0; f < c.frames.size(); ++f)
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(got.frames[f].pixel(x, y) | 0xFF000000, Expected(c, static_cast<int>(f), x, y))
            << "frame " << f << " at " << x << "," << y;
}

TEST(AviClip, PlaysEveryKindItWrites) {
  struct Case {
    Encoding encoding;
    bool bottomUp;
    bool deltas;
    int w, h;
  } cases[] = {
      {Encoding::Raw8, true, false, 13, 5},  {Encoding::Raw8, false, false, 8, 3},
      {Encoding::Raw24, true, false, 7, 4},  {Encoding::Raw24, false, false, 5, 6},
      {Encoding::Rle8, true, false, 300, 4}, {Encoding::Rle8, true, true, 31, 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.encoding));
    Clip c = Pattern(k.encoding, k.w, k.h, 4);
    c.bottomUp = k.bottomUp;
    c.deltas = k.deltas;
    AviClip got = ReadAviClip(avi::WriteAvi(c));
    ExpectSame(c, got);
    EXPECT_EQ(got.frameMs, 50);
  }
}

TEST(AviClip, DeltaFramesKeepWhatDidNotChange) {
  // A still picture with one moving dot, and whole rows that never change.
  Clip c = Pattern(Encoding::Rle8, 40, 12, 1);
  for (int f = 1; f < 6; ++f) {
    auto px = c.frames[0];
    px[static_cast<std::size_t>(6) * 40 + 5 * f] = 3;
    c.frames.push_back(px);
  }
  const std::string key = avi::EncodeRle8(c.frames[1], nullptr, 40, 12);
  const std::string delta = avi::EncodeRle8(c.frames[2], &c.frames[1], 40, 12);
  EXPECT_LT(delta.size(), key.size() / 4);  // the delta frame says little
  ExpectSame(c, ReadAviClip(avi::WriteAvi(c)));
}

// An RIFF file around one hand-made RLE8 frame of 4 x 2.
std::string WithRle8Frame(const std::string& frame) {
  Clip c = Pattern(Encoding::Rle8, 4, 2, 1);
  std::string file = avi::WriteAvi(c);
  const std::string real = avi::EncodeRle8(c.frames[0], nullptr, 4, 2);
  // Put the hand-made frame in place of the real one, sizes adjusted.
  std::size_t at = file.find(real);
  EXPECT_NE(at, std::string::npos);
  std::string out = file.substr(0, at) + frame + file.substr(at + real.size());
  auto put32 = [&](std::size_t pos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto get32 = [&](std::size_t pos) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(out[pos + i])) << (8 * i);
    return v;
  };
  const long diff = static_cast<long>(frame.size()) - static_cast<long>(real.size());
  // RIFF, movi LIST and the frame chunk carry sizes; idx1 is left stale (it is not read).
  put32(4, get32(4) + diff);
  const std::size_t movi = out.find("movi");
  put32(movi - 4, get32(movi - 4) + diff);
  put32(at - 4, static_cast<std::uint32_t>(frame.size()));
  return out;
}

TEST(AviClip, Rle8EscapesAsWritten) {
  // Bottom row: run of 2 x colour 1, absolute run 3,4,5 (padded), then end of line;
  // top row: delta 1 right, run of 3 x colour 6, end of bitmap.
  const std::string frame("\x02\x01\x00\x03\x03\x04\x05\x00\x00\x00\x00\x02\x01\x00\x03\x06\x00\x01", 18);
  AviClip clip = ReadAviClip(WithRle8Frame(frame));
  Clip c = Pattern(Encoding::Rle8, 4, 2, 1);
  auto colour = [&](int i) { return qRgb(c.palette[i].r, c.palette[i].g, c.palette[i].b); };
  const QImage& img = clip.frames[0];
  // Bottom row is row 1 of the picture; the run of five pixels is cut at the edge.
  EXPECT_EQ(img.pixel(0, 1) | 0xFF000000, colour(1));
  EXPECT_EQ(img.pixel(1, 1) | 0xFF000000, colour(1));
  EXPECT_EQ(img.pixel(2, 1) | 0xFF000000, colour(3));
  EXPECT_EQ(img.pixel(3, 1) | 0xFF000000, colour(4));
  EXPECT_EQ(img.pixel(0, 0) | 0xFF000000, colour(0));  // skipped by the delta
  EXPECT_EQ(img.pixel(1, 0) | 0xFF000000, colour(6));
  EXPECT_EQ(img.pixel(3, 0) | 0xFF000000, colour(6));
}

TEST(AviClip, RefusesWhatThePlayerCannotPlay) {
  Clip c = Pattern(Encoding::Rle8, 8, 8, 2);
  const std::string good = avi::WriteAvi(c);
  auto expectRefused = [](const std::string& bytes, const std::string& why) {
    try {
      ReadAviClip(bytes);
      ADD_FAILURE() << "accepted: " << why;
    } catch (const AviError& e) {
      EXPECT_EQ(e.Number(), 35752);
      EXPECT_EQ(e.Description(), "AVI ファイルを開けません。");
    }
  };
  expectRefused("", "empty");
  expectRefused("RIFF\x04\0\0\0WAVE", "not AVI");
  expectRefused(good.substr(0, good.size() - 10), "truncated");

  std::string sound = good;
  sound.replace(sound.find("vids"), 4, "auds");
  expectRefused(sound, "sound");

  std::string rle4 = good;
  const std::size_t strf = rle4.find("strf");
  rle4[strf + 8 + 16] = 2;  // BI_RLE4
  expectRefused(rle4, "RLE4");

  std::string huge = good;
  huge[strf + 8 + 4] = 0;
  huge[strf + 8 + 5] = 0;
  huge[strf + 8 + 6] = 1;  // width 65536
  expectRefused(huge, "too wide");
}

TEST(AviClip, DamagedBytesNeverCrash) {
  Clip c = Pattern(Encoding::Rle8, 16, 6, 3);
  const std::string good = avi::WriteAvi(c);
  for (std::size_t n = 0; n < good.size(); n += 3) {
    try {
      ReadAviClip(good.substr(0, n));
    } catch (const AviError&) {
    }
  }
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    std::string bad = good;
    for (int k = 0; k < 4; ++k) bad[rng() % bad.size()] = static_cast<char>(rng());
    try {
      AviClip clip = ReadAviClip(bad);
      EXPECT_FALSE(clip.frames.empty());
    } catch (const AviError&) {
    }
  }
}

TEST(AviClip, ShippedClipsAreRle8AndPlay) {
  test::TempDir dir;
  for (auto [name, clip] : {std::pair{"Wait.avi", avi::WaitClip()}, std::pair{"Filecopy.avi", avi::FileCopyClip()}}) {
    test::WriteFile(dir / name, avi::WriteAvi(clip));
    // Found without regard to case, as the forms name it.
    AviClip got = ReadAviClipFile(dir.Str() + "/" + std::string(name == std::string("Wait.avi") ? "WAIT.AVI" : name));
    ExpectSame(clip, got);
    EXPECT_GT(got.frames.size(), 4u);
    // Frames differ from each other: it moves.
    EXPECT_NE(got.frames[0], got.frames[1]);
  }
  EXPECT_THROW(ReadAviClipFile(dir / "Missing.avi"), AviError);
  EXPECT_THROW(ReadAviClipFile(dir.Str()), AviError);
}

}  // namespace
}  // namespace qxd
