#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/runtime/Animate.h"
#include "engine/runtime/Animation.h"
#include "engine/runtime/RepeatForever.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteTestSupport.h"

using engine::Animate;
using engine::Animation;
using engine::Rect;
using engine::Sprite;
using engine::SpriteFrame;
using engine::Texture;

namespace {

class AnimateTest : public sprite_test::SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        strip_ = makeTexture(40, 10);
        strip_->retain();
        sprite_ = Sprite::createWithTexture(strip_, Rect(30, 0, 10, 10));  // the original picture
        scene_->addChild(sprite_);
    }
    void TearDown() override
    {
        strip_->release();
        SpriteTest::TearDown();
    }
    // Three frames: the first three tenths of the strip, 0.1 s each.
    Animation* makeAnimation(unsigned loops = 1)
    {
        Animation* animation = Animation::create();
        for (int i = 0; i < 3; ++i) animation->addSpriteFrameWithTexture(strip_, Rect(10.0f * float(i), 0, 10, 10));
        animation->setDelayPerUnit(0.1f);
        animation->setLoops(loops);
        return animation;
    }
    // The frame the sprite shows, by the left edge of its rectangle: 0, 1, 2, or 3 for the original.
    int shownFrame() const { return int(sprite_->getTextureRect().origin.x / 10); }

    Texture* strip_ = nullptr;
    Sprite* sprite_ = nullptr;
};

TEST_F(AnimateTest, FramesFollowTheDelayAndTheLastOneStays)
{
    Animate* animate = Animate::create(makeAnimation());
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.3f);
    sprite_->runAction(animate);
    struct Step {
        float dt;
        int frame;
    };
    const Step steps[] = {{0.05f, 0}, {0.04f, 0}, {0.01f, 1}, {0.1f, 2}, {0.05f, 2}, {0.05f, 2}, {1.0f, 2}};
    float elapsed = 0;
    for (const Step& s : steps) {
        elapsed += s.dt;
        SCOPED_TRACE("at " + std::to_string(elapsed));
        step(s.dt);
        EXPECT_EQ(shownFrame(), s.frame);
    }
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(sprite_->getTexture(), strip_);
}

TEST_F(AnimateTest, LoopsRepeatAndTheOriginalCanComeBack)
{
    Animation* animation = makeAnimation(2);
    animation->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
    sprite_->runAction(animate);
    step(0.1f, 3);  // 0.3 s: the second run begins
    EXPECT_EQ(shownFrame(), 0);
    step(0.1f, 2);
    EXPECT_EQ(shownFrame(), 2);
    step(0.2f);  // past the end
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(shownFrame(), 3);
}

TEST_F(AnimateTest, RunsForEverWhenRepeated)
{
    sprite_->runAction(engine::RepeatForever::create(Animate::create(makeAnimation())));
    // Steps of 0.07 s; time past the end of a round counts in the next one.
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        step(0.07f);
        seen.push_back(shownFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 2, 0, 1, 1, 2, 0}));
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 1u);
}

TEST_F(AnimateTest, NumberedFilesSkipTheMissingAndEmptyAnimationsChangeNothing)
{
    writePng("walk1.png", 4, 4);
    writePng("walk3.png", 6, 6);
    engine::LogCapture log;
    Animation* animation = Animation::create();
    animation->setDelayPerUnit(0.5f);
    for (int n = 1; n <= 3; ++n) animation->addSpriteFrameWithFile("walk" + std::to_string(n) + ".png");
    ASSERT_EQ(animation->getFrames().size(), 2u);
    sprite_->runAction(Animate::create(animation));
    step(0.6f);
    EXPECT_EQ(sprite_->getContentSize(), engine::Size(6, 6));

    Sprite* still = Sprite::createWithTexture(strip_, Rect(30, 0, 10, 10));
    scene_->addChild(still);
    still->runAction(Animate::create(Animation::create({}, 0.1f)));
    step(0.1f);
    EXPECT_EQ(still->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(still->getTextureRect(), Rect(30, 0, 10, 10));
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

TEST_F(AnimateTest, TargetThatIsNoSpriteIsLeftAlone)
{
    engine::LogCapture log;
    engine::Node* node = engine::Node::create();
    scene_->addChild(node);
    node->runAction(Animate::create(makeAnimation()));
    step(0.2f, 2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(log.contains("is not a sprite"));
}

TEST_F(AnimateTest, FramesKeepTheirPicturesAlive)
{
    Animation* animation = Animation::create({SpriteFrame::create(makeTexture(2, 2))}, 0.1f);
    animation->retain();
    step(0.0f);  // drains the pool: the frame's texture now lives through the animation only
    ASSERT_EQ(animation->getFrames().size(), 1u);
    EXPECT_EQ(animation->getFrames()[0]->getTexture()->getPixelsWide(), 2);
    animation->release();
}

}  // namespace
