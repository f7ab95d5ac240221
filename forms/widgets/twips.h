// Twips (1/1440 inch) and pixels of the screen: the forms keep positions and
// sizes in twips, as the suite's forms were designed, and Qt draws in pixels.
// The factor is the screen port's twips per pixel (15 at 96 dots per inch).
#pragma once

namespace qxd {

double TwipsPerPixelX();
double TwipsPerPixelY();

// Twips to whole pixels, rounded to the nearest pixel.
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
// Pixels to twips.
double PixelsToTwipsX(double pixels);
double PixelsToTwipsY(double pixels);

}  // namespace qxd
