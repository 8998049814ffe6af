#pragma once

// Plain values passed between the plugin and the host's canvas.

struct Vector2 {
  int X = 0;
  int Y = 0;
};

struct Vector2F {
  float X = 0.0f;
  float Y = 0.0f;
};

// Colour components on a 0 to 255 scale.
struct LinearColor {
  float R = 0.0f;
  float G = 0.0f;
  float B = 0.0f;
  float A = 0.0f;
};
