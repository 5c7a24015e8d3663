// Screenshots compared with the reference pictures kept in tests/host/drive/pictures, with a
// tolerance that lets renderer noise through but not an element that moved or went missing.
//
// Both pictures are smoothed by a 3 x 3 box before they are compared, so a pixel's value is its
// neighbourhood's mean. Noise (a rounding difference in blending, an edge pixel a few levels off)
// moves that mean by a few levels; an edge that moved by one point moves it by a third of the
// edge's contrast along the whole edge. A pixel counts as changed when a channel of the smoothed
// pictures differs by more than kChannelTolerance, and the pictures match while at most
// kChangedPixelsAllowed pixels changed.
//
// On a mismatch the new picture and a difference picture (changed pixels red over a faded copy of
// the reference) are written into the failure folder under the build, named after the picture.
// After an intended change, tests/host/drive/rewrite-pictures.sh writes the references anew.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/PngWriter.h"

namespace drive_test {

constexpr int kChannelTolerance = 24;
constexpr int kChangedPixelsAllowed = 8;

inline std::string referencePicture(const std::string& name)
{
    return PROJECT_SOURCE_DIR "/tests/host/drive/pictures/" + name + ".png";
}

inline std::string pictureFailureFolder() { return PROJECT_BINARY_DIR "/tests/host/drive/picture-failures"; }

inline bool loadPicture(const std::string& path, engine::Image& image)
{
    engine::FileUtils::getInstance().setSearchPaths({});
    return image.initWithImageFile(path);
}

// Each channel's 3 x 3 sum (nine times the mean), the picture's border repeated outwards: sums
// along rows first, then those along columns.
inline std::vector<int> boxSums(const engine::Image& image)
{
    const int width = image.getWidth(), height = image.getHeight();
    const std::vector<uint8_t>& pixels = image.getPixels();
    std::vector<int> rows(size_t(width) * size_t(height) * 3), sums(rows.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* row = &pixels[size_t(y) * size_t(width) * 4];
            const int left = std::max(x - 1, 0), right = std::min(x + 1, width - 1);
            for (int c = 0; c < 3; ++c)
                rows[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
                    row[left * 4 + c] + row[x * 4 + c] + row[right * 4 + c];
        }
    }
    const size_t stride = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        const size_t above = size_t(std::max(y - 1, 0)) * stride, here = size_t(y) * stride,
                     below = size_t(std::min(y + 1, height - 1)) * stride;
        for (size_t i = 0; i < stride; ++i) sums[here + i] = rows[above + i] + rows[here + i] + rows[below + i];
    }
    return sums;
}

struct PictureDifference {
    bool sameSize = false;
    int changedPixels = 0;
    std::vector<bool> changed;  // per pixel, top row first
};

inline PictureDifference comparePictures(const engine::Image& reference, const engine::Image& actual)
{
    PictureDifference difference;
    difference.sameSize = reference.getWidth() == actual.getWidth() && reference.getHeight() == actual.getHeight();
    if (!difference.sameSize) return difference;
    const std::vector<int> a = boxSums(reference), b = boxSums(actual);
    difference.changed.assign(a.size() / 3, false);
    for (size_t i = 0; i < difference.changed.size(); ++i) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(a[i * 3 + c] - b[i * 3 + c]));
        if (most > kChannelTolerance * 9) {
            difference.changed[i] = true;
            ++difference.changedPixels;
        }
    }
    return difference;
}

// Changed pixels in red over the reference at a third of its contrast, on white.
inline engine::Image differencePicture(const engine::Image& reference, const PictureDifference& difference)
{
    std::vector<uint8_t> rgba = reference.getPixels();
    for (size_t i = 0; i < difference.changed.size(); ++i) {
        uint8_t* p = &rgba[i * 4];
        if (difference.changed[i]) {
            p[0] = 255;
            p[1] = p[2] = 0;
        } else {
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(255 - (255 - p[c]) / 3);
        }
        p[3] = 255;
    }
    engine::Image image;
    image.initWithRawData(std::move(rgba), reference.getWidth(), reference.getHeight(), "difference");
    return image;
}

// Success when the screenshot at `actualPath` matches the reference picture `name`. Otherwise the
// screenshot is copied into `failureFolder` as NAME.png, with NAME-diff.png beside it when the
// sizes agree, and the message says where they are and how the references are rewritten.
inline ::testing::AssertionResult matchesReference(const std::string& name, const std::string& actualPath,
                                                   const std::string& failureFolder = pictureFailureFolder())
{
    engine::Image actual, reference;
    if (!loadPicture(actualPath, actual)) return ::testing::AssertionFailure() << "no screenshot " << actualPath;
    const bool haveReference = loadPicture(referencePicture(name), reference);
    PictureDifference difference;
    if (haveReference) {
        difference = comparePictures(reference, actual);
        if (difference.sameSize && difference.changedPixels <= kChangedPixelsAllowed)
            return ::testing::AssertionSuccess();
    }
    std::filesystem::create_directories(failureFolder);
    const std::string newPicture = failureFolder + "/" + name + ".png";
    engine::PngWriter::write(actual, newPicture);
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << name << ": ";
    if (!haveReference) {
        failure << "no reference picture " << referencePicture(name);
    } else if (!difference.sameSize) {
        failure << "the screenshot is " << actual.getWidth() << " x " << actual.getHeight() << ", the reference "
                << reference.getWidth() << " x " << reference.getHeight();
    } else {
        const std::string diffPicture = failureFolder + "/" + name + "-diff.png";
        engine::PngWriter::write(differencePicture(reference, difference), diffPicture);
        failure << difference.changedPixels << " pixels differ from the reference (at most " << kChangedPixelsAllowed
                << " may); the difference is " << diffPicture;
    }
    return failure << "; the new picture is " << newPicture
                   << "; after an intended change run tests/host/drive/rewrite-pictures.sh";
}

}  // namespace drive_test
