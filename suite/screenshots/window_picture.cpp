/*
 * Paints a window frame by hand round the grabbed client area of a form. The form's frame margins
 * fix the size of the image and the place of each part; the frame and title bar are drawn first,
 * then the client pixmap is set into the space left for it.
 */
#include "suite/screenshots/window_picture.h"

#include <QLinearGradient>
#include <QPainter>

#include "forms/fonts.h"

namespace qxd {

QImage WindowPicture(Form& form) {
  const QMargins m = form.FrameMargins();
  const QPixmap client = form.grab();
  // Counted in logical pixels, like the margins: at a device ratio of 2, a grab of 800 x 600
  // counts as 400 x 300.
  const QSize size = client.deviceIndependentSize().toSize();
  QImage img(size.width() + m.left() + m.right(), size.height() + m.top() + m.bottom(), QImage::Format_RGB32);
  QPainter p(&img);

  // Frame: light outer line, face colour, dark inner line.
  p.fillRect(img.rect(), QColor(0xD4, 0xD0, 0xC8));
  // Dark grey runs round the outermost pixels, then white one pixel further in along the top and
  // left. The -1 is needed because drawRect with a thin pen reaches one pixel beyond the
  // rectangle's size.
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.drawRect(img.rect().adjusted(0, 0, -1, -1));
  p.setPen(Qt::white);
  p.drawLine(1, 1, img.width() - 2, 1);
  p.drawLine(1, 1, 1, img.height() - 2);

  // Title bar.
  const QRect bar(m.left(), m.left(), img.width() - m.left() - m.right(), m.top() - m.left() - 1);
  QLinearGradient g(bar.topLeft(), bar.topRight());
  g.setColorAt(0, QColor(0x0A, 0x24, 0x6A));
  g.setColorAt(1, QColor(0xA6, 0xCA, 0xF0));
  p.fillRect(bar, g);
  const int iconSize = 16;
  const QRect iconRect(bar.left() + 2, bar.top() + (bar.height() - iconSize) / 2, iconSize, iconSize);
  p.drawPixmap(iconRect, form.windowIcon().pixmap(iconSize, iconSize));
  QFont title(InstalledFontFamily("ＭＳ ゴシック"));
  title.setPixelSize(12);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  const QRect closeBox(bar.right() - 17, bar.top() + 2, 16, bar.height() - 4);
  p.drawText(bar.adjusted(iconSize + 6, 0, -closeBox.width() - 4, 0), Qt::AlignVCenter | Qt::AlignLeft,
             form.windowTitle());
  p.fillRect(closeBox, QColor(0xD4, 0xD0, 0xC8));
  p.setPen(Qt::black);
  p.drawRect(closeBox.adjusted(0, 0, -1, -1));
  p.drawLine(closeBox.left() + 4, closeBox.top() + 4, closeBox.right() - 4, closeBox.bottom() - 4);
  p.drawLine(closeBox.right() - 4, closeBox.top() + 4, closeBox.left() + 4, closeBox.bottom() - 4);

  p.drawPixmap(m.left(), m.top(), client);
  return img;
}

}  // namespace qxd
