// The RGBA canvas the picture generators (make-*-pictures.cpp) draw on, their shared shape helpers
// and the PNG writing through libpng. Header only: each generator is one translation unit.
#pragma once

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pictures {

struct Rgba {
    uint8_t r, g, b, a;
};

// A point set in pixel units, x right, y down.
using Inside = std::function<bool(double x, double y)>;

// The colour at a point (x right, y down, in pixels); alpha 0 outside the shape.
using Shader = std::function<Rgba(double x, double y)>;

struct PictureCanvas {
    int width;
    int height;
    std::vector<uint8_t> rgba;  // straight alpha, top row first

    PictureCanvas(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}

    uint8_t* pixel(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }

    // Paints `colour` over the pixels where `inside` holds, with 4x4 samples per pixel so edges
    // get partial coverage.
    void fill(const Inside& inside, Rgba colour)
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
        uint8_t* p = pixel(x, y);
        const double below = p[3] / 255.0;
        const double out = alpha + below * (1 - alpha);
        if (out <= 0) return;
        auto mix = [&](uint8_t top, uint8_t bottom) {
            return uint8_t(std::lround((top * alpha + bottom * below * (1 - alpha)) / out));
        };
        p[0] = mix(colour.r, p[0]);
        p[1] = mix(colour.g, p[1]);
        p[2] = mix(colour.b, p[2]);
        p[3] = uint8_t(std::lround(out * 255));
    }
};

// A picture whose every pixel averages 4x4 samples of `shade`, colour weighted by alpha, so
// curved edges stay smooth.
inline PictureCanvas render(int width, int height, const Shader& shade)
{
    PictureCanvas picture(width, height);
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
            uint8_t* pixel = picture.pixel(x, y);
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
inline double roundedBox(double x, double y, double left, double top, double right, double bottom, double radius)
{
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// A rounded square tile for nine-slice backgrounds: a border of `edge`, `border` wide, around
// `fill`, with a one-pixel clear margin.
inline PictureCanvas tile(int size, double radius, double border, Rgba fill, Rgba edge)
{
    return render(size, size, [=](double x, double y) -> Rgba {
        const double d = roundedBox(x, y, 1, 1, size - 1, size - 1, radius);
        if (d <= -border) return fill;
        if (d <= 0) return edge;
        return {0, 0, 0, 0};
    });
}

inline bool writePng(const char* tool, const std::string& path, const PictureCanvas& picture)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "%s: libpng failed on %s\n", tool, path.c_str());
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

// One output file: its name inside the output folder and what draws it.
using PictureFile = std::pair<std::string, std::function<PictureCanvas()>>;

// The body of a generator's main: `tool OUTPUT_FOLDER` draws and writes `files` in order and stops
// at the first that cannot be written. Returns the exit status.
inline int writePictures(int argc, char** argv, const char* tool, const std::vector<PictureFile>& files)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", tool);
        return 1;
    }
    const std::string out = argv[1];
    for (const PictureFile& file : files)
        if (!writePng(tool, out + "/" + file.first, file.second())) return 1;
    return 0;
}

}  // namespace pictures
