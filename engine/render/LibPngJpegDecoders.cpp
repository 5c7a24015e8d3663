// Picture decoding with libpng and libjpeg.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "engine/render/Image.h"
#include "engine/render/ImageDecoders.h"

namespace engine {

// libpng's simplified reader runs every libpng call under its own error guard and reports the
// failure in `message`, so no longjmp crosses our frames here.
bool decodePng(const unsigned char* data, size_t size, size_t maxPixels, std::vector<uint8_t>& pixels, int& width,
               int& height, std::string& reason)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        reason = std::string("damaged PNG (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    if (!usableSize(image.width, image.height, maxPixels)) {
        reason = badSizeReason("PNG", image.width, image.height, maxPixels);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    // finish_read releases libpng's state whether it succeeds or not.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        reason = std::string("damaged PNG (") + image.message + ")";
        pixels.clear();
        return false;
    }
    width = int(image.width);
    height = int(image.height);
    return true;
}

namespace {

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to the
// setjmp in decodeJpeg. Everything that jump crosses or that decodeJpeg touches after setjmp lives
// in JpegState, owned by the caller, so no C++ object is skipped or left indeterminate.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct JpegState {
    jpeg_decompress_struct info;
    JpegErrorManager error;
    jpeg_progress_mgr progress;
    std::vector<uint8_t>* pixels;
    size_t maxPixels;
    bool tooLarge;
};

[[noreturn]] void jpegErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Level -1 is libjpeg's "corrupt data" warning (premature end, bad Huffman code, extraneous bytes):
// libjpeg would go on and fill the rest with grey, but a damaged picture is refused instead.
void jpegEmitMessage(j_common_ptr info, int level)
{
    if (level < 0) jpegErrorExit(info);
}

// A progressive JPEG may hold any number of scans, each a full pass over the picture; a crafted
// one with thousands would stall the engine thread. Real encoders write about ten.
constexpr int kMaxJpegScans = 100;

void jpegProgress(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxJpegScans) {
        auto* error = reinterpret_cast<JpegErrorManager*>(info->err);
        std::snprintf(error->message, sizeof error->message, "more than %d progressive scans", kMaxJpegScans);
        std::longjmp(error->jump, 1);
    }
}

bool decodeJpeg(JpegState* state, const unsigned char* data, size_t size)
{
    state->info.err = jpeg_std_error(&state->error.base);
    state->error.base.error_exit = jpegErrorExit;
    state->error.base.emit_message = jpegEmitMessage;
    if (setjmp(state->error.jump)) {
        jpeg_destroy_decompress(&state->info);
        return false;
    }
    jpeg_create_decompress(&state->info);
    state->progress.progress_monitor = jpegProgress;
    state->info.progress = &state->progress;
    jpeg_mem_src(&state->info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&state->info, TRUE);

    JDIMENSION width = state->info.image_width;
    JDIMENSION height = state->info.image_height;
    if (!usableSize(width, height, state->maxPixels)) {
        state->tooLarge = true;
        jpeg_destroy_decompress(&state->info);
        return false;
    }
    bool cmyk = state->info.jpeg_color_space == JCS_CMYK || state->info.jpeg_color_space == JCS_YCCK;
    state->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&state->info);

    std::vector<uint8_t>& pixels = *state->pixels;
    pixels.resize(size_t(width) * height * 4);
    while (state->info.output_scanline < height) {
        JSAMPROW row = pixels.data() + size_t(state->info.output_scanline) * width * 4;
        jpeg_read_scanlines(&state->info, &row, 1);
    }
    jpeg_finish_decompress(&state->info);
    jpeg_destroy_decompress(&state->info);

    if (cmyk) {
        // Adobe writes CMYK inverted, as nearly every CMYK JPEG in the wild is.
        for (size_t i = 0; i < pixels.size(); i += 4) {
            unsigned k = pixels[i + 3];
            pixels[i + 0] = uint8_t(pixels[i + 0] * k / 255);
            pixels[i + 1] = uint8_t(pixels[i + 1] * k / 255);
            pixels[i + 2] = uint8_t(pixels[i + 2] * k / 255);
            pixels[i + 3] = 255;
        }
    }
    return true;
}

}  // namespace

bool decodeJpegInto(const unsigned char* data, size_t size, size_t maxPixels, std::vector<uint8_t>& pixels, int& width,
                    int& height, std::string& reason)
{
    JpegState state;
    std::memset(&state, 0, sizeof state);
    state.pixels = &pixels;
    state.maxPixels = maxPixels;
    if (!decodeJpeg(&state, data, size)) {
        pixels.clear();
        if (state.tooLarge) reason = badSizeReason("JPEG", state.info.image_width, state.info.image_height, maxPixels);
        else reason = std::string("damaged JPEG (") + state.error.message + ")";
        return false;
    }
    width = int(state.info.image_width);
    height = int(state.info.image_height);
    return true;
}

}  // namespace engine
