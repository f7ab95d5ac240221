/*
 * Paints the frames of two short animations with QPainter and turns them into RLE8 clips. WaitClip
 * and FileCopyClip each start every frame from a blank image and collect the images in order.
 * FromImages then gives the whole clip one palette and replaces each pixel by its index.
 */
#include "suite/avigen/clips.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <map>
#include <stdexcept>

namespace qxd::avi {
namespace {

const QColor kFace(0xF0, 0xF0, 0xF0);

// Frames drawn without smoothing use a handful of colours; each distinct
// colour becomes a palette entry.
Clip FromImages(const std::vector<QImage>& images, unsigned rate) {
  // The first image sets the size for all, so the list must not be empty and the images must be
  // equally large.
  Clip clip;
  clip.width = images.front().width();
  clip.height = images.front().height();
  clip.rate = rate;
  clip.encoding = Encoding::Rle8;
  std::map<QRgb, std::uint8_t> index;
  auto indexOf = [&](QRgb c) {
    // The alpha byte is set to opaque so that it cannot split one colour into two entries.
    c |= 0xFF000000;
    auto it = index.find(c);
    if (it != index.end()) return it->second;
    // Indices are one byte, so a 257th colour throws instead of wrapping round to 0.
    if (index.size() == 256) throw std::runtime_error("more than 256 colours");
    const auto i = static_cast<std::uint8_t>(index.size());
    index[c] = i;
    clip.palette.push_back({static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                            static_cast<std::uint8_t>(qBlue(c))});
    return i;
  };
  indexOf(kFace.rgb());  // entry 0 is the background
  for (const QImage& img : images) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(clip.width) * clip.height);
    for (int y = 0; y < clip.height; ++y)
      for (int x = 0; x < clip.width; ++x)
        frame[static_cast<std::size_t>(y) * clip.width + x] = indexOf(img.pixel(x, y));
    clip.frames.push_back(std::move(frame));
  }
  return clip;
}

QImage Blank(int w, int h) {
  // A new QImage holds undefined pixels, so the fill must come before any drawing.
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(kFace);
  return img;
}

// x and y are the top left corner of the tab. The front of an open folder leans to the right and
// reaches 6 pixels beyond the back.
void Folder(QPainter& p, int x, int y, bool open) {
  const QColor edge(0x9A, 0x6E, 0x12), body(0xF4, 0xC4, 0x42), back(0xE0, 0xA8, 0x2A);
  p.setPen(edge);
  p.setBrush(back);
  p.drawRect(x, y, 14, 6);       // tab
  p.drawRect(x, y + 5, 44, 30);  // back
  p.setBrush(body);
  if (open) {
    QPolygon front;
    front << QPoint(x + 4, y + 13) << QPoint(x + 50, y + 13) << QPoint(x + 44, y + 35) << QPoint(x, y + 35);
    p.drawPolygon(front);
  } else {
    p.drawRect(x, y + 9, 44, 26);
  }
}

// The origin moves to cx, cy before the rotation, so the sheet turns about its own centre.
// Restoring the painter keeps the transform, pen and brush from affecting later drawing.
void Sheet(QPainter& p, int cx, int cy, int tilt) {
  p.save();
  p.translate(cx, cy);
  p.rotate(tilt);
  p.setPen(QColor(0x50, 0x50, 0x50));
  p.setBrush(Qt::white);
  p.drawRect(-8, -10, 16, 20);
  p.setPen(QColor(0x4A, 0x78, 0xC8));
  for (int i = 0; i < 4; ++i) p.drawLine(-5, -6 + 4 * i, 5, -6 + 4 * i);
  p.restore();
}

}  // namespace

// The dots keep their places; their colour and size change. With as many frames as dots the head
// goes round exactly once, so the last frame leads back to the first.
Clip WaitClip() {
  constexpr int kSize = 48, kDots = 8, kFrames = 8;
  std::vector<QImage> images;
  for (int f = 0; f < kFrames; ++f) {
    QImage img = Blank(kSize, kSize);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    for (int d = 0; d < kDots; ++d) {
      // Adding kDots keeps the remainder from going negative: in frame 2, dot 5 has age (2 - 5 +
      // 8) % 8 = 5.
      const int age = (f - d + kDots) % kDots;  // 0 is the head of the trail
      // The quarter turn taken off puts dot 0 at the top, and as y grows downwards, the head moves
      // clockwise.
      const double a = 2 * M_PI * d / kDots - M_PI / 2;
      // Older dots fade towards the background: age 1 gives 59, age 6 gives 199, and age 7 would
      // give 227 but is held at 216, still darker than the face grey of 240.
      const int shade = std::min(0xD8, 0x1F + age * 0x1C);
      p.setBrush(age == 0 ? QColor(0x1F, 0x4E, 0x9A) : QColor(shade, shade, std::min(0xE8, shade + 0x20)));
      const int r = age == 0 ? 5 : 4;
      p.drawEllipse(QPoint(kSize / 2 + static_cast<int>(std::lround(16 * std::cos(a))),
                           kSize / 2 + static_cast<int>(std::lround(16 * std::sin(a)))),
                    r, r);
    }
    images.push_back(img);
  }
  return FromImages(images, 10);
}

Clip FileCopyClip() {
  constexpr int kWidth = 272, kHeight = 60, kFrames = 16;
  std::vector<QImage> images;
  for (int f = 0; f < kFrames; ++f) {
    QImage img = Blank(kWidth, kHeight);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    Folder(p, 14, 18, true);
    Folder(p, 208, 18, false);
    // Dividing by kFrames - 1 lets t reach 1 in the last frame. In frame 5, t is 1/3, which puts
    // the sheet at 102, 9 with a tilt of -10 degrees.
    const double t = static_cast<double>(f) / (kFrames - 1);
    const int cx = static_cast<int>(std::lround(44 + t * (218 - 44)));
    const int cy = static_cast<int>(std::lround(26 - 20 * std::sin(M_PI * t)));
    // Drawn after the folders, so that the sheet passes in front of them.
    Sheet(p, cx, cy, static_cast<int>(std::lround(-30 + 60 * t)));
    images.push_back(img);
  }
  return FromImages(images, 15);
}

}  // namespace qxd::avi
