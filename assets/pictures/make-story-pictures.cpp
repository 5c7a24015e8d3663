// Draws the sample story's interface pictures as RGBA PNG files: the scroll bar and the recovery
// screen's pictures. Built and run by make-pictures.sh; the outputs are committed, so a build
// never runs this.
//   make-story-pictures OUTPUT_FOLDER
#include "PictureCanvas.h"

#include <cmath>
#include <cstdint>

using namespace pictures;

namespace {

// A rounded bar filling the picture: the ends are half circles of the picture's width, so the
// bar reads as a pill when stretched along its length. Edge pixels get partial alpha from 4x4
// samples, so the outline stays smooth.
PictureCanvas roundedBar(int width, int height, uint8_t grey, uint8_t alpha)
{
    PictureCanvas picture(width, height);
    const double radius = width / 2.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    double px = x + (sx + 0.5) / 4.0;
                    double py = y + (sy + 0.5) / 4.0;
                    double cy = py < radius ? radius : (py > height - radius ? height - radius : py);
                    if (std::hypot(px - radius, py - cy) <= radius) ++inside;
                }
            }
            uint8_t* pixel = picture.pixel(x, y);
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = uint8_t(std::lround(alpha * inside / 16.0));
        }
    }
    return picture;
}

bool insideRoundedRect(double px, double py, double left, double top, double right, double bottom, double radius)
{
    if (px < left || px > right || py < top || py > bottom) return false;
    const double cx = px < left + radius ? left + radius : (px > right - radius ? right - radius : px);
    const double cy = py < top + radius ? top + radius : (py > bottom - radius ? bottom - radius : py);
    return std::hypot(px - cx, py - cy) <= radius;
}

// A rounded button face with a darker rim, for nine-slice stretching (corners inside a third).
PictureCanvas buttonFace(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    PictureCanvas picture(width, height);
    const double w = width, h = height;
    const Rgba rim{uint8_t(r * 0.6), uint8_t(g * 0.6), uint8_t(b * 0.6), 255};
    picture.fill([&](double px, double py) { return insideRoundedRect(px, py, 0, 0, w, h, 18); }, rim);
    picture.fill([&](double px, double py) { return insideRoundedRect(px, py, 4, 4, w - 4, h - 4, 14); },
                 {r, g, b, 255});
    return picture;
}

// The note icon: a cream sheet with a folded corner and ruled lines, 100 x 100.
PictureCanvas noteIcon()
{
    PictureCanvas picture(100, 100);
    // The rim and the sheet, each with its top right corner cut off along px - py = constant.
    picture.fill([](double px, double py) { return insideRoundedRect(px, py, 14, 6, 86, 94, 8) && px - py <= 53.7; },
                 {120, 80, 40, 255});
    picture.fill([](double px, double py) { return insideRoundedRect(px, py, 18, 10, 82, 90, 5) && px - py <= 48; },
                 {255, 248, 220, 255});
    // The folded corner.
    picture.fill([](double px, double py) { return px >= 58 && py <= 34 && px - py <= 48; }, {230, 210, 160, 255});
    for (int line = 0; line < 5; ++line) {
        const double top = 40 + line * 9;
        picture.fill([top](double px, double py) { return px >= 26 && px <= 74 && py >= top && py <= top + 2.5; },
                     {150, 170, 210, 255});
    }
    return picture;
}

// The video buttons are wider than the back button: the icon keeps to the left end (its right
// edge at x 58) and the title, moved right of the middle by its label anchor, starts well after it.
constexpr int kVideoButtonWidth = 280, kVideoButtonHeight = 90;

// The video button after the review: a green face with a white play triangle on the left.
PictureCanvas videoButton()
{
    PictureCanvas picture = buttonFace(kVideoButtonWidth, kVideoButtonHeight, 70, 170, 90);
    picture.fill([](double px, double py) { return px >= 24 && px <= 56 && std::abs(py - 45) <= (56 - px) * 0.6; },
                 {255, 255, 255, 255});
    return picture;
}

// The video button before the review: an orange face with a white star on the left.
PictureCanvas reviewButton()
{
    PictureCanvas picture = buttonFace(kVideoButtonWidth, kVideoButtonHeight, 240, 150, 50);
    picture.fill(
        [](double px, double py) {
            const double dx = px - 38, dy = py - 46;
            const double radius = std::hypot(dx, dy);
            const double angle = std::atan2(dy, dx) + M_PI / 2;
            const double sector = std::fmod(angle + 2 * M_PI, 2 * M_PI / 5) / (2 * M_PI / 5);
            const double edge = 9 + 11 * std::abs(1 - 2 * sector);
            return radius <= edge;
        },
        {255, 255, 255, 255});
    return picture;
}

}  // namespace

int main(int argc, char** argv)
{
    return writePictures(argc, argv, "make-story-pictures",
                         {
                             // Scroll bar: track and thumb drawn upright at the same height, so the thumb's length
                             // is the visible share of the content times the track's length.
                             {"scviewbase.png", [] { return roundedBar(10, 100, 200, 96); }},
                             {"scviewbar.png", [] { return roundedBar(10, 100, 80, 200); }},
                             // The recovery screen: notes, the video button before and after the review, the back
                             // button.
                             {"noteicon.png", noteIcon},
                             {"btnDouga.png", videoButton},
                             {"btnDougaReview.png", reviewButton},
                             {"btnMiniGameBack.png", [] { return buttonFace(200, 90, 150, 150, 170); }},
                         });
}
