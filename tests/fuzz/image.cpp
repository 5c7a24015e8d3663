// Fuzz target: picture decoding (PNG and JPEG, told apart by their signatures), as pictures from
// the house-advert server and the assets are decoded. The first byte chooses the pixel budget:
// the decoder's own limit or the banner's per-picture one. A decoded picture must hold exactly
// width x height RGBA pixels within the budget; a refused one must stay empty.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "ads/CMyKoukoku.h"
#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    fuzzsupport::quietLog();
    const size_t budget = data[0] & 1 ? CMyKoukoku::kMaxImagePixels : engine::Image::kMaxPixels;
    engine::Image image;
    const bool decoded = image.initWithImageData(data + 1, size - 1, "fuzz input", budget);
    if (decoded) {
        const size_t pixels = size_t(image.getWidth()) * size_t(image.getHeight());
        if (image.getWidth() <= 0 || image.getHeight() <= 0 || pixels > budget
            || image.getPixels().size() != pixels * 4)
            std::abort();
    } else if (!image.isEmpty()) {
        std::abort();
    }
    return 0;
}
