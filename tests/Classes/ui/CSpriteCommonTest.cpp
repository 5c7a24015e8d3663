#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Animate.h"
#include "engine/runtime/Animation.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteTestSupport.h"
#include "ui/CSpriteCommon.h"

namespace {

using engine::Animation;
using engine::Control;
using engine::ControlButton;
using engine::ProgressTimer;
using engine::Rect;
using engine::Size;
using engine::Vec2;

class CSpriteCommonTest : public sprite_test::FolderSceneTest {
protected:
    CSpriteCommonTest() : FolderSceneTest("game-ui-spritecommon") {}

    // A picture of that size in the texture cache under the name, as if its file had been loaded.
    static engine::Texture* picture(const std::string& name, int width, int height)
    {
        engine::Image image;
        EXPECT_TRUE(
            image.initWithRawData(std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 200), width, height, name));
        return engine::TextureCache::getInstance().addImage(image, name);
    }
    // A PNG file on the search path, not yet in the cache.
    void pngFile(const std::string& name, int width, int height)
    {
        writePng(name, width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 255));
    }
};

const Control::State kStates[] = {Control::State::Normal, Control::State::Highlighted, Control::State::Selected,
                                  Control::State::Disabled};

TEST_F(CSpriteCommonTest, ButtonStringTitlesTheInteractiveStatesAndKeepsTheTitleStyle)
{
    for (const std::string title : {"OK", "", "了解"}) {
        SCOPED_TRACE("title \"" + title + "\"");
        ControlButton* button = ControlButton::create();
        const char* before[] = {"normal", "highlighted", "selected", "disabled"};
        auto colour = [](int i) { return engine::Color3B{uint8_t(10 * i), 20, 30}; };
        for (int i = 0; i < 4; ++i) {
            button->setTitleForState(before[i], kStates[i]);
            button->setTitleColorForState(colour(i), kStates[i]);
            button->setTitleTTFSizeForState(float(20 + i), kStates[i]);
        }
        button->setTitleTTFForState("kiloji.ttf", Control::State::Normal);

        CSpriteCommon::setButtonString(button, title);

        EXPECT_EQ(button->getTitleForState(Control::State::Normal), title);
        EXPECT_EQ(button->getTitleForState(Control::State::Highlighted), title);
        EXPECT_EQ(button->getTitleForState(Control::State::Selected), title);
        EXPECT_EQ(button->getTitleForState(Control::State::Disabled), "disabled");
        EXPECT_EQ(button->getCurrentTitle(), title);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(button->getTitleColorForState(kStates[i]), colour(i));
            EXPECT_FLOAT_EQ(button->getTitleTTFSizeForState(kStates[i]), float(20 + i));
        }
        EXPECT_EQ(button->getTitleTTFForState(Control::State::Normal), "kiloji.ttf");
    }
}

TEST_F(CSpriteCommonTest, ButtonSpriteGivesEachInteractiveStateItsOwnBackground)
{
    engine::Texture* texture = picture("btnDouga.png", 40, 30);
    picture("disabled.png", 8, 8);
    ControlButton* button = ControlButton::create();
    engine::Scale9Sprite* disabled = engine::Scale9Sprite::create("disabled.png");
    button->setBackgroundSpriteForState(disabled, Control::State::Disabled);

    CSpriteCommon::setButtonSprite(button, "btnDouga.png");

    std::vector<engine::Scale9Sprite*> shown;
    for (Control::State state : {Control::State::Normal, Control::State::Selected, Control::State::Highlighted}) {
        engine::Scale9Sprite* background = button->getBackgroundSpriteForState(state);
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->getTexture(), texture);
        EXPECT_EQ(background->getOriginalSize(), Size(40, 30));
        for (engine::Scale9Sprite* other : shown) EXPECT_NE(background, other);
        shown.push_back(background);
    }
    EXPECT_EQ(button->getBackgroundSpriteForState(Control::State::Disabled), disabled);
    EXPECT_EQ(button->getBackgroundSprite(), shown[0]);

    // A picture that cannot be loaded leaves every background as it was.
    engine::LogCapture log;
    CSpriteCommon::setButtonSprite(button, "missing.png");
    EXPECT_TRUE(log.contains("missing.png"));
    EXPECT_EQ(button->getBackgroundSpriteForState(Control::State::Normal), shown[0]);
    EXPECT_EQ(button->getBackgroundSpriteForState(Control::State::Highlighted), shown[2]);
}

using BarFactory = std::function<ProgressTimer*(const char*, const Vec2&, float)>;

struct GaugeCase {
    const char* name;
    BarFactory factory;
    float percentage;
    Rect visible;  // in the gauge's space, for a 40 x 20 picture
};

TEST_F(CSpriteCommonTest, GaugesShowThePartThePercentageUncovers)
{
    engine::Texture* texture = picture("gejinaka.png", 40, 20);
    const BarFactory leftToRight = CSpriteCommon::createProgressBarLeftToRight;
    const BarFactory upToDown = CSpriteCommon::createProgressBarUpToDown;
    const BarFactory downToUp = CSpriteCommon::createProgressBarDownToUp;
    const GaugeCase cases[] = {
        {"left to right", leftToRight, 0, Rect(0, 0, 0, 20)},    {"left to right", leftToRight, 50, Rect(0, 0, 20, 20)},
        {"left to right", leftToRight, 100, Rect(0, 0, 40, 20)}, {"up to down", upToDown, 0, Rect(0, 0, 40, 0)},
        {"up to down", upToDown, 50, Rect(0, 0, 40, 10)},        {"up to down", upToDown, 100, Rect(0, 0, 40, 20)},
        {"down to up", downToUp, 0, Rect(0, 0, 40, 0)},          {"down to up", downToUp, 50, Rect(0, 0, 40, 10)},
        {"down to up", downToUp, 100, Rect(0, 0, 40, 20)},
    };
    for (const GaugeCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.percentage));
        ProgressTimer* gauge = c.factory("gejinaka.png", Vec2(120, 640), c.percentage);
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->getType(), ProgressTimer::Type::Bar);
        EXPECT_EQ(gauge->getSprite()->getTexture(), texture);
        EXPECT_EQ(gauge->getPosition(), Vec2(120, 640));
        EXPECT_FLOAT_EQ(gauge->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(gauge->getScaleY(), 1.0f);
        EXPECT_FLOAT_EQ(gauge->getPercentage(), c.percentage);
        EXPECT_EQ(gauge->getParent(), nullptr);

        Rect visible = gauge->getVisibleRect();
        EXPECT_NEAR(visible.origin.x, c.visible.origin.x, 1e-4f);
        EXPECT_NEAR(visible.origin.y, c.visible.origin.y, 1e-4f);
        EXPECT_NEAR(visible.size.width, c.visible.size.width, 1e-4f);
        EXPECT_NEAR(visible.size.height, c.visible.size.height, 1e-4f);

        engine::Quad quad;
        bool shows = gauge->getQuad(quad);
        EXPECT_EQ(shows, c.percentage > 0);
        if (shows) {
            // The drawn part of the picture: texture coordinates run top-left (0, 0) to (1, 1).
            float fraction = c.percentage / 100;
            if (c.visible.size.height == 20) {
                EXPECT_NEAR(quad.topLeft.texCoord.x, 0, 1e-4f);
                EXPECT_NEAR(quad.bottomRight.texCoord.x, fraction, 1e-4f);
            } else {
                EXPECT_NEAR(quad.bottomRight.texCoord.y, 1, 1e-4f);
                EXPECT_NEAR(quad.topLeft.texCoord.y, 1 - fraction, 1e-4f);
            }
        }
    }
    EXPECT_EQ(CSpriteCommon::createProgressBarLeftToRight("missing.png", Vec2(), 50), nullptr);
    EXPECT_EQ(CSpriteCommon::createProgressBarDownToUp("missing.png", Vec2(), 50), nullptr);
}

struct PointCase {
    Vec2 point;
    bool inside;
};

void expectPoints(const std::function<bool(const Vec2&)>& check, const std::vector<PointCase>& cases)
{
    for (const PointCase& c : cases) {
        EXPECT_EQ(check(c.point), c.inside) << "point (" << c.point.x << ", " << c.point.y << ")";
    }
}

TEST_F(CSpriteCommonTest, SpriteRectCoversTheScaledTexturePlacedByTheAnchor)
{
    picture("card.png", 40, 20);
    engine::Sprite* sprite = engine::Sprite::create("card.png");
    sprite->setPosition(100, 100);
    auto check = [&](const Vec2& point) { return CSpriteCommon::checkSpriteRect(point, sprite); };
    // Centre anchor: x 80 .. 120, y 90 .. 110.
    expectPoints(check,
                 {{Vec2(100, 100), true},
                  {Vec2(80, 90), true},
                  {Vec2(120, 110), true},
                  {Vec2(80, 100), true},
                  {Vec2(100, 110), true},
                  {Vec2(79.99f, 100), false},
                  {Vec2(120.01f, 100), false},
                  {Vec2(100, 89.99f), false},
                  {Vec2(100, 110.01f), false}});

    // Scaled by (2, 0.5) and hung from its top-left corner: x 100 .. 180, y 90 .. 100.
    sprite->setScale(2.0f, 0.5f);
    sprite->setAnchorPoint(Vec2(0, 1));
    expectPoints(check,
                 {{Vec2(100, 90), true},
                  {Vec2(180, 100), true},
                  {Vec2(140, 95), true},
                  {Vec2(99.99f, 95), false},
                  {Vec2(180.01f, 95), false},
                  {Vec2(140, 100.01f), false},
                  {Vec2(140, 89.99f), false}});

    // Rotation is not looked at.
    sprite->setRotation(90);
    EXPECT_TRUE(check(Vec2(180, 100)));

    // The texture's size counts, not the shown part of it.
    engine::Sprite* part = engine::Sprite::create("card.png", Rect(0, 0, 10, 10));
    part->setAnchorPoint(Vec2(0, 0));
    EXPECT_TRUE(CSpriteCommon::checkSpriteRect(Vec2(40, 20), part));
    EXPECT_FALSE(CSpriteCommon::checkSpriteRect(Vec2(40.01f, 20), part));

    engine::Sprite* empty = engine::Sprite::create();
    empty->setContentSize(Size(50, 50));
    EXPECT_FALSE(CSpriteCommon::checkSpriteRect(Vec2(0, 0), empty));
    EXPECT_FALSE(CSpriteCommon::checkSpriteRect(Vec2(0, 0), static_cast<engine::Sprite*>(nullptr)));
}

TEST_F(CSpriteCommonTest, NodeButtonAndLayerRectsCoverTheScaledContentSize)
{
    engine::Node* node = engine::Node::create();
    node->setContentSize(Size(30, 60));
    node->setPosition(10, 20);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setScale(2.0f);
    // x -20 .. 40, y -40 .. 80.
    expectPoints([&](const Vec2& p) { return CSpriteCommon::checkSpriteRect(p, node); },
                 {{Vec2(-20, -40), true}, {Vec2(40, 80), true}, {Vec2(40.01f, 0), false}, {Vec2(0, -40.01f), false}});

    ControlButton* button = ControlButton::create();
    button->setContentSize(Size(100, 40));
    button->setAnchorPoint(Vec2(1, 0));
    button->setPosition(300, 200);
    // x 200 .. 300, y 200 .. 240.
    expectPoints([&](const Vec2& p) { return CSpriteCommon::checkSpriteRect(p, button); },
                 {{Vec2(200, 200), true},
                  {Vec2(300, 240), true},
                  {Vec2(199.99f, 220), false},
                  {Vec2(250, 240.01f), false}});

    engine::Layer* layer = engine::Layer::create();
    layer->setContentSize(Size(640, 100));
    layer->setAnchorPoint(Vec2(0, 0));
    layer->setPosition(0, 860);
    layer->setScaleY(0.5f);
    // x 0 .. 640, y 860 .. 910.
    expectPoints([&](const Vec2& p) { return CSpriteCommon::checkSpriteRect(p, layer); },
                 {{Vec2(0, 860), true},
                  {Vec2(640, 910), true},
                  {Vec2(320, 910.01f), false},
                  {Vec2(640.01f, 900), false}});
}

std::vector<engine::Texture*> frameTextures(const Animation* animation)
{
    std::vector<engine::Texture*> textures;
    for (engine::SpriteFrame* frame : animation->getFrames()) textures.push_back(frame->getTexture());
    return textures;
}

TEST_F(CSpriteCommonTest, NumberedFilesMakeOneWholePictureFramePerNumber)
{
    engine::Texture* one = picture("walk01.png", 16, 16);
    engine::Texture* two = picture("walk02.png", 16, 24);
    engine::Texture* four = picture("walk04.png", 16, 16);
    pngFile("walk05.png", 12, 12);  // on disk only: loaded into the cache

    Animation* animation = nullptr;
    CSpriteCommon::createAnimationInit(&animation, 1, 5, "walk%02d.png", 0.1f);
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.1f);
    engine::Texture* five = engine::TextureCache::getInstance().getTextureForKey("walk05.png");
    ASSERT_NE(five, nullptr);
    // walk03.png does not exist: skipped.
    EXPECT_EQ(frameTextures(animation), (std::vector<engine::Texture*>{one, two, four, five}));
    EXPECT_EQ(animation->getFrames()[1]->getRect(), Rect(0, 0, 16, 24));

    Animation* none = nullptr;
    CSpriteCommon::createAnimationInit(&none, 5, 4, "walk%02d.png", 0.1f);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->getFrames().empty());

    Animation* single = nullptr;
    CSpriteCommon::createAnimationInit(&single, 2, 2, "walk%02d.png", 0.25f);
    EXPECT_EQ(frameTextures(single), (std::vector<engine::Texture*>{two}));
}

TEST_F(CSpriteCommonTest, StripsAreCutFromTheTopLeftAlongTheirDirection)
{
    engine::Texture* row = picture("row.png", 30, 10);
    engine::Texture* column = picture("column.png", 10, 30);

    Animation* horizontal = nullptr;
    CSpriteCommon::createAnimationInit(&horizontal, true, Size(10, 10), 2, "row.png", 0.2f);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_FLOAT_EQ(horizontal->getDelayPerUnit(), 0.2f);
    ASSERT_EQ(horizontal->getFrames().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(horizontal->getFrames()[i]->getTexture(), row);
        EXPECT_EQ(horizontal->getFrames()[i]->getRect(), Rect(10.0f * float(i), 0, 10, 10));
    }

    Animation* vertical = nullptr;
    CSpriteCommon::createAnimationInit(&vertical, false, Size(10, 10), 2, "column.png", 0.2f);
    ASSERT_EQ(vertical->getFrames().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(vertical->getFrames()[i]->getTexture(), column);
        EXPECT_EQ(vertical->getFrames()[i]->getRect(), Rect(0, 10.0f * float(i), 10, 10));
    }

    // Frames past the picture's end are left out, with a log line.
    engine::LogCapture log;
    Animation* longer = nullptr;
    CSpriteCommon::createAnimationInit(&longer, true, Size(10, 10), 5, "row.png", 0.2f);
    EXPECT_EQ(longer->getFrames().size(), 3u);
    EXPECT_TRUE(log.contains("row.png"));

    Animation* missing = nullptr;
    CSpriteCommon::createAnimationInit(&missing, true, Size(10, 10), 2, "absent.png", 0.2f);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->getFrames().empty());
}

class AnimationRunTest : public CSpriteCommonTest {
protected:
    void SetUp() override
    {
        CSpriteCommonTest::SetUp();
        original_ = picture("still.png", 8, 8);
        for (int i = 0; i < 3; ++i) {
            engine::Texture* texture = picture("frame" + std::to_string(i) + ".png", 8, 8);
            textures_.push_back(texture);
        }
        CSpriteCommon::createAnimationInit(&animation_, 0, 2, "frame%d.png", 0.1f);
        sprite_ = engine::Sprite::create("still.png");
        scene_->addChild(sprite_);
    }
    // The animation frame the sprite shows, -1 for any other picture.
    int shownFrame() const
    {
        for (size_t i = 0; i < textures_.size(); ++i) {
            if (sprite_->getTexture() == textures_[i]) return int(i);
        }
        return -1;
    }
    static void step(float dt, int frames = 1)
    {
        for (int i = 0; i < frames; ++i) director().mainLoopStep(dt);
    }

    static constexpr int kTag = 77;
    engine::Texture* original_ = nullptr;
    std::vector<engine::Texture*> textures_;
    Animation* animation_ = nullptr;
    engine::Sprite* sprite_ = nullptr;
};

TEST_F(AnimationRunTest, RunNowPlaysOnceAndKeepsTheLastFrame)
{
    CSpriteCommon::createAnimation(animation_, sprite_, kTag, true, false);
    engine::Action* action = sprite_->getActionByTag(kTag);
    ASSERT_NE(action, nullptr);
    EXPECT_NE(dynamic_cast<engine::Animate*>(action), nullptr);
    step(0.05f);
    EXPECT_EQ(shownFrame(), 0);
    step(0.1f);
    EXPECT_EQ(shownFrame(), 1);
    step(0.1f);
    EXPECT_EQ(shownFrame(), 2);
    step(0.1f, 2);
    EXPECT_EQ(shownFrame(), 2);
    EXPECT_EQ(sprite_->getActionByTag(kTag), nullptr);
}

TEST_F(AnimationRunTest, RunNowWithRepeatStartsOverAndAnswersToItsTag)
{
    CSpriteCommon::createAnimation(animation_, sprite_, kTag, true, true);
    step(0.05f);
    EXPECT_EQ(shownFrame(), 0);
    step(0.1f, 3);  // 0.35 s: the second round's first frame
    EXPECT_EQ(shownFrame(), 0);
    step(0.1f);
    EXPECT_EQ(shownFrame(), 1);
    ASSERT_NE(sprite_->getActionByTag(kTag), nullptr);
    sprite_->stopActionByTag(kTag);
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
    step(0.1f);
    EXPECT_EQ(shownFrame(), 1);
}

TEST_F(AnimationRunTest, NotRunNowWaitsPausedUntilTheNodeResumes)
{
    CSpriteCommon::createAnimation(animation_, sprite_, kTag, false, true);
    ASSERT_NE(sprite_->getActionByTag(kTag), nullptr);
    EXPECT_NE(dynamic_cast<engine::Animate*>(sprite_->getActionByTag(kTag)), nullptr);
    EXPECT_TRUE(director().getActionManager().isTargetPaused(sprite_));
    step(0.1f, 5);
    EXPECT_EQ(sprite_->getTexture(), original_);

    sprite_->resume();
    step(0.05f);
    EXPECT_EQ(shownFrame(), 0);
    step(0.1f, 2);
    EXPECT_EQ(shownFrame(), 2);
    step(0.1f);
    // Played once: repeat only applies to an animation run now.
    EXPECT_EQ(sprite_->getActionByTag(kTag), nullptr);
}

}  // namespace
