#include <gtest/gtest.h>

#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"

namespace {

using engine::Image;

uint32_t crc32(const unsigned char* data, size_t size)
{
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::vector<unsigned char>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// A valid small PNG whose header is rewritten (with a correct checksum) to claim another size:
// the decoder must refuse it from the header alone, before allocating for the claimed size.
std::vector<unsigned char> pngClaimingSize(uint32_t width, uint32_t height)
{
    std::vector<unsigned char> bytes = fixtures::encodePng(2, 2, fixtures::solid(2, 2, {1, 2, 3, 255}));
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height; the CRC covers type + data.
    putBigEndian(bytes, 16, width);
    putBigEndian(bytes, 20, height);
    putBigEndian(bytes, 29, crc32(bytes.data() + 12, 17));
    return bytes;
}

TEST(ImageDecoding, PngKeepsEveryPixelAndStraightAlpha)
{
    std::vector<uint8_t> pixels = {
        255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 200, 210, 220, 230,
    };
    std::vector<unsigned char> png = fixtures::encodePng(3, 2, pixels);
    Image image;
    ASSERT_TRUE(image.initWithImageData(png.data(), png.size(), "three-by-two.png"));
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getHeight(), 2);
    EXPECT_EQ(image.getPixels(), pixels);
}

TEST(ImageDecoding, JpegBecomesOpaqueRgbaForColourAndGrey)
{
    struct Case {
        int components;
        std::vector<uint8_t> sample;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {3, {200, 40, 90}, {200, 40, 90, 255}},
        {1, {77}, {77, 77, 77, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        std::vector<unsigned char> jpeg = fixtures::encodeJpeg(16, 8, fixtures::solid(16, 8, c.sample), c.components);
        Image image;
        ASSERT_TRUE(image.initWithImageData(jpeg.data(), jpeg.size(), "solid.jpg"));
        ASSERT_EQ(image.getWidth(), 16);
        ASSERT_EQ(image.getHeight(), 8);
        const std::vector<uint8_t>& out = image.getPixels();
        ASSERT_EQ(out.size(), 16u * 8u * 4u);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(int(out[i]), int(c.expected[i % 4]), 3) << "byte " << i;
    }
}

TEST(ImageDecoding, DamagedOrOversizedPicturesAreRefusedWithOneLogLine)
{
    std::vector<unsigned char> png = fixtures::encodePng(64, 64, fixtures::solid(64, 64, {9, 8, 7, 255}));
    std::vector<unsigned char> jpeg = fixtures::encodeJpeg(64, 64, fixtures::solid(64, 64, {9, 8, 7}));

    std::vector<unsigned char> pngBadHeader = png;
    pngBadHeader[18] ^= 0x5a;  // inside IHDR's width: the chunk's checksum no longer matches
    std::vector<unsigned char> jpegBadHeader = jpeg;
    jpegBadHeader[3] = 0x00;  // the first marker after SOI is no marker

    struct Case {
        const char* source;
        std::vector<unsigned char> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"truncated.png", {png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)}, "damaged PNG"},
        {"bad-header.png", pngBadHeader, "damaged PNG"},
        {"signature-only.png", {png.begin(), png.begin() + 8}, "damaged PNG"},
        {"wide.png", fixtures::encodePng(5000, 10, fixtures::solid(5000, 10, {0, 0, 0, 255})),
         "PNG is 5000 x 10 pixels, more than 4096 a side"},
        {"tall.png", fixtures::encodePng(10, 4097, fixtures::solid(10, 4097, {0, 0, 0, 255})),
         "PNG is 10 x 4097 pixels"},
        {"claims-huge.png", pngClaimingSize(60000, 60000), "PNG is 60000 x 60000 pixels"},
        {"truncated.jpg", {jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2)}, "damaged JPEG"},
        {"bad-header.jpg", jpegBadHeader, "damaged JPEG"},
        {"wide.jpg", fixtures::encodeJpeg(5000, 10, fixtures::solid(5000, 10, {0, 0, 0})),
         "JPEG is 5000 x 10 pixels, more than 4096 a side"},
        {"text.png", {'h', 'e', 'l', 'l', 'o'}, "neither PNG nor JPEG"},
        {"empty.png", {}, "no data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        engine::LogCapture capture;
        Image image;
        EXPECT_FALSE(image.initWithImageData(c.bytes.data(), c.bytes.size(), c.source));
        EXPECT_TRUE(image.isEmpty());
        EXPECT_EQ(image.getWidth(), 0);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].find(std::string("\"") + c.source + "\""), std::string::npos)
            << capture.lines()[0];
        EXPECT_NE(capture.lines()[0].find(c.reason), std::string::npos) << capture.lines()[0];
    }
}

// A valid progressive grey JPEG with `refinements` + 1 passes over every coefficient, one scan per
// coefficient band: 64 scans per pass.
std::vector<unsigned char> progressiveJpeg(int refinements)
{
    std::vector<jpeg_scan_info> scans;
    for (int pass = 0; pass <= refinements; ++pass) {
        int high = pass == 0 ? 0 : refinements - pass + 1;
        int low = refinements - pass;
        for (int band = 0; band < 64; ++band) scans.push_back({1, {0, 0, 0, 0}, band, band, high, low});
    }
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> samples = fixtures::solid(16, 16, {120});
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = samples.data() + info.next_scanline * 16;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

TEST(ImageDecoding, ProgressiveJpegWithEndlessScansIsRefused)
{
    std::vector<unsigned char> ordinary = progressiveJpeg(0);  // 64 scans
    Image image;
    ASSERT_TRUE(image.initWithImageData(ordinary.data(), ordinary.size(), "progressive.jpg"));
    EXPECT_NEAR(int(image.getPixels()[0]), 120, 3);

    std::vector<unsigned char> crafted = progressiveJpeg(2);  // 192 scans
    engine::LogCapture capture;
    EXPECT_FALSE(image.initWithImageData(crafted.data(), crafted.size(), "many-scans.jpg"));
    EXPECT_TRUE(image.isEmpty());
    EXPECT_TRUE(capture.contains("\"many-scans.jpg\": damaged JPEG (more than 100 progressive scans)"));
}

TEST(ImageDecoding, FailedDecodeEmptiesAnImageThatHeldAPicture)
{
    std::vector<unsigned char> png = fixtures::encodePng(2, 2, fixtures::solid(2, 2, {1, 2, 3, 4}));
    Image image;
    ASSERT_TRUE(image.initWithImageData(png.data(), png.size(), "first.png"));
    engine::LogCapture capture;
    png.resize(30);
    EXPECT_FALSE(image.initWithImageData(png.data(), png.size(), "second.png"));
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(capture.count("\"second.png\""), 1u);
}

TEST(ImageDecoding, FileIsFoundOnTheSearchPathsAndAMissingOneIsLogged)
{
    testsupport::TemporaryFolder temporary("image-file-test");
    const std::string& folder = temporary.path();
    fixtures::writeFile(folder + "/pic.png", fixtures::encodePng(4, 3, fixtures::solid(4, 3, {5, 6, 7, 255})));
    engine::FileUtils::getInstance().setSearchPaths({folder});

    Image image;
    ASSERT_TRUE(image.initWithImageFile("pic.png"));
    EXPECT_EQ(image.getWidth(), 4);
    EXPECT_EQ(image.getHeight(), 3);

    engine::LogCapture capture;
    EXPECT_FALSE(image.initWithImageFile("absent.png"));
    EXPECT_TRUE(image.isEmpty());
    EXPECT_TRUE(capture.contains("\"absent.png\""));
}

}  // namespace
