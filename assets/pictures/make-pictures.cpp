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
    return ok ? 0 : 1;
}
