// How a decoded picture becomes the pixels drawn behind the game, written
// once for both readers: the program's (libpng and libjpeg-turbo) and the
// page's (stb_image). A picture with 8 bits a channel is handed over as RGBA
// whose colours are encoded for the screen (gamma 2.2, what libpng calls
// sRGB) and whose alpha is straight; one with 16 bits a channel as linear
// light already put over black, with 16 bits kept until the last step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// A picture neither reader shows the same way is refused by both, in these
// words: the page's decoder would guess at a CMYK JPEG's colours, and the
// program's does not read them at all.
inline constexpr const char* kCmykJpegRefusal =
    "it is a CMYK JPEG, a printer's picture rather than a screen's: save it as RGB";

// 16-bit linear light, already over black, to the screen's 8-bit encoding:
// how both readers finish a picture with 16 bits a channel. `linear` holds
// three values a pixel.
void EncodeLinear(const std::uint16_t* linear, std::size_t pixels, std::uint8_t* rgb);

// Transparency over black, in linear light: nothing lies behind a game's
// screen, and light adds up linearly, so half-transparent white is 186, not
// 128. With a power-law encoding, mixing with black in linear light is a
// scale of the encoded value by alpha^(1/2.2). `rgb` may be `rgba` itself:
// it is written front to back, never ahead of what is still to be read.
void ComposeOverBlack(const std::uint8_t* rgba, std::size_t pixels, std::uint8_t* rgb);

}  // namespace host
