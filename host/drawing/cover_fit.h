// A picture of one size shown on a screen of another, as a game screenshot
// taken at another resolution would look there: scaled, keeping its aspect
// ratio, until it covers the whole screen, and the overflow cut off evenly
// on both sides.
#pragma once

#include "host/drawing/offscreen_rasterizer.h"
#include "host/drawing/picture_file.h"

namespace host {

// Where a picture lands on a screen: scaled by `scale` to
// scaledWidth x scaledHeight, of which the screen shows the part from
// (cropX, cropY), in scaled pixels.
struct CoverGeometry {
  double scale = 1.0;
  int scaledWidth = 0;
  int scaledHeight = 0;
  int cropX = 0;
  int cropY = 0;
  bool Scaled() const { return scale != 1.0; }
  bool Cropped() const { return cropX != 0 || cropY != 0; }
};

CoverGeometry CoverFit(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);

// `picture` scaled to cover a screenWidth x screenHeight screen, as opaque
// RGBA. Smooth both ways: a tent filter, bilinear when enlarging and widened
// to the shrink factor when shrinking, so an 8K screenshot shown at 1080p
// averages its pixels instead of skipping three of every four.
Image CoverScreen(const Picture& picture, int screenWidth, int screenHeight);

}  // namespace host
