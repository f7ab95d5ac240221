/*
 * Plays a decoded clip by stepping a frame index on a timer and repainting. Open decodes into
 * clip_, Key derives the painted copies in shown_, Play sets the range and starts timer_, and Tick
 * moves current_ until the passes run out. Painting reads shown_ and current_ alone, so both are
 * reset together on Close.
 */
#include "forms/widgets/animation.h"

#include <QPainter>

#include "forms/widgets/twips.h"

namespace qxd {

AnimationPlayer::AnimationPlayer(QWidget* parent) : QWidget(parent), Control(static_cast<QWidget&>(*this)) {
  SetBackColor(vbcolor::kButtonFace);
  timer_.setTimerType(Qt::CoarseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void AnimationPlayer::Open(const std::string& file) {
  // Closing first means that a file that fails to decode leaves the player empty, not showing the
  // old clip.
  Close();
  clip_ = ReadAviClipFile(file);
  Key();
  if (!center_) {
    SetWidth(PixelsToTwipsX(clip_.width));
    SetHeight(PixelsToTwipsY(clip_.height));
  }
  update();
  if (autoPlay_) Play();
}

void AnimationPlayer::Close() {
  Stop();
  clip_ = AviClip{};
  shown_.clear();
  current_ = 0;
  update();
}

void AnimationPlayer::Play(int repeat, int from, int to) {
  if (!IsOpen()) return;
  const int last = FrameCount() - 1;
  from_ = std::clamp(from, 0, last);
  to_ = to < 0 ? last : std::clamp(to, from_, last);
  repeatsLeft_ = repeat;
  if (repeat == 0) return;
  current_ = from_;
  update();
  if (from_ == to_) return;  // a single frame has nothing to move through
  timer_.start(clip_.frameMs);
  emit Started();
}

void AnimationPlayer::Stop() {
  if (!timer_.isActive()) return;
  timer_.stop();
  emit Stopped();
}

void AnimationPlayer::Tick() {
  if (current_ < to_) {
    ++current_;
  } else {
    // A pass is counted when its last frame has been shown: with repeat 2 over frames 0 to 2 the
    // order is 0, 1, 2, 0, 1, 2, then a stop on frame 2. A repeat of -1 is never counted down.
    if (repeatsLeft_ > 0 && --repeatsLeft_ == 0) {
      Stop();
      return;
    }
    current_ = from_;
  }
  update();
}

void AnimationPlayer::SetAutoPlay(bool on) {
  // Worked out before autoPlay_ changes, because only a switch from off to on starts an open, idle
  // clip.
  const bool start = on && !autoPlay_ && IsOpen() && !IsPlaying();
  autoPlay_ = on;
  if (start) Play();
}

void AnimationPlayer::SetCenter(bool on) {
  center_ = on;
  update();
}

void AnimationPlayer::SetBackStyle(int style) {
  backStyle_ = style;
  ApplyColors();
  Key();
  update();
}

void AnimationPlayer::Key() {
  // Starts from the untouched frames, so going back to opaque restores the keyed pixels.
  shown_ = clip_.frames;
  if (backStyle_ != 0 || shown_.empty()) return;
  const QRgb key = clip_.frames.front().pixel(0, 0);
  for (QImage& img : shown_) {
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      // Alpha is masked out of the comparison; writing 0 makes the pixel fully transparent.
      for (int x = 0; x < img.width(); ++x)
        if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
    }
  }
}

QImage AnimationPlayer::CurrentImage() const {
  if (shown_.empty()) return {};
  return shown_[static_cast<std::size_t>(current_)];
}

void AnimationPlayer::paintEvent(QPaintEvent*) {
  if (shown_.empty()) return;
  QPainter painter(this);
  const QImage& img = shown_[static_cast<std::size_t>(current_)];
  const QPoint at = center_ ? QPoint((width() - img.width()) / 2, (height() - img.height()) / 2) : QPoint(0, 0);
  painter.drawImage(at, img);
}

}  // namespace qxd
