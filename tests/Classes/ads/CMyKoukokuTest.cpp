// The house-advert banner: lists and images served by a local HTTP server, the banner inside a
// running scene, taps dispatched through the event dispatcher, pages opened at the recording host.
#include "ads/CMyKoukoku.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/support/RecordingHost.h"
#include "engine/render/Image.h"
#include "engine/render/ImageFixtures.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/LocalHttpServer.h"

using engine::Director;
using engine::Vec2;

namespace {

const char* const kListPath = "/ad/adandroid.txt";

std::string png(int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 200);
    std::vector<unsigned char> bytes = fixtures::encodePng(width, height, rgba);
    return std::string(bytes.begin(), bytes.end());
}

class CMyKoukokuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.isRunning());
        env_ = jvmtest::RecordingHost::start();
        director().reset();
        engine::TextureCache::getInstance().removeAll();
        scene_ = engine::Scene::create();
        director().runWithScene(scene_);
    }
    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        director().reset();
        engine::TextureCache::getInstance().removeAll();
    }

    static Director& director() { return Director::getInstance(); }

    // Steps frames (without advancing time) until the condition holds. The bound only keeps a
    // broken test from hanging; the wait is for the server and the HTTP worker.
    template <typename Condition>
    static bool stepUntil(Condition done)
    {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            director().mainLoopStep(0);
            if (done()) return true;
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    template <typename Condition>
    static bool waitUntil(Condition done)
    {
        return stepUntil(done);
    }

    std::string imageBase() const { return server_.url("/img/"); }
    // Serves the list, creates a banner for it at (0, 0) in the running scene, and steps until it
    // is no longer busy.
    CMyKoukoku* show(const std::string& list, float refreshSeconds = 0)
    {
        server_.route(kListPath, 200, list);
        CMyKoukoku* banner = start(refreshSeconds);
        EXPECT_TRUE(stepUntil([&] { return !banner->isBusy(); }));
        return banner;
    }
    CMyKoukoku* start(float refreshSeconds = 0)
    {
        CMyKoukoku* banner = CMyKoukoku::createWithUrl(server_.url(kListPath), refreshSeconds);
        scene_->addChild(banner, 1000);
        return banner;
    }

    template <typename T>
    static std::vector<T*> childrenOf(const engine::Node* node)
    {
        std::vector<T*> found;
        for (engine::Node* child : node->getChildren())
            if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
        return found;
    }
    static void tap(const Vec2& point)
    {
        auto& dispatcher = director().getEventDispatcher();
        dispatcher.dispatchTouchBegan(1, point);
        dispatcher.dispatchTouchEnded(1, point);
    }
    std::vector<std::string> takeCalls() { return jvmtest::RecordingHost::takeCalls(env_); }

    testsupport::LocalHttpServer server_;
    engine::LogCapture log_;
    JNIEnv* env_ = nullptr;
    engine::Scene* scene_ = nullptr;
};

TEST_F(CMyKoukokuTest, BannerFromAListWithAPictureAButtonAndALabel)
{
    server_.route("/img/a.png", 200, png(40, 30));
    server_.route("/img/b.png", 200, png(60, 20));
    CMyKoukoku* banner = show("300,100," + imageBase() + "\n"
                              "sprite,a.png,10,20\n"
                              "comment,ignored,1,2\n"
                              "button,b.png,100,50,https://example.com/b\n"
                              "label,kiloji.ttf,20,150,80,300,2,259,Sale\n");
    EXPECT_TRUE(banner->isSucceed());
    EXPECT_EQ(banner->getErrorCode(), 0);
    EXPECT_FALSE(banner->isScheduled("refresh"));
    EXPECT_EQ(banner->getContentSize(), engine::Size(300, 100));
    EXPECT_EQ(server_.requests(), (std::vector<std::string>{kListPath, "/img/a.png", "/img/b.png"}));
    ASSERT_EQ(banner->getItemCount(), 2);
    EXPECT_EQ(banner->getDoneCount(), 2);

    // The picture: at (10, 20), the downloaded texture under a key of its own.
    auto sprites = childrenOf<engine::Sprite>(banner);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0]->getPosition(), Vec2(10, 20));
    EXPECT_EQ(sprites[0]->getContentSize(), engine::Size(40, 30));
    auto& cache = engine::TextureCache::getInstance();
    EXPECT_EQ(sprites[0]->getTexture(), cache.getTextureForKey("house-ad:a.png"));
    EXPECT_EQ(cache.getTextureForKey("a.png"), nullptr);

    // The button: tag 1, at (100, 50), the picture's size, opening its page when tapped.
    auto buttons = childrenOf<engine::ControlButton>(banner);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->getTag(), 1);
    EXPECT_EQ(buttons[0]->getPosition(), Vec2(100, 50));
    EXPECT_EQ(buttons[0]->getContentSize(), engine::Size(60, 20));
    EXPECT_EQ(buttons[0]->getBackgroundSprite()->getTexture(), cache.getTextureForKey("house-ad:b.png"));

    // The label: shown once a picture is, colour parts modulo 256, in front of the pictures.
    auto labels = childrenOf<engine::Label>(banner);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), "Sale");
    EXPECT_EQ(labels[0]->getPosition(), Vec2(150, 80));
    EXPECT_EQ(labels[0]->getFontSize(), 20);
    EXPECT_EQ(labels[0]->getColor(), (engine::Color3B{44, 2, 3}));
    EXPECT_EQ(labels[0]->getOpacity(), 255);
    EXPECT_EQ(labels[0]->getLocalZOrder(), 1);
    EXPECT_EQ(labels[0]->getHorizontalAlignment(), engine::TextHAlignment::Center);

    takeCalls();
    tap(Vec2(10, 20));  // the picture does nothing
    tap(Vec2(100, 50));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"goOpenUrl(https://example.com/b)"}));
}

TEST_F(CMyKoukokuTest, PicturesLeaveTheTextureCacheWithTheBannerThatShowedThem)
{
    // Every visit of the recovery screen makes a banner, and a server may name new pictures in
    // every list: the cache must not keep each picture any list ever named.
    auto& cache = engine::TextureCache::getInstance();
    auto advertKeys = [&cache] {
        size_t count = 0;
        for (const std::string& key : cache.keys()) count += key.rfind(CMyKoukoku::kTextureKeyPrefix, 0) == 0;
        return count;
    };
    for (const std::string name : {"first.png", "second.png", "third.png"}) {
        SCOPED_TRACE(name);
        server_.route("/img/" + name, 200, png(40, 30));
        CMyKoukoku* banner = show("300,100," + imageBase() + "\nsprite," + name + ",10,20\n");
        ASSERT_NE(banner->getItemSprite(0), nullptr);
        EXPECT_NE(cache.getTextureForKey("house-ad:" + name), nullptr);
        EXPECT_EQ(advertKeys(), 1u);
        banner->removeRetain();
        banner->removeFromParent();
        EXPECT_EQ(advertKeys(), 0u);
    }
}

TEST_F(CMyKoukokuTest, AFailedOrUndecodableImageLeavesOnlyItsItemEmpty)
{
    struct Case {
        const char* what;
        int status;
        std::string body;
        bool recordedAsError;
    };
    const Case cases[] = {
        {"404", 404, "gone", true},
        {"garbage", 200, "this is not a picture", false},
        {"empty body", 200, "", false},
        {"larger than the image cap", 200, std::string((4 << 20) + 1, 'x'), true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        log_.clear();
        server_.route("/img/a.png", 200, png(8, 8));
        server_.route("/img/b.png", test.status, test.body);
        server_.route("/img/c.png", 200, png(8, 8));
        CMyKoukoku* banner = show("320,100," + imageBase() + "\n"
                                  "sprite,a.png,10,10\nsprite,b.png,20,20\nsprite,c.png,30,30\n"
                                  "label,kiloji.ttf,20,1,2,3,4,5,text\n");
        EXPECT_EQ(banner->getDoneCount(), 3);
        EXPECT_NE(banner->getItemSprite(0), nullptr);
        EXPECT_EQ(banner->getItemSprite(1), nullptr);
        EXPECT_NE(banner->getItemSprite(2), nullptr);
        std::vector<Vec2> shown;
        for (auto* sprite : childrenOf<engine::Sprite>(banner)) shown.push_back(sprite->getPosition());
        EXPECT_EQ(shown, (std::vector<Vec2>{Vec2(10, 10), Vec2(30, 30)}));
        EXPECT_EQ(banner->getLabel(0)->getOpacity(), 255);
        EXPECT_EQ(banner->isSucceed(), !test.recordedAsError);
        EXPECT_EQ(banner->getErrorCode(), test.recordedAsError ? test.status : 0);
        EXPECT_EQ(log_.count("response failed url:" + server_.url("/img/b.png") + ". code:"),
                  test.recordedAsError ? 1u : 0u);
        // createWithUrl with 0 seconds never retries.
        EXPECT_FALSE(banner->isScheduled("refresh"));
        banner->removeRetain();
        banner->removeFromParent();
    }
    EXPECT_TRUE(log_.contains("response failed url:" + server_.url("/img/b.png")
                              + ". code:200. error buffer: body larger than 4194304 bytes"));
}

TEST_F(CMyKoukokuTest, WithARefreshTimeAFailureIsRetriedAfterThatTime)
{
    server_.route("/img/a.png", 200, png(8, 8));
    server_.route("/img/b.png", 404, "gone");
    CMyKoukoku* banner = show("320,100," + imageBase() + "\nsprite,a.png,1,1\nbutton,b.png,2,2,https://x\n", 5);
    EXPECT_FALSE(banner->isSucceed());
    EXPECT_EQ(banner->getErrorCode(), 404);
    EXPECT_TRUE(log_.contains("response failed url:" + server_.url("/img/b.png")
                              + ". code:404. error buffer: HTTP status 404"));
    EXPECT_TRUE(log_.contains("error. refresh set"));
    EXPECT_EQ(childrenOf<engine::Sprite>(banner).size(), 1u);

    server_.route("/img/b.png", 200, png(8, 8));
    director().mainLoopStep(4.5f);
    EXPECT_FALSE(log_.contains("refresh start"));
    director().mainLoopStep(0.6f);
    EXPECT_EQ(log_.count("refresh start"), 1u);
    EXPECT_EQ(banner->getChildrenCount(), 0u) << "the old view is gone";
    ASSERT_TRUE(stepUntil([&] { return !banner->isBusy(); }));
    EXPECT_TRUE(banner->isSucceed());
    EXPECT_EQ(banner->getErrorCode(), 0);
    EXPECT_EQ(server_.requestCount(kListPath), 2u);
    EXPECT_EQ(childrenOf<engine::Sprite>(banner).size(), 1u);
    EXPECT_EQ(childrenOf<engine::ControlButton>(banner).size(), 1u);
    EXPECT_FALSE(banner->isScheduled("refresh"));

    // A list that fails is retried the same way.
    server_.route(kListPath, 500, "");
    CMyKoukoku* second = start(2);
    ASSERT_TRUE(stepUntil([&] { return !second->isBusy(); }));
    EXPECT_EQ(second->getErrorCode(), 500);
    EXPECT_TRUE(second->isScheduled("refresh"));
    EXPECT_EQ(second->getChildrenCount(), 0u);
}

TEST_F(CMyKoukokuTest, ALabelWithTheNoncharacterFFFFIsLaidOut)
{
    // Found by fuzzing: the bytes EF BF BF (U+FFFF) in a label's text once aborted the game in
    // the line-break library while the list was read.
    CMyKoukoku* banner = show("640,100," + imageBase() + "\n"
                              "label,kiloji.ttf,1,0,0,0,0,0,Ming[\xef\xbf\xbf\xbf\xbf" "0DFMing\n");
    ASSERT_EQ(banner->getLabelCount(), 1);
    auto labels = childrenOf<engine::Label>(banner);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(),
              "Ming[\xef\xbf\xbf\xbf\xbf"
              "0DFMing");
}

TEST_F(CMyKoukokuTest, LabelsWithoutImagesStayInvisible)
{
    CMyKoukoku* banner = show("200,50," + imageBase() + "\n"
                              "label,kiloji.ttf,18,10,20,255,255,255,first\n"
                              "label,kiloji.ttf,18,10,40,0,0,0,second\n");
    EXPECT_EQ(banner->getItemCount(), 0);
    EXPECT_EQ(banner->getLabelCount(), 2);
    auto labels = childrenOf<engine::Label>(banner);
    ASSERT_EQ(labels.size(), 2u);
    for (auto* label : labels) EXPECT_EQ(label->getOpacity(), 0);
    EXPECT_EQ(banner->getChildrenCount(), 2u);
    EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(CMyKoukokuTest, LineEnds)
{
    server_.route("/img/a.png", 200, png(4, 4));
    server_.route("/img/b.png", 200, png(4, 4));

    // Text after the last line feed is not a line, so a list cut off in transfer shows no half
    // record.
    CMyKoukoku* unterminated = show("100,100," + imageBase() + "\nsprite,a.png,1,2\nsprite,b.png,3,4");
    EXPECT_EQ(unterminated->getItemCount(), 1);
    EXPECT_EQ(server_.requestCount("/img/b.png"), 0u);
    EXPECT_NE(unterminated->getItemSprite(0), nullptr);
    CMyKoukoku* cutShort = show("100,100," + imageBase() + "\nbutton,a.png,1,2,https://exa");
    EXPECT_EQ(cutShort->getItemCount(), 0);
    EXPECT_EQ(server_.requestCount("/img/a.png"), 1u) << "only the first list's picture";

    // A carriage return stays on the last field of its line.
    CMyKoukoku* crlf = show("100,100," + imageBase() + ",\r\n"
                            "button,a.png,5,6,https://example.com/a\r\n"
                            "label,kiloji.ttf,20,1,2,3,4,5,text\r\n");
    EXPECT_EQ(crlf->getItemClickUrl(0), "https://example.com/a\r");
    EXPECT_EQ(crlf->getLabel(0)->getString(), "text\r");
    EXPECT_NE(crlf->getItemSprite(0), nullptr);

    // No header line: nothing shown, nothing scheduled, nothing fetched.
    CMyKoukoku* headless = show("", 5);
    EXPECT_EQ(headless->getBannerSize(), engine::Size(0, 0));
    EXPECT_EQ(headless->getChildrenCount(), 0u);
    EXPECT_FALSE(headless->isScheduled("refresh"));
    // A header without its line feed is no header either.
    CMyKoukoku* headerOnly = show("120,40," + imageBase(), 5);
    EXPECT_EQ(headerOnly->getBannerSize(), engine::Size(0, 0));
    EXPECT_EQ(headerOnly->getChildrenCount(), 0u);
    EXPECT_FALSE(headerOnly->isScheduled("refresh"));
}

TEST_F(CMyKoukokuTest, TablesAndTheLineBufferAreHardLimits)
{
    server_.route("/img/a.png", 200, png(4, 4));
    std::string list = "320,100," + imageBase() + "\n";
    for (int i = 0; i < 25; ++i) list += "sprite,a.png," + std::to_string(i) + ",0\n";
    for (int i = 0; i < 25; ++i)
        list += "label,kiloji.ttf,10,0," + std::to_string(i) + ",0,0,0,L" + std::to_string(i) + "\n";
    CMyKoukoku* banner = show(list);
    EXPECT_EQ(banner->getItemCount(), CMyKoukoku::kMaxItems);
    EXPECT_EQ(server_.requestCount("/img/a.png"), 20u);
    EXPECT_EQ(banner->getLabelCount(), CMyKoukoku::kMaxLabels);
    EXPECT_EQ(childrenOf<engine::Label>(banner).size(), 20u);
    EXPECT_EQ(childrenOf<engine::Sprite>(banner).size(), 20u);
    EXPECT_EQ(banner->getLabel(19)->getString(), "L19");
    EXPECT_EQ(log_.count("more than 20 image items"), 5u);
    EXPECT_EQ(log_.count("more than 20 labels"), 5u);

    // A 600-byte line is cut to 511 bytes: the label's text is what fits.
    const std::string prefix = "label,kiloji.ttf,10,0,0,0,0,0,";
    std::string longText(600 - prefix.size(), 'x');
    CMyKoukoku* cut = show("320,100," + imageBase() + "\n" + prefix + longText + "\n");
    ASSERT_EQ(cut->getLabelCount(), 1);
    EXPECT_EQ(cut->getLabel(0)->getString(), std::string(511 - prefix.size(), 'x'));

    // Fields past the cut are gone; asking for one yields the last field that fits.
    std::string line = "a," + std::string(520, 'b') + ",c";
    EXPECT_EQ(std::string(cut->getField(2, line.c_str())), std::string(509, 'b'));
}

TEST_F(CMyKoukokuTest, FontSizesAreClampedToWhatABannerShows)
{
    const int cap = CMyKoukoku::kMaxLabelFontSize;
    CMyKoukoku* banner = show("640,100," + imageBase() + "\n"
                              "label,kiloji.ttf,4096,0,0,0,0,0,huge\n"
                              "label,kiloji.ttf,2147483647,0,0,0,0,0,overflowing\n"
                              "label,kiloji.ttf," + std::to_string(cap) + ",0,0,0,0,0,largest\n"
                              "label,kiloji.ttf,20,0,0,0,0,0,plain\n");
    ASSERT_EQ(banner->getLabelCount(), 4);
    const float expected[] = {float(cap), float(cap), float(cap), 20};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(banner->getLabel(i)->getFontSize(), expected[i]) << i;
    EXPECT_TRUE(
        log_.contains("font size 4096 is more than a banner shows; the label is drawn at " + std::to_string(cap)));
    EXPECT_EQ(log_.count("is more than a banner shows"), 2u);
}

TEST_F(CMyKoukokuTest, PicturesAreHeldToAPerPictureAndAPerListCap)
{
    // 1024 x 1024 is exactly the per-picture cap; the list's cap holds four of them.
    static_assert(CMyKoukoku::kMaxImagePixels == 1024 * 1024, "picture sizes below follow the cap");
    static_assert(CMyKoukoku::kMaxListPixels == 4 * CMyKoukoku::kMaxImagePixels, "four fill the list");
    const std::string full = png(1024, 1024);
    server_.route("/img/wide.png", 200, png(1025, 1024));
    server_.route("/img/full.png", 200, full);
    server_.route("/img/small.png", 200, png(8, 8));
    std::string list = "640,100," + imageBase() + "\nsprite,wide.png,0,0\n";
    for (int i = 0; i < 4; ++i) list += "sprite,full.png," + std::to_string(i) + ",0\n";
    list += "sprite,small.png,9,9\n";
    CMyKoukoku* banner = show(list);
    ASSERT_EQ(banner->getItemCount(), 6);
    EXPECT_EQ(banner->getDoneCount(), 6);
    EXPECT_EQ(banner->getItemSprite(0), nullptr) << "one pixel column over the per-picture cap";
    EXPECT_TRUE(log_.contains("PNG is 1025 x 1024 pixels, more than the 1048576 allowed"));
    for (int i = 1; i <= 4; ++i) EXPECT_NE(banner->getItemSprite(i), nullptr) << i;
    EXPECT_EQ(banner->getDecodedPixels(), CMyKoukoku::kMaxListPixels);
    EXPECT_EQ(banner->getItemSprite(5), nullptr) << "past the list's cap";
    EXPECT_TRUE(log_.contains("its pictures already hold 4194304 pixels, the most one list may; \""
                              + server_.url("/img/small.png") + "\" is refused"));
    EXPECT_EQ(childrenOf<engine::Sprite>(banner).size(), 4u);
    // A refused picture is no request failure.
    EXPECT_TRUE(banner->isSucceed());
}

TEST_F(CMyKoukokuTest, FieldsOfALine)
{
    server_.route(kListPath, 404, "");
    CMyKoukoku* banner = start();
    struct Case {
        const char* line;
        int field;
        const char* expected;
    };
    const Case cases[] = {
        {"sprite,a.png,10,20", 0, "sprite"},
        {"sprite,a.png,10,20", 1, "a.png"},
        {"sprite,a.png,10,20", 3, "20"},
        {"x,y", 7, "y"},
        {"a,,c", 1, ""},
        {"", 0, ""},
        {"one", 2, "one"},
        {"a,b,", 2, ""},
    };
    for (const Case& test : cases) {
        EXPECT_STREQ(banner->getField(test.field, test.line), test.expected) << test.line << " #" << test.field;
    }

    char text[] = "first\nsecond\nrest";
    char* cursor = text;
    char* end = text + sizeof text - 1;
    EXPECT_STREQ(banner->getOneLine(&cursor, end), "first");
    EXPECT_STREQ(banner->getOneLine(&cursor, end), "second");
    EXPECT_EQ(banner->getOneLine(&cursor, end), nullptr);
}

TEST_F(CMyKoukokuTest, NamesFromTheListMustBeBareFileNames)
{
    server_.route("/img/a.png", 200, png(4, 4));
    server_.route("/img/noteicon.png", 200, png(16, 16));
    // One of the game's own pictures, already in the cache under its file name.
    engine::Image own;
    ASSERT_TRUE(own.initWithRawData(std::vector<uint8_t>(2 * 2 * 4, 255), 2, 2, "own"));
    auto& cache = engine::TextureCache::getInstance();
    engine::Texture* ownTexture = cache.addImage(own, "noteicon.png");

    CMyKoukoku* banner = show("320,100," + imageBase() + "\n"
                              "sprite,../secret.png,1,1\n"
                              "sprite,dir/a.png,1,1\n"
                              "button,a\\b.png,1,1,https://x\n"
                              "sprite,..,1,1\n"
                              "sprite,,1,1\n"
                              "sprite,a.png,7,8\n"
                              "sprite,noteicon.png,9,9\n"
                              "label,../fonts/x.ttf,10,0,0,0,0,0,skipped\n"
                              "label,/etc/x.ttf,10,0,0,0,0,0,skipped\n"
                              "label,kiloji.ttf,10,0,0,0,0,0,kept\n");
    EXPECT_EQ(server_.requests(), (std::vector<std::string>{kListPath, "/img/a.png", "/img/noteicon.png"}));
    ASSERT_EQ(banner->getItemCount(), 2);
    EXPECT_EQ(banner->getItemImageName(0), "a.png");
    EXPECT_EQ(banner->getItemPosition(0), Vec2(7, 8));
    EXPECT_EQ(banner->getLabelCount(), 1);
    EXPECT_EQ(banner->getLabel(0)->getString(), "kept");
    EXPECT_EQ(log_.count("is not a bare file name, item skipped"), 5u);
    EXPECT_EQ(log_.count("is not a bare file name, label skipped"), 2u);

    // The download never replaces the game's picture.
    EXPECT_EQ(cache.getTextureForKey("noteicon.png"), ownTexture);
    EXPECT_EQ(ownTexture->getPixelsWide(), 2);
    ASSERT_NE(banner->getItemSprite(1), nullptr);
    EXPECT_EQ(banner->getItemSprite(1)->getTexture(), cache.getTextureForKey("house-ad:noteicon.png"));
    EXPECT_EQ(banner->getItemSprite(1)->getTexture()->getPixelsWide(), 16);
}

TEST_F(CMyKoukokuTest, RemoveRetainWhileTheListDownloadsReleasesWithoutFetchingImages)
{
    server_.route("/img/a.png", 200, png(4, 4));
    server_.route(kListPath, 200, "320,100," + imageBase() + "\nsprite,a.png,1,1\nlabel,kiloji.ttf,10,0,0,0,0,0,t\n");
    server_.hold(kListPath);
    CMyKoukoku* banner = start();
    ASSERT_TRUE(waitUntil([&] { return server_.requestCount(kListPath) == 1; }));

    banner->removeRetain();
    EXPECT_TRUE(log_.contains("my delete set"));
    EXPECT_TRUE(banner->isDeletePending());
    banner->removeFromParent();
    director().mainLoopStep(0);
    // The request in flight keeps the banner.
    EXPECT_FALSE(log_.contains("MyKoukoku Destructor"));

    server_.release(kListPath);
    ASSERT_TRUE(stepUntil([&] { return log_.contains("MyKoukoku Destructor"); }));
    EXPECT_TRUE(log_.contains("my deleted"));
    EXPECT_EQ(server_.requestCount("/img/a.png"), 0u);
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
}

TEST_F(CMyKoukokuTest, RemoveRetainDuringTheSecondImageStopsTheDownloadsAndReleases)
{
    server_.route("/img/a.png", 200, png(4, 4));
    server_.route("/img/b.png", 200, png(4, 4));
    server_.route("/img/c.png", 200, png(4, 4));
    server_.hold("/img/b.png");
    server_.route(kListPath, 200,
                  "320,100," + imageBase() + "\nsprite,a.png,1,1\nsprite,b.png,2,2\nsprite,c.png,3,3\n");
    CMyKoukoku* banner = start();
    ASSERT_TRUE(stepUntil([&] { return server_.requestCount("/img/b.png") == 1; }));
    // Observe the banner past its owner's release.
    banner->retain();
    ASSERT_NE(banner->getItemSprite(0), nullptr);
    auto& cache = engine::TextureCache::getInstance();
    EXPECT_NE(cache.getTextureForKey("house-ad:a.png"), nullptr);

    banner->removeRetain();
    EXPECT_TRUE(log_.contains("my delete set"));
    EXPECT_NE(banner->getItemSprite(0), nullptr) << "nothing is released while a download runs";
    banner->removeFromParent();

    server_.release("/img/b.png");
    ASSERT_TRUE(stepUntil([&] { return !banner->isBusy(); }));
    EXPECT_EQ(banner->getDoneCount(), 2);
    EXPECT_EQ(server_.requestCount("/img/c.png"), 0u);
    EXPECT_EQ(banner->getItemSprite(0), nullptr);
    EXPECT_EQ(banner->getItemSprite(1), nullptr);
    EXPECT_EQ(banner->getItemImageName(0), "");
    EXPECT_EQ(banner->getUrl(), "");
    EXPECT_EQ(banner->getQueueLength(), 0u);
    EXPECT_EQ(banner->getChildrenCount(), 0u) << "no view is built";
    EXPECT_EQ(cache.getTextureForKey("house-ad:a.png"), nullptr) << "the picture went with the banner";
    banner->release();
    EXPECT_TRUE(log_.contains("MyKoukoku Destructor"));
}

TEST_F(CMyKoukokuTest, AServerThatIsNotThere)
{
    std::string address;
    {
        testsupport::LocalHttpServer gone;
        address = gone.url(kListPath);
    }
    CMyKoukoku* banner = CMyKoukoku::createWithUrl(address, 0);
    scene_->addChild(banner);
    ASSERT_TRUE(stepUntil([&] { return !banner->isBusy(); }));
    EXPECT_FALSE(banner->isSucceed());
    EXPECT_EQ(banner->getErrorCode(), 0);
    EXPECT_TRUE(log_.contains("response failed url:" + address + ". code:0. error buffer: "));
    EXPECT_FALSE(banner->isScheduled("refresh"));
    EXPECT_FALSE(log_.contains("error. refresh set"));
}

TEST(HouseAdServer, AddressesAreCheckedLikeTheBuildSetting)
{
    const struct {
        const char* server;
        bool accepted;
    } cases[] = {
        {"http://127.0.0.1", true},
        {"https://ads.example.com:8443", true},
        {"http://a-b.c", true},
        {"ftp://127.0.0.1", false},
        {"http://", false},
        {"http://host/", false},
        {"http://host/ad", false},
        {"http://host:", false},
        {"http://host:80a", false},
        {"HTTP://host", false},
        {"http://user@host", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"http://host?x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CMyKoukoku::isServerAddress(c.server), c.accepted) << c.server;

    const std::string built = CMyKoukoku::getHouseAdListUrl();
    EXPECT_FALSE(CMyKoukoku::setHouseAdServer("http://host/path"));
    EXPECT_EQ(CMyKoukoku::getHouseAdListUrl(), built) << "a refused address changes nothing";
    ASSERT_TRUE(CMyKoukoku::setHouseAdServer("http://127.0.0.1:9"));
    EXPECT_STREQ(CMyKoukoku::getHouseAdListUrl(), "http://127.0.0.1:9/ad/adandroid.txt");
}

TEST_F(CMyKoukokuTest, CreateWithAutoUsesTheBuildsServerAndNeverRetries)
{
    const std::string address = CMyKoukoku::getHouseAdListUrl();
    EXPECT_EQ(address.compare(0, 4, "http"), 0) << address;
    EXPECT_EQ(address.substr(address.size() - 17), "/ad/adandroid.txt");

    CMyKoukoku* banner = CMyKoukoku::createWithAuto();
    ASSERT_NE(banner, nullptr);
    scene_->addChild(banner, 1000);
    banner->setPosition(0, 860);
    EXPECT_EQ(banner->getUrl(), address);
    EXPECT_FALSE(banner->isAutoRefresh());
    EXPECT_EQ(banner->getRefreshTime(), 0.0f);
    ASSERT_TRUE(stepUntil([&] { return !banner->isBusy(); }));
    EXPECT_FALSE(banner->isScheduled("refresh"));
    for (int frame = 0; frame < 30; ++frame) director().mainLoopStep(1.0f);
    EXPECT_FALSE(log_.contains("refresh start"));
    banner->removeRetain();
    EXPECT_FALSE(log_.contains("my delete set"));
    banner->removeFromParent();
}

}  // namespace
