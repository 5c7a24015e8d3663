// The reference-picture comparison against real screenshots of the loading screen: the screen as
// built matches its reference, and the same screen with its caption one point higher, or without
// its mark, does not; a mismatch leaves the new picture and a difference picture for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PngWriter.h"
#include "host/drive/DriveTestSupport.h"
#include "host/drive/ReferencePictures.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace drive_test;

// The loading screen as the playthrough shoots it, with the assets of `assets` searched first.
std::string shootLoading(testsupport::TemporaryFolder& folder, const std::string& assets)
{
    const std::string shot = folder.file("loading.png");
    std::vector<std::string> options = {"--clock", "1000000"};
    if (!assets.empty()) options.insert(options.end(), {"--assets", assets});
    const DriveRun run = drive("frames 2\nscreenshot " + shot + "\n", options);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.lines.empty()) << run.lines[0];
    return shot;
}

TEST(ReferencePictures, AOnePointMoveOfALabelOrAMissingSpriteFailsTheComparison)
{
    testsupport::TemporaryFolder unchanged("reference-unchanged");
    EXPECT_TRUE(matchesReference("loading", shootLoading(unchanged, "")));

    // The caption one point higher: the layout compiled anew with that one position changed.
    testsupport::TemporaryFolder moved("reference-moved");
    const std::string source = readFile(PROJECT_SOURCE_DIR "/assets/layouts/loadingSceneLayer.json");
    const std::string caption = "\"value\": [320, 400, 0]";
    ASSERT_NE(source.find(caption), std::string::npos) << "the caption's position in the layout";
    std::string shifted = source;
    shifted.replace(shifted.find(caption), caption.size(), "\"value\": [320, 401, 0]");
    moved.write("loadingSceneLayer.json", shifted);
    const DriveRun compiled =
        runProcess({LAYOUTC_PATH, moved.file("loadingSceneLayer.json"), "-o", moved.file("loadingSceneLayer.ccbi")}, "",
                   {});
    ASSERT_EQ(compiled.status, 0) << compiled.errors;

    // The mark missing: its picture replaced by a clear one of the same size.
    testsupport::TemporaryFolder missing("reference-missing");
    engine::Image mark;
    ASSERT_TRUE(loadPicture(PROJECT_SOURCE_DIR "/assets/pictures/loadingMark.png", mark));
    engine::Image clear;
    clear.initWithRawData(std::vector<uint8_t>(mark.getPixels().size(), 0), mark.getWidth(), mark.getHeight(), "clear");
    ASSERT_TRUE(engine::PngWriter::write(clear, missing.file("loadingMark.png")));

    for (testsupport::TemporaryFolder* changed : {&moved, &missing}) {
        SCOPED_TRACE(changed->path());
        testsupport::TemporaryFolder output("reference-output");
        const std::string shot = shootLoading(output, changed->path());
        const ::testing::AssertionResult result = matchesReference("loading", shot, output.file("failures"));
        EXPECT_FALSE(result);
        EXPECT_TRUE(contains(result.message(), "rewrite-pictures.sh")) << result.message();
        // What was shot, and a difference picture of the reference's size.
        engine::Image written, difference, taken;
        ASSERT_TRUE(loadPicture(output.file("failures/loading.png"), written));
        ASSERT_TRUE(loadPicture(shot, taken));
        EXPECT_EQ(written.getPixels(), taken.getPixels());
        ASSERT_TRUE(loadPicture(output.file("failures/loading-diff.png"), difference));
        EXPECT_EQ(difference.getWidth(), 640);
        EXPECT_EQ(difference.getHeight(), 960);
    }
}

// The tolerance itself, on pictures made here: noise of a few levels on every pixel passes, a
// stroke one pixel over does not.
TEST(ReferencePictures, NoiseOfAFewLevelsPassesAndAStrokeOnePixelOverDoesNot)
{
    const int width = 64, height = 64;
    const auto picture = [&](int strokeX, int noise) {
        std::vector<uint8_t> rgba(size_t(width) * height * 4, 255);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                const int level = (x >= strokeX && x < strokeX + 3 && y >= 10 && y < 50) ? 0 : 255;
                const int jitter = ((x * 7 + y * 13) % 3 - 1) * noise;
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(level + jitter, 0, 255));
            }
        }
        engine::Image image;
        image.initWithRawData(std::move(rgba), width, height, "made");
        return image;
    };
    const engine::Image reference = picture(20, 0);
    EXPECT_EQ(comparePictures(reference, picture(20, 0)).changedPixels, 0);
    EXPECT_LE(comparePictures(reference, picture(20, 6)).changedPixels, kChangedPixelsAllowed);
    EXPECT_GT(comparePictures(reference, picture(21, 0)).changedPixels, kChangedPixelsAllowed);
    EXPECT_FALSE(comparePictures(reference, engine::Image()).sameSize);
}

}  // namespace
