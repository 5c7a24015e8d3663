// Draws the pictures of the devil-talk, Furi and flashback screens and of the choice panel as
// RGBA PNG files: the two speech bubbles, the devil, the panel and the buttons. Built and run by
// make-pictures.sh; the outputs are committed, so a build never runs this.
//   make-read-pictures OUTPUT_FOLDER
#include "PictureCanvas.h"

#include <cmath>

using namespace pictures;

namespace {

// Inside the triangle (a, b, c).
bool inTriangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy)
{
    const auto side = [&](double px, double py, double qx, double qy) {
        return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    const double d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// A speech bubble: a rounded outline with a pointed tail near the top of the given side, around
// a fill that lets the chat's light background show through. The chat dims older messages by
// tinting label and bubble alike to (100, 100, 100); an opaque light fill would then turn the same
// grey as its dimmed text. The fill is only a faint veil of white, so the tinted bubble stays
// light enough for its grey text to read at 4.5 : 1 and more, even under the choice panel's dim. 580 wide, so the bubble ends left of the scroll bar at the view's right edge.
// Stretched vertically by the screen, so the tail sits in the upper part; the clear band above
// the outline takes the few points the chat's first growth leaves above the container's top.
PictureCanvas bubble(bool tailLeft)
{
    const int width = 580, height = 100;
    const double left = tailLeft ? 20 : 4, right = tailLeft ? 576 : 560;
    const Rgba fill{255, 255, 255, 16}, line{120, 90, 110, 255};
    return render(width, height, [=](double x, double y) -> Rgba {
        const double body = roundedBox(x, y, left, 4, right, height - 4, 22);
        // The tail: an outlined triangle whose inner part runs into the body's fill.
        const bool tail = tailLeft ? inTriangle(x, y, 1, 12, left + 16, 14, left + 16, 46)
                                   : inTriangle(x, y, width - 1, 12, right - 16, 14, right - 16, 46);
        const bool tailInside = tailLeft ? inTriangle(x, y, 7, 16, left + 18, 18, left + 18, 41)
                                         : inTriangle(x, y, width - 7, 16, right - 18, 18, right - 18, 41);
        if (tailInside || body <= -3) return fill;
        if (body <= 0 || tail) return line;
        return {0, 0, 0, 0};
    });
}

// The devil: a red face with two horns, yellow eyes and a grin.
PictureCanvas devil()
{
    const int size = 220;
    return render(size, size, [=](double x, double y) -> Rgba {
        const double cx = size / 2.0, cy = size * 0.58, radius = size * 0.36;
        const double face = std::hypot(x - cx, y - cy) - radius;
        const bool horn = inTriangle(x, y, 42, 10, 62, 92, 96, 70) || inTriangle(x, y, 178, 10, 158, 92, 124, 70);
        const bool eye =
            std::hypot((x - 84) / 14, (y - 118) / 9) <= 1 || std::hypot((x - 136) / 14, (y - 118) / 9) <= 1;
        const bool pupil = std::hypot(x - 88, y - 119) <= 4 || std::hypot(x - 132, y - 119) <= 4;
        const double grin = std::hypot(x - cx, y - 140);
        const bool mouth = grin <= 38 && grin >= 31 && y > 146;
        if (face <= 0) {
            if (pupil) return {30, 0, 0, 255};
            if (eye) return {255, 220, 40, 255};
            if (mouth) return {60, 0, 10, 255};
            return face <= -3 ? Rgba{200, 30, 40, 255} : Rgba{90, 0, 10, 255};
        }
        if (horn) return {70, 40, 60, 255};
        return {0, 0, 0, 0};
    });
}

}  // namespace

int main(int argc, char** argv)
{
    return writePictures(argc, argv, "make-read-pictures",
                         {
                             {"msgLeft.png", [] { return bubble(true); }},
                             {"msgRight.png", [] { return bubble(false); }},
                             {"akumaFace.png", [] { return devil(); }},
                             {"btnRead.png",
                              [] {
                                  return tile(64, 18, 3, {92, 64, 150, 255}, {240, 230, 255, 255});
                              }},
                             {"btnChoice.png",
                              [] {
                                  return tile(64, 18, 3, {214, 168, 64, 255}, {255, 246, 210, 255});
                              }},
                             // Opaque, so the chat's bubbles and texts behind the panel do not
                             // show between its question and its answers.
                             {"choicePanel.png",
                              [] {
                                  return tile(64, 20, 3, {36, 24, 48, 255}, {200, 170, 230, 255});
                              }},
                         });
}
