// Draws the pictures of the loading screen, the ending and the character pictures the scripts
// switch between ("playview%03d.png") as RGBA PNG files through libpng. Built and run by
// make-app-pictures.sh; the outputs are committed, so a build never runs this.
//   make-app-pictures OUTPUT_FOLDER
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

struct Picture {
    int width;
    int height;
    std::vector<uint8_t> rgba;  // straight alpha, top row first

    Picture(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}

    // Paints `colour` over the pixels where `inside` holds, with 4x4 samples per pixel so edges
    // get partial coverage. `inside` takes a point in pixel units, y down.
    void fill(const std::function<bool(double, double)>& inside, Rgba colour)
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
                if (hits == 0) continue;
                over(x, y, colour, colour.a * hits / (16.0 * 255.0));
            }
        }
    }

    // Source-over blending of one pixel with coverage `alpha` (0 to 1).
    void over(int x, int y, Rgba colour, double alpha)
    {
        uint8_t* pixel = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        const double below = pixel[3] / 255.0;
        const double out = alpha + below * (1 - alpha);
        if (out <= 0) return;
        auto mix = [&](uint8_t top, uint8_t bottom) {
            return uint8_t(std::lround((top * alpha + bottom * below * (1 - alpha)) / out));
        };
        pixel[0] = mix(colour.r, pixel[0]);
        pixel[1] = mix(colour.g, pixel[1]);
        pixel[2] = mix(colour.b, pixel[2]);
        pixel[3] = uint8_t(std::lround(out * 255));
    }
};

std::function<bool(double, double)> disc(double cx, double cy, double radius)
{
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; };
}

std::function<bool(double, double)> ellipse(double cx, double cy, double rx, double ry)
{
    return [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
    };
}

// The loading screen's mark: an open book inside a thin ring.
Picture loadingMark()
{
    Picture picture(160, 160);
    picture.fill([](double x, double y) {
        const double d = std::hypot(x - 80, y - 80);
        return d <= 76 && d >= 70;
    }, {236, 224, 196, 255});
    // Two pages, each a slanted quadrilateral meeting at the spine.
    picture.fill([](double x, double y) {
        if (x < 34 || x > 79) return false;
        const double top = 58 + (79 - x) * -0.12, bottom = 108 + (79 - x) * 0.10;
        return y >= top && y <= bottom;
    }, {250, 246, 236, 255});
    picture.fill([](double x, double y) {
        if (x < 81 || x > 126) return false;
        const double top = 58 + (x - 81) * -0.12, bottom = 108 + (x - 81) * 0.10;
        return y >= top && y <= bottom;
    }, {250, 246, 236, 255});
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
Picture endingLight()
{
    Picture picture(256, 256);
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
Picture character(Rgba coat, int mood)
{
    Picture picture(400, 440);
    for (int y = 0; y < picture.height; ++y) {
        const double t = y / double(picture.height - 1);
        const Rgba sky{uint8_t(150 + 80 * t), uint8_t(196 + 46 * t), uint8_t(246 + 8 * t), 255};
        for (int x = 0; x < picture.width; ++x) picture.over(x, y, sky, 1);
    }
    constexpr double kScale = 1.45, kLeft = (400 - 220 * kScale) / 2, kTop = 440 - 300 * kScale;
    auto fill = [&](const std::function<bool(double, double)>& inside, Rgba colour) {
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
        fill([](double x, double y) {
            const double d = std::hypot(x - 110, y - 134);
            return d >= 12 && d <= 15 && y >= 138;
        }, ink);
        break;
    case 2:  // surprised: a round open mouth
        fill(ellipse(110, 146, 6, 8), ink);
        break;
    default:  // sad: a curve opening downwards
        fill([](double x, double y) {
            const double d = std::hypot(x - 110, y - 158);
            return d >= 12 && d <= 15 && y <= 152;
        }, ink);
        break;
    }
    return picture;
}

bool writePng(const std::string& path, const Picture& picture)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make-app-pictures: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "make-app-pictures: libpng failed on %s\n", path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, const_cast<png_bytep>(picture.rgba.data() + size_t(y) * size_t(picture.width) * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-app-pictures OUTPUT_FOLDER\n");
        return 1;
    }
    const std::string out = argv[1];
    bool ok = writePng(out + "/loadingMark.png", loadingMark()) && writePng(out + "/endingLight.png", endingLight());
    const Rgba coats[] = {{92, 112, 168, 255}, {196, 104, 112, 255}, {96, 150, 116, 255}, {120, 100, 150, 255}};
    for (int n = 0; ok && n < 4; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/playview%03d.png", n);
        ok = writePng(out + name, character(coats[n], n));
    }
    return ok ? 0 : 1;
}
