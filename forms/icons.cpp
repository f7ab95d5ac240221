/*
 * Paints the program's icons at run time instead of loading picture files. Each Draw function
 * paints one square image through Picture, in units of a sixteenth of its side, so one set of
 * coordinates serves all sizes. Build collects the 16 and 32 pixel versions into a QIcon, and the
 * public functions keep the finished icons for later calls. Pixmaps need a running GUI
 * application, so no icon may be asked for before it exists.
 */
#include "forms/icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <map>

#include "platform/error.h"

namespace qxd {
namespace {

constexpr long kResourceNotFound = 326;

// One colour per edition, far enough apart to tell the editions apart.
QColor EditionColor(int edition) {
  // Edition 3 gets hue 411 % 360 = 51, saturation 150 and value 210. For editions 0 to 19
  // saturation stays at or below 220 and value at or below 210, within the limit of 255.
  return QColor::fromHsv((edition * 137) % 360, 150 + (edition % 3) * 35, 170 + (edition % 2) * 40);
}

void DrawBadge(QPainter& p, int size, const QColor& fill) {
  // The rectangle is inset by half the pen width, so the outline ends exactly at the picture's
  // edge.
  const qreal m = size / 16.0;
  QPainterPath path;
  path.addRoundedRect(QRectF(0.5 * m, 0.5 * m, size - m, size - m), 3 * m, 3 * m);
  p.fillPath(path, fill);
  p.setPen(QPen(fill.darker(160), m));
  // This draws just the outline as long as the painter has no brush, so the badge has to come
  // before any setBrush.
  p.drawPath(path);
}

// A transparent square picture of size pixels, painted by paint.
template <typename Paint>
QImage Picture(int size, Paint paint) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels; without the fill they would show around the badge.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p, size / 16.0);
  return img;
}

// A wrench over a sheet: the maintenance tool.
QImage DrawTool(int size) {
  return Picture(size, [size](QPainter& p, qreal m) {
    DrawBadge(p, size, QColor(0x1F, 0x4E, 0x9A));
    p.fillRect(QRectF(3 * m, 2.5 * m, 8 * m, 11 * m), QColor(0xF4, 0xF4, 0xF0));
    p.setPen(QPen(QColor(0x8A, 0x9B, 0xB8), 0.8 * m));
    for (int i = 0; i < 4; ++i) p.drawLine(QPointF(4.5 * m, (5 + 2 * i) * m), QPointF(9.5 * m, (5 + 2 * i) * m));
    p.setPen(QPen(QColor(0xF2, 0xA0, 0x1E), 2.2 * m, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7 * m, 13 * m), QPointF(12.5 * m, 7.5 * m));
    p.setBrush(QColor(0xF2, 0xA0, 0x1E));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12.5 * m, 6.5 * m), 2.3 * m, 2.3 * m);
    // A smaller circle in the badge colour cuts the opening into the wrench head.
    p.setBrush(QColor(0x1F, 0x4E, 0x9A));
    p.drawEllipse(QPointF(13.3 * m, 5.7 * m), 1.0 * m, 1.0 * m);
  });
}

// The edition's colour with its number.
QImage DrawEdition(int edition, int size) {
  return Picture(size, [edition, size](QPainter& p, qreal) {
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawBadge(p, size, EditionColor(edition));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // Two digits need a smaller font: at 16 pixels it is 9 high instead of 11.
    f.setPixelSize(edition >= 10 ? size * 9 / 16 : size * 11 / 16);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::number(edition));
  });
}

// A speech balloon: the generic dialog's own picture.
QImage DrawDialog(int size) {
  return Picture(size, [size](QPainter& p, qreal m) {
    DrawBadge(p, size, QColor(0x5A, 0x6B, 0x7D));
    QPainterPath balloon;
    balloon.addRoundedRect(QRectF(2.5 * m, 3 * m, 11 * m, 7.5 * m), 2 * m, 2 * m);
    QPolygonF tail;
    tail << QPointF(5 * m, 10 * m) << QPointF(4.5 * m, 13.5 * m) << QPointF(8 * m, 10 * m);
    balloon.addPolygon(tail);
    // Balloon and tail overlap, and the path's odd-even rule would leave a hole there;
    // simplified() joins them into one outline.
    p.fillPath(balloon.simplified(), Qt::white);
    p.setBrush(QColor(0x5A, 0x6B, 0x7D));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF((5 + 3 * i) * m, 6.75 * m), 0.9 * m, 0.9 * m);
  });
}

// The icon of the pictures draw(size) makes at 16 and 32 pixels.
template <typename Draw>
QIcon Build(Draw draw) {
  QIcon icon;
  for (int size : {16, 32}) icon.addPixmap(QPixmap::fromImage(draw(size)));
  return icon;
}

}  // namespace

QImage ToolIconImage(int size) {
  return DrawTool(size);
}

QIcon ToolIcon() {
  // Built at the first call and shared by later ones.
  static const QIcon icon = Build(&DrawTool);
  return icon;
}

QIcon DialogIcon() {
  static const QIcon icon = Build(&DrawDialog);
  return icon;
}

bool IconResourceExists(int number) {
  // The numbers are 1000 plus the edition; 1005 is the gap that FModuBuild steps around.
  return number >= 1000 && number <= 1019 && number != 1005;
}

QImage IconResourceImage(int number, int size) {
  if (!IconResourceExists(number))
    throw RuntimeError(kResourceNotFound, "識別子 '" + std::to_string(number) + "' のリソースが見つかりません。");
  return DrawEdition(number - 1000, size);
}

QIcon IconResource(int number) {
  static std::map<int, QIcon> cache;
  auto it = cache.find(number);
  if (it != cache.end()) return it->second;
  QIcon icon = Build([number](int size) { return IconResourceImage(number, size); });
  // Stored only after Build has succeeded: an unknown number throws before this and leaves no
  // empty icon in the cache.
  cache[number] = icon;
  return icon;
}

}  // namespace qxd
