// Writes AVI clips of the kinds the animation player plays: one video stream
// of uncompressed 8-bit (palette), uncompressed 24-bit or RLE8 frames, no
// sound. Used to make the clips the tool ships and the test fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qxd::avi {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

enum class Encoding { Raw8, Raw24, Rle8 };

struct Clip {
  int width = 0;
  int height = 0;
  unsigned rate = 10;  // frames per `scale` seconds
  unsigned scale = 1;
  Encoding encoding = Encoding::Rle8;
  bool bottomUp = true;      // uncompressed frames may be stored top-down
  std::vector<Rgb> palette;  // 8-bit kinds, at most 256 entries
  // One frame each, top row first: width * height palette indices (8-bit
  // kinds) or width * height * 3 bytes R, G, B (24-bit).
  std::vector<std::vector<std::uint8_t>> frames;
  // RLE8: frames after the first carry only what changed (delta frames).
  bool deltas = true;
};

// The RLE8 data of one frame; with previous, pixels equal to it are skipped.
std::string EncodeRle8(const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>* previous, int width,
                       int height);

// The whole file.
std::string WriteAvi(const Clip& clip);

}  // namespace qxd::avi
