// Draws the pictures of the devil-talk, Furi and flashback screens and of the choice panel as
// RGBA PNG files through libpng: the two speech bubbles, the devil, the panel and the buttons.
// Built and run by make-read-pictures.sh; the outputs are committed, so a build never runs this.
//   make-read-pictures OUTPUT_FOLDER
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
};

// Coverage of a shape: the colour of the shape at a point (x right, y down, in pixels), or
// nothing (alpha 0) outside it. Each pixel averages 4x4 samples, so outlines stay smooth.
using Shader = std::function<Rgba(double x, double y)>;

Picture render(int width, int height, const Shader& shade)
{
    Picture picture{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const Rgba c = shade(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0);
                    const double alpha = c.a / 255.0;
                    r += c.r * alpha;
                    g += c.g * alpha;
                    b += c.b * alpha;
                    a += alpha;
                }
            }
            uint8_t* pixel = &picture.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            if (a > 0) {
                pixel[0] = uint8_t(std::lround(r / a));
                pixel[1] = uint8_t(std::lround(g / a));
                pixel[2] = uint8_t(std::lround(b / a));
            }
            pixel[3] = uint8_t(std::lround(255.0 * a / 16.0));
        }
    }
    return picture;
}

// Signed distance to a rounded rectangle (negative inside).
double roundedBox(double x, double y, double left, double top, double right, double bottom, double radius)
{
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// Inside the triangle (a, b, c).
bool inTriangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy)
{
    const auto side = [&](double px, double py, double qx, double qy) {
        return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    const double d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// A speech bubble across the whole width: a rounded body with a pointed tail near the top of the
// given side. Stretched vertically by the screen, so the tail sits in the upper part.
Picture bubble(bool tailLeft)
{
    const int width = 600, height = 100;
    const double left = tailLeft ? 20 : 4, right = tailLeft ? 596 : 580;
    const Rgba fill{255, 250, 240, 255}, line{120, 90, 110, 255};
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

// A rounded tile for nine-slice backgrounds: a border of `edge` around `fill`.
Picture tile(int size, double radius, Rgba fill, Rgba edge)
{
    return render(size, size, [=](double x, double y) -> Rgba {
        const double d = roundedBox(x, y, 1, 1, size - 1, size - 1, radius);
        if (d <= -3) return fill;
        if (d <= 0) return edge;
        return {0, 0, 0, 0};
    });
}

// The devil: a red face with two horns, yellow eyes and a grin.
Picture devil()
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

bool writePng(const std::string& path, const Picture& picture)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make-read-pictures: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "make-read-pictures: libpng failed on %s\n", path.c_str());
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
        std::fprintf(stderr, "usage: make-read-pictures OUTPUT_FOLDER\n");
        return 1;
    }
    const std::string out = argv[1];
    bool ok = writePng(out + "/msgLeft.png", bubble(true)) && writePng(out + "/msgRight.png", bubble(false)) &&
              writePng(out + "/akumaFace.png", devil()) &&
              writePng(out + "/btnRead.png", tile(64, 18, {92, 64, 150, 255}, {240, 230, 255, 255})) &&
              writePng(out + "/btnChoice.png", tile(64, 18, {214, 168, 64, 255}, {255, 246, 210, 255})) &&
              writePng(out + "/choicePanel.png", tile(64, 20, {36, 24, 48, 235}, {200, 170, 230, 255}));
    return ok ? 0 : 1;
}
