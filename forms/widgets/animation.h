// The animation player: shows an AVI clip (see avi_clip.h for the kinds it
// plays) frame by frame at the clip's rate, without sound, as the platform's
// animation control did.
//
//   Open(file)   decodes the whole clip; a missing, damaged or unsupported
//                file throws RuntimeError 35752 and leaves the player closed.
//                Without Center the control takes the size of the frames;
//                with AutoPlay the clip starts at once, repeating forever.
//   Play(repeat, from, to)  repeat -1 is forever; to -1 is the last frame.
//   Stop()       keeps the frame shown; Close() empties the player.
//   BackStyle    1 (default) opaque; 0 transparent: the colour of the first
//                frame's top-left pixel lets the container show through.
// Playing costs one timer tick per frame; a stopped or closed player none.
#pragma once

#include <QTimer>
#include <QWidget>

#include "forms/widgets/avi_clip.h"
#include "forms/widgets/control.h"

namespace qxd {

class AnimationPlayer : public QWidget, public Control {
  Q_OBJECT
 public:
  explicit AnimationPlayer(QWidget* parent);

  void Open(const std::string& file);
  void Close();
  void Play(int repeat = -1, int from = 0, int to = -1);
  void Stop();

  bool AutoPlay() const { return autoPlay_; }
  void SetAutoPlay(bool on);
  bool Center() const { return center_; }
  void SetCenter(bool on);
  int BackStyle() const { return backStyle_; }
  void SetBackStyle(int style);

  bool IsOpen() const { return !clip_.frames.empty(); }
  bool IsPlaying() const { return timer_.isActive(); }
  int FrameCount() const { return static_cast<int>(clip_.frames.size()); }
  int CurrentFrame() const { return current_; }
  int FrameMs() const { return clip_.frameMs; }
  // The picture shown now (null when closed).
  QImage CurrentImage() const;

 signals:
  void Started();
  void Stopped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool FillsBackground() const override { return backStyle_ != 0; }

 private:
  void Tick();
  void Key();

  AviClip clip_;
  std::vector<QImage> shown_;  // the frames as painted (keyed when transparent)
  QTimer timer_;
  int current_ = 0;
  int from_ = 0, to_ = 0, repeatsLeft_ = -1;
  bool autoPlay_ = false;
  bool center_ = false;
  int backStyle_ = 1;
};

}  // namespace qxd
