// Draws the pictures of the loading screen, the ending and the character pictures the scripts
// switch between ("playview%03d.png") as RGBA PNG files. Built and run by make-pictures.sh; the
// outputs are committed, so a build never runs this.
//   make-app-pictures OUTPUT_FOLDER
#include "PictureCanvas.h"

#include <cmath>
#include <cstdio>

using namespace pictures;

namespace {

Inside disc(double cx, double cy, double radius)
{
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; };
}

Inside ellipse(double cx, double cy, double rx, double ry)
{
    return [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
    };
}

// The loading screen's mark: an open book inside a thin ring.
PictureCanvas loadingMark()
{
    PictureCanvas picture(160, 160);
    picture.fill(
        [](double x, double y) {
            const double d = std::hypot(x - 80, y - 80);
            return d <= 76 && d >= 70;
        },
        {236, 224, 196, 255});
    // Two pages, each a slanted quadrilateral meeting at the spine.
    picture.fill(
        [](double x, double y) {
            if (x < 34 || x > 79) return false;
            const double top = 58 + (79 - x) * -0.12, bottom = 108 + (79 - x) * 0.10;
            return y >= top && y <= bottom;
        },
        {250, 246, 236, 255});
    picture.fill(
        [](double x, double y) {
            if (x < 81 || x > 126) return false;
            const double top = 58 + (x - 81) * -0.12, bottom = 108 + (x - 81) * 0.10;
            return y >= top && y <= bottom;
        },
        {250, 246, 236, 255});
    // Lines of text on the pages.
    for (int line = 0; line < 4; ++line) {
        const double y0 = 66 + line * 10;
        picture.fill([=](double x, double y) { return x >= 42 && x <= 72 && y >= y0 && y <= y0 + 2.5; },
                     {150, 132, 112, 255});
        picture.fill([=](double x, double y) { return x >= 88 && x <= 118 && y >= y0 && y <= y0 + 2.5; },
                     {150, 132, 112, 255});
    }
    return picture;
}

// The ending's light: a soft round glow, brightest in the middle.
PictureCanvas endingLight()
{
    PictureCanvas picture(256, 256);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const double d = std::hypot(x + 0.5 - 128, y + 0.5 - 128) / 128;
            if (d >= 1) continue;
            const double glow = std::pow(1 - d, 1.8);
            picture.over(x, y, {255, 236, 190, 255}, glow);
        }
    }
    return picture;
}

// A character picture, sized for the reading screens' picture frame: a figure in a coat before a
// sky, the face's expression and the coat's colour telling the pictures apart. The figure is drawn
// in a 220 x 300 box scaled up into the middle of the picture.
PictureCanvas character(Rgba coat, int mood)
{
    PictureCanvas picture(400, 440);
    for (int y = 0; y < picture.height; ++y) {
        const double t = y / double(picture.height - 1);
        const Rgba sky{uint8_t(150 + 80 * t), uint8_t(196 + 46 * t), uint8_t(246 + 8 * t), 255};
        for (int x = 0; x < picture.width; ++x) picture.over(x, y, sky, 1);
    }
    constexpr double kScale = 1.45, kLeft = (400 - 220 * kScale) / 2, kTop = 440 - 300 * kScale;
    auto fill = [&](const Inside& inside, Rgba colour) {
        picture.fill([&](double x, double y) { return inside((x - kLeft) / kScale, (y - kTop) / kScale); }, colour);
    };
    const Rgba skin{250, 222, 200, 255}, hair{58, 42, 40, 255}, ink{40, 30, 30, 255};
    fill(ellipse(110, 250, 86, 70), coat);
    fill([](double x, double y) { return x >= 96 && x <= 124 && y >= 150 && y <= 186; }, skin);
    fill(disc(110, 104, 62), hair);
    fill(ellipse(110, 116, 52, 56), skin);
    fill([](double x, double y) { return y <= 92 && std::hypot(x - 110, y - 104) <= 60; }, hair);
    fill(ellipse(90, 116, 5, 7), ink);
    fill(ellipse(130, 116, 5, 7), ink);
    switch (mood) {
    case 0:  // calm: a small straight mouth
        fill([](double x, double y) { return x >= 102 && x <= 118 && y >= 144 && y <= 147; }, ink);
        break;
    case 1:  // smiling: a curve opening upwards
        fill(
            [](double x, double y) {
                const double d = std::hypot(x - 110, y - 134);
                return d >= 12 && d <= 15 && y >= 138;
            },
            ink);
        break;
    case 2:  // surprised: a round open mouth
        fill(ellipse(110, 146, 6, 8), ink);
        break;
    default:  // sad: a curve opening downwards
        fill(
            [](double x, double y) {
                const double d = std::hypot(x - 110, y - 158);
                return d >= 12 && d <= 15 && y <= 152;
            },
            ink);
        break;
    }
    return picture;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<PictureFile> files = {{"loadingMark.png", loadingMark}, {"endingLight.png", endingLight}};
    const Rgba coats[] = {{92, 112, 168, 255}, {196, 104, 112, 255}, {96, 150, 116, 255}, {120, 100, 150, 255}};
    for (int n = 0; n < 4; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "playview%03d.png", n);
        const Rgba coat = coats[n];
        files.emplace_back(name, [coat, n] { return character(coat, n); });
    }
    return writePictures(argc, argv, "make-app-pictures", files);
}
