// Draws the sample story's interface pictures as RGBA PNG files through libpng. Built and run by
// make-pictures.sh; the outputs are committed, so a build never runs this.
//   make-pictures OUTPUT_FOLDER
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width;
    int height;
    std::vector<uint8_t> rgba;  // straight alpha, top row first
};

// A rounded bar filling the picture: the ends are half circles of the picture's width, so the
// bar reads as a pill when stretched along its length. Edge pixels get partial alpha from 4x4
// samples, so the outline stays smooth.
Picture roundedBar(int width, int height, uint8_t grey, uint8_t alpha)
{
    Picture picture{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0)};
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
            uint8_t* pixel = &picture.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = uint8_t(std::lround(alpha * inside / 16.0));
        }
    }
    return picture;
}

// The recovery screen's pictures. Shapes are filled from 4x4 samples per pixel, so edges stay
// smooth; `inside(px, py)` answers for a point in pixel units, y downwards.
template <typename Inside>
void fillShape(Picture& picture, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha, Inside inside)
{
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
            if (hits == 0) continue;
            uint8_t* pixel = &picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
            const double cover = alpha * hits / 16.0 / 255.0;
            const double under = pixel[3] / 255.0 * (1 - cover);
            const double out = cover + under;
            const uint8_t colour[3] = {r, g, b};
            for (int c = 0; c < 3; ++c)
                pixel[c] = uint8_t(std::lround((colour[c] * cover + pixel[c] * under) / out));
            pixel[3] = uint8_t(std::lround(out * 255));
        }
    }
}

bool insideRoundedRect(double px, double py, double left, double top, double right, double bottom, double radius)
{
    if (px < left || px > right || py < top || py > bottom) return false;
    const double cx = px < left + radius ? left + radius : (px > right - radius ? right - radius : px);
    const double cy = py < top + radius ? top + radius : (py > bottom - radius ? bottom - radius : py);
    return std::hypot(px - cx, py - cy) <= radius;
}

Picture blank(int width, int height)
{
    return Picture{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0)};
}

// A rounded button face with a darker rim, for nine-slice stretching (corners inside a third).
Picture buttonFace(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    Picture picture = blank(width, height);
    const double w = width, h = height;
    fillShape(picture, uint8_t(r * 0.6), uint8_t(g * 0.6), uint8_t(b * 0.6), 255,
              [&](double px, double py) { return insideRoundedRect(px, py, 0, 0, w, h, 18); });
    fillShape(picture, r, g, b, 255,
              [&](double px, double py) { return insideRoundedRect(px, py, 4, 4, w - 4, h - 4, 14); });
    return picture;
}

// The note icon: a cream sheet with a folded corner and ruled lines, 100 x 100.
Picture noteIcon()
{
    Picture picture = blank(100, 100);
    // The rim and the sheet, each with its top right corner cut off along px - py = constant.
    fillShape(picture, 120, 80, 40, 255, [](double px, double py) {
        return insideRoundedRect(px, py, 14, 6, 86, 94, 8) && px - py <= 53.7;
    });
    fillShape(picture, 255, 248, 220, 255, [](double px, double py) {
        return insideRoundedRect(px, py, 18, 10, 82, 90, 5) && px - py <= 48;
    });
    // The folded corner.
    fillShape(picture, 230, 210, 160, 255, [](double px, double py) {
        return px >= 58 && py <= 34 && px - py <= 48;
    });
    for (int line = 0; line < 5; ++line) {
        const double top = 40 + line * 9;
        fillShape(picture, 150, 170, 210, 255, [top](double px, double py) {
            return px >= 26 && px <= 74 && py >= top && py <= top + 2.5;
        });
    }
    return picture;
}

// The video button after the review: a green face with a white play triangle on the left.
Picture videoButton()
{
    Picture picture = buttonFace(240, 90, 70, 170, 90);
    fillShape(picture, 255, 255, 255, 255, [](double px, double py) {
        return px >= 26 && px <= 58 && std::abs(py - 45) <= (58 - px) * 0.6;
    });
    return picture;
}

// The video button before the review: an orange face with a white star on the left.
Picture reviewButton()
{
    Picture picture = buttonFace(240, 90, 240, 150, 50);
    fillShape(picture, 255, 255, 255, 255, [](double px, double py) {
        const double dx = px - 42, dy = py - 46;
        const double radius = std::hypot(dx, dy);
        const double angle = std::atan2(dy, dx) + M_PI / 2;
        const double sector = std::fmod(angle + 2 * M_PI, 2 * M_PI / 5) / (2 * M_PI / 5);
        const double edge = 9 + 11 * std::abs(1 - 2 * sector);
        return radius <= edge;
    });
    return picture;
}

bool writePng(const std::string& path, const Picture& picture)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make-pictures: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "make-pictures: libpng failed on %s\n", path.c_str());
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
        std::fprintf(stderr, "usage: make-pictures OUTPUT_FOLDER\n");
        return 1;
    }
    const std::string out = argv[1];
    // Scroll bar: track and thumb drawn upright at the same height, so the thumb's length is the
    // visible share of the content times the track's length.
    bool ok = writePng(out + "/scviewbase.png", roundedBar(10, 100, 200, 96)) &&
              writePng(out + "/scviewbar.png", roundedBar(10, 100, 80, 200));
    // The recovery screen: notes, the video button before and after the review, the back button.
    ok = ok && writePng(out + "/noteicon.png", noteIcon()) && writePng(out + "/btnDouga.png", videoButton()) &&
         writePng(out + "/btnDougaReview.png", reviewButton()) &&
         writePng(out + "/btnMiniGameBack.png", buttonFace(200, 90, 150, 150, 170));
    return ok ? 0 : 1;
}
