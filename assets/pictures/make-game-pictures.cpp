// Draws the pictures of the main reading screen and its windows as RGBA PNG files: the frame of
// the character picture, the gauge frame and fill, the stock box, the buttons and the window
// panel. Built and run by make-pictures.sh; the outputs are committed, so a build never runs this.
//   make-game-pictures OUTPUT_FOLDER
#include "PictureCanvas.h"

#include <cmath>
#include <cstdint>

using namespace pictures;

namespace {

const Rgba kClear{0, 0, 0, 0};

Rgba mix(Rgba a, Rgba b, double t)
{
    const auto channel = [t](uint8_t p, uint8_t q) { return uint8_t(std::lround(p + (q - p) * t)); };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// A frame of the given outer size with a transparent window: what the picture shows through.
PictureCanvas frame(int width, int height, double border, Rgba outer, Rgba inner)
{
    return render(width, height, [=](double x, double y) -> Rgba {
        const double d = roundedBox(x, y, 1, 1, width - 1, height - 1, 18);
        const double hole = roundedBox(x, y, border, border, width - border, height - border, 8);
        if (d > 0 || hole <= 0) return kClear;
        return hole <= 4 ? inner : outer;
    });
}

// The gauge fill: warm and brighter along its upper half.
PictureCanvas gaugeFill(int width, int height)
{
    return render(width, height, [=](double x, double y) -> Rgba {
        const double d = roundedBox(x, y, 0, 0, width, height, 10);
        if (d > 0) return kClear;
        return mix({255, 214, 90, 255}, {240, 120, 40, 255}, y / height);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    return writePictures(argc, argv, "make-game-pictures",
                         {
                             {"gameWaku.png",
                              [] {
                                  return frame(400, 436, 20, {120, 86, 60, 255}, {236, 210, 160, 255});
                              }},
                             {"gejiwaku.png",
                              [] {
                                  return frame(520, 64, 10, {60, 50, 90, 255}, {200, 190, 230, 255});
                              }},
                             {"gejinaka.png", [] { return gaugeFill(500, 44); }},
                             {"stockBase.png",
                              [] {
                                  return tile(64, 16, 4, {255, 248, 232, 255}, {200, 90, 80, 255});
                              }},
                             {"btnGame.png",
                              [] {
                                  return tile(64, 18, 3, {70, 130, 120, 255}, {220, 250, 240, 255});
                              }},
                             {"btnGameNext.png",
                              [] {
                                  return tile(64, 18, 3, {200, 90, 60, 255}, {255, 236, 220, 255});
                              }},
                             {"msgWindow.png",
                              [] {
                                  return tile(64, 20, 4, {255, 253, 248, 255}, {110, 80, 60, 255});
                              }},
                         });
}
