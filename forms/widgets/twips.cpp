#include "forms/widgets/twips.h"

#include <cmath>

#include "platform/screen.h"

namespace qxd {
namespace {

int Round(double v) {
  // Qt widgets cannot be larger than 16777215 pixels; beyond that nothing is
  // drawn anyway, so the conversion saturates instead of overflowing.
  constexpr double kMax = 16777215;
  if (!(v == v)) return 0;
  if (v > kMax) return static_cast<int>(kMax);
  if (v < -kMax) return static_cast<int>(-kMax);
  return static_cast<int>(std::lround(v));
}

}  // namespace

double TwipsPerPixelX() {
  double t = TheScreen().Query().twipsPerPixelX;
  return t > 0 ? t : 15;
}

double TwipsPerPixelY() {
  double t = TheScreen().Query().twipsPerPixelY;
  return t > 0 ? t : 15;
}

int TwipsToPixelsX(double twips) {
  return Round(twips / TwipsPerPixelX());
}
int TwipsToPixelsY(double twips) {
  return Round(twips / TwipsPerPixelY());
}
double PixelsToTwipsX(double pixels) {
  return pixels * TwipsPerPixelX();
}
double PixelsToTwipsY(double pixels) {
  return pixels * TwipsPerPixelY();
}

}  // namespace qxd
