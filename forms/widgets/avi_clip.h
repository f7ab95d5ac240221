// The AVI clips the animation player plays: a RIFF "AVI " file with one video
// stream of uncompressed 8-bit (with palette) or 24-bit frames, or RLE8
// frames (key frames and delta frames), palette changes, no sound, as the
// platform's animation control plays them.
//
// ReadAviClip decodes every frame at once, so a damaged or unsupported file is
// refused when it is opened, never while it plays.
#pragma once

#include <QImage>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace qxd {

// The error of a clip that cannot be played (run-time error 35752,
// "AVI ファイルを開けません。"); Reason() says why, for logs and tests.
class AviError : public RuntimeError {
 public:
  explicit AviError(std::string reason);
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

constexpr long kAviCannotOpen = 35752;

struct AviClip {
  int width = 0;
  int height = 0;
  int frameMs = 100;           // time each frame is shown
  std::vector<QImage> frames;  // QImage::Format_RGB32, top row first
};

// Limits that keep a hostile file from taking the machine.
constexpr int kAviMaxSide = 4096;
constexpr long long kAviMaxDecodedBytes = 256LL * 1024 * 1024;
constexpr long long kAviMaxFileBytes = 64LL * 1024 * 1024;

AviClip ReadAviClip(std::string_view bytes);
// Reads the file (resolved without regard to case) and decodes it.
AviClip ReadAviClipFile(const std::string& path);

}  // namespace qxd
