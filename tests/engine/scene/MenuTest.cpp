#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/SpriteFrame.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteTestSupport.h"

using engine::Menu;
using engine::MenuItem;
using engine::MenuItemImage;
using engine::Vec2;

namespace {

class MenuTest : public sprite_test::SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        writePng("normal.png", 40, 20);
        writePng("selected.png", 40, 20);
        writePng("disabled.png", 40, 20);
    }

    // An item 40 x 20 centred on `centre`, so it covers centre +- (20, 10).
    MenuItemImage* makeItem(const std::string& name, const Vec2& centre)
    {
        MenuItemImage* item = MenuItemImage::create("normal.png", "selected.png", "disabled.png",
                                                    [this, name](engine::Ref*) { activated_.push_back(name); });
        item->setPosition(centre);
        return item;
    }
    Menu* makeMenu(const std::vector<MenuItem*>& items)
    {
        Menu* menu = Menu::createWithItems(items);
        scene_->addChild(menu);
        return menu;
    }

    static engine::EventDispatcher& dispatcher() { return director().getEventDispatcher(); }
    static void tap(const Vec2& down, const Vec2& up)
    {
        dispatcher().dispatchTouchBegan(1, down);
        dispatcher().dispatchTouchMoved(1, up);
        dispatcher().dispatchTouchEnded(1, up);
    }

    std::vector<std::string> activated_;
};

TEST_F(MenuTest, ReleaseInsideActivatesAndReleaseOutsideDoesNot)
{
    struct Case {
        const char* name;
        Vec2 down, up;
        std::vector<std::string> activated;
    };
    const Case cases[] = {
        {"inside", Vec2(100, 100), Vec2(110, 105), {"a"}},
        {"on the edge", Vec2(80, 90), Vec2(120, 110), {"a"}},
        {"dragged off", Vec2(100, 100), Vec2(121, 100), {}},
        {"begun outside", Vec2(100, 111), Vec2(100, 100), {}},
        {"dragged onto the other item", Vec2(100, 100), Vec2(200, 100), {"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activated_.clear();
        Menu* menu = makeMenu({makeItem("a", Vec2(100, 100)), makeItem("b", Vec2(200, 100))});
        tap(c.down, c.up);
        EXPECT_EQ(activated_, c.activated);
        EXPECT_EQ(menu->getSelectedItem(), nullptr);
        menu->removeFromParent();
    }
}

TEST_F(MenuTest, HeldItemShowsItsSelectedImageUntilReleased)
{
    MenuItemImage* item = makeItem("a", Vec2(100, 100));
    Menu* menu = makeMenu({item});
    EXPECT_EQ(item->getContentSize(), engine::Size(40, 20));
    EXPECT_EQ(item->getShownImage(), item->getNormalImage());

    dispatcher().dispatchTouchBegan(1, Vec2(100, 100));
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), item);
    EXPECT_EQ(item->getShownImage(), item->getSelectedImage());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());

    dispatcher().dispatchTouchMoved(1, Vec2(300, 300));
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->getShownImage(), item->getNormalImage());
    dispatcher().dispatchTouchMoved(1, Vec2(101, 101));
    EXPECT_TRUE(item->isSelected());
    dispatcher().dispatchTouchEnded(1, Vec2(101, 101));
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->getShownImage(), item->getNormalImage());
    EXPECT_EQ(activated_, std::vector<std::string>{"a"});

    // A cancelled touch activates nothing.
    dispatcher().dispatchTouchBegan(2, Vec2(100, 100));
    dispatcher().dispatchTouchCancelled(2, Vec2(100, 100));
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(activated_.size(), 1u);
}

TEST_F(MenuTest, DisabledOrHiddenItemsAndMenusTakeNoTouch)
{
    MenuItemImage* item = makeItem("a", Vec2(100, 100));
    engine::Node* holder = engine::Node::create();
    scene_->addChild(holder);
    Menu* menu = Menu::createWithItems({item});
    holder->addChild(menu);

    // Whatever the menu does not claim goes on to the listeners behind it.
    int behind = 0;
    auto* fallback = engine::EventListenerTouchOneByOne::create();
    fallback->onTouchBegan = [&behind](engine::Touch*, engine::EventTouch*) {
        ++behind;
        return false;
    };
    dispatcher().addEventListenerWithFixedPriority(fallback, 1);

    item->setEnabled(false);
    EXPECT_EQ(item->getShownImage(), item->getDisabledImage());
    tap(Vec2(100, 100), Vec2(100, 100));
    item->setEnabled(true);
    holder->setVisible(false);
    tap(Vec2(100, 100), Vec2(100, 100));
    holder->setVisible(true);
    menu->setEnabled(false);
    tap(Vec2(100, 100), Vec2(100, 100));
    EXPECT_TRUE(activated_.empty());
    EXPECT_EQ(behind, 3);

    menu->setEnabled(true);
    tap(Vec2(100, 100), Vec2(100, 100));
    EXPECT_EQ(activated_, std::vector<std::string>{"a"});
    EXPECT_EQ(behind, 3);  // claimed and swallowed
}

TEST_F(MenuTest, FrontItemWinsAndAMenuAddedAgainStillListens)
{
    MenuItemImage* back = makeItem("back", Vec2(100, 100));
    MenuItemImage* front = makeItem("front", Vec2(110, 100));
    Menu* menu = makeMenu({back, front});
    tap(Vec2(105, 100), Vec2(105, 100));
    tap(Vec2(85, 100), Vec2(85, 100));
    EXPECT_EQ(activated_, (std::vector<std::string>{"front", "back"}));

    menu->retain();
    menu->removeFromParent();  // cleanup drops its listener
    tap(Vec2(105, 100), Vec2(105, 100));
    scene_->addChild(menu);
    menu->release();
    tap(Vec2(105, 100), Vec2(105, 100));
    EXPECT_EQ(activated_, (std::vector<std::string>{"front", "back", "front"}));
}

TEST_F(MenuTest, ItemBuiltFromFramesAsALayoutReaderDoes)
{
    MenuItemImage* item = MenuItemImage::create();
    EXPECT_EQ(item->getDescription(), "<MenuItemImage | tag = -1>");
    item->setNormalSpriteFrame(engine::SpriteFrame::create("normal.png"));
    item->setSelectedSpriteFrame(nullptr);
    item->setDisabledSpriteFrame(engine::SpriteFrame::create("disabled.png"));
    EXPECT_EQ(item->getContentSize(), engine::Size(40, 20));
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getChildrenCount(), 2u);
    item->selected();
    EXPECT_EQ(item->getShownImage(), item->getNormalImage());  // no selected image: the normal one stays

    int calls = 0;
    item->setCallback([&calls, item](engine::Ref* sender) {
        EXPECT_EQ(sender, item);
        ++calls;
    });
    item->activate();
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(MenuItemImage::create("normal.png", "absent.png"), nullptr);

    // Drawn in the scene: only the shown image.
    item->setEnabled(true);
    item->setPosition(50, 50);
    scene_->addChild(Menu::createWithItems({item}));
    const auto& draws = render();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, static_cast<engine::Sprite*>(item->getNormalImage())->getTexture());
    sprite_test::expectRect(sprite_test::quadBounds(draws[0].quads[0]), engine::Rect(30, 40, 40, 20));
}

}  // namespace
