// Draws the pictures of the main reading screen and its windows as RGBA PNG files through
// libpng: the frame of the character picture, the gauge frame and fill, the stock box, the
// buttons and the window panel. Built and run by make-game-pictures.sh; the outputs are
// committed, so a build never runs this.
//   make-game-pictures OUTPUT_FOLDER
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

const Rgba kClear{0, 0, 0, 0};

struct Picture {
    int width;
    int height;
    std::vector<uint8_t> rgba;  // straight alpha, top row first
};

// The colour of the picture at a point (x right, y down, in pixels). Each pixel averages 4x4
// samples, so curved edges stay smooth.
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

Rgba mix(Rgba a, Rgba b, double t)
{
    const auto channel = [t](uint8_t p, uint8_t q) { return uint8_t(std::lround(p + (q - p) * t)); };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// A rounded tile for nine-slice backgrounds: a border of `edge`, `border` wide, around `fill`.
Picture tile(int size, double radius, double border, Rgba fill, Rgba edge)
{
    return render(size, size, [=](double x, double y) -> Rgba {
        const double d = roundedBox(x, y, 1, 1, size - 1, size - 1, radius);
        if (d <= -border) return fill;
        if (d <= 0) return edge;
        return kClear;
    });
}

// A frame of the given outer size with a transparent window: what the picture shows through.
Picture frame(int width, int height, double border, Rgba outer, Rgba inner)
{
    return render(width, height, [=](double x, double y) -> Rgba {
        const double d = roundedBox(x, y, 1, 1, width - 1, height - 1, 18);
        const double hole = roundedBox(x, y, border, border, width - border, height - border, 8);
        if (d > 0 || hole <= 0) return kClear;
        return hole <= 4 ? inner : outer;
    });
}

// The gauge fill: warm and brighter along its upper half.
Picture gaugeFill(int width, int height)
{
    return render(width, height, [=](double x, double y) -> Rgba {
        const double d = roundedBox(x, y, 0, 0, width, height, 10);
        if (d > 0) return kClear;
        return mix({255, 214, 90, 255}, {240, 120, 40, 255}, y / height);
    });
}

bool writePng(const std::string& path, const Picture& picture)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make-game-pictures: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "make-game-pictures: libpng failed on %s\n", path.c_str());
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
        std::fprintf(stderr, "usage: make-game-pictures OUTPUT_FOLDER\n");
        return 1;
    }
    const std::string out = argv[1];
    const bool ok = writePng(out + "/gameWaku.png", frame(400, 436, 20, {120, 86, 60, 255}, {236, 210, 160, 255})) &&
                   writePng(out + "/gejiwaku.png", frame(520, 64, 10, {60, 50, 90, 255}, {200, 190, 230, 255})) &&
                   writePng(out + "/gejinaka.png", gaugeFill(500, 44)) &&
                   writePng(out + "/stockBase.png", tile(64, 16, 4, {255, 248, 232, 255}, {200, 90, 80, 255})) &&
                   writePng(out + "/btnGame.png", tile(64, 18, 3, {70, 130, 120, 255}, {220, 250, 240, 255})) &&
                   writePng(out + "/btnGameNext.png", tile(64, 18, 3, {200, 90, 60, 255}, {255, 236, 220, 255})) &&
                   writePng(out + "/msgWindow.png", tile(64, 20, 4, {255, 253, 248, 255}, {110, 80, 60, 255}));
    return ok ? 0 : 1;
}
