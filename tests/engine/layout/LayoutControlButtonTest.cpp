// Buttons and labels from layout files: their values, and control callbacks that fire on real
// touches through the event dispatcher.
#include <string>

#include <gtest/gtest.h>

#include "LayoutBuilderSupport.h"
#include "LayoutFixtures.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

using namespace engine;
using layout_test::compileSource;
using layout_test::RecordingLayer;
using layout_test::RecordingLayerLoader;
using layout_test::RecordingOwner;

namespace {

class ControlFromLayoutTest : public layout_test::BuilderTest {
protected:
    void SetUp() override
    {
        BuilderTest::SetUp();
        library = NodeLoaderLibrary::createWithDefaultLoaders();
        library->retain();
        owner.retain();
    }
    void TearDown() override
    {
        library->release();
        BuilderTest::TearDown();
    }

    // Runs a scene holding `root` and taps at a point of `node` (in its own space).
    void tap(Node* root, Node* node, const Vec2& local, const Vec2& releaseLocal)
    {
        if (!root->getParent()) {
            Scene* scene = Scene::create();
            scene->addChild(root);
            Director::getInstance().runWithScene(scene);
        }
        EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
        dispatcher.dispatchTouchBegan(1, node->convertToWorldSpace(local));
        dispatcher.dispatchTouchEnded(1, node->convertToWorldSpace(releaseLocal));
    }

    static ControlButton* findButton(Node* node)
    {
        if (auto* button = dynamic_cast<ControlButton*>(node)) return button;
        for (Node* child : node->getChildren())
            if (ControlButton* found = findButton(child)) return found;
        return nullptr;
    }

    NodeLoaderLibrary* library = nullptr;
    RecordingOwner owner;
};

// A button calling back into its custom-class root on every event (mask 511), in a file that also
// includes the header sub-file.
struct ButtonFile {
    const layout_test::LayoutSet* set;
    const char* file;
    const char* rootClass;
    const char* headerClass;
    const char* title;
    const char* font;
    float fontSize;
    Size preferredSize;
    const char* callback;
};

const ButtonFile kButtonFiles[] = {
    {&layout_test::ownLayouts(), "Controls.ccbi", "ControlsScreen", "Toolbar", "進む", "kiloji.ttf", 20, Size(160, 40),
     "onControlEvent:"},
    {&layout_test::editorSamples(), "TestButtons.ccbi", "TestButtons", "TestHeader", "CCControlButton",
     "Helvetica-Bold", 12, Size(200, 48), "handleButton:event:"},
};

void PrintTo(const ButtonFile& file, std::ostream* out) { *out << file.set->name << " " << file.file; }

class ButtonFromLayoutFile : public ControlFromLayoutTest, public ::testing::WithParamInterface<ButtonFile> {};

TEST_P(ButtonFromLayoutFile, TakesItsValuesAndCallsTheRootOnEveryEvent)
{
    const ButtonFile& file = GetParam();
    REQUIRE_LAYOUT_SET(*file.set);
    FileUtils::getInstance().setSearchPaths({file.set->folder});
    RecordingLayerLoader* buttons = RecordingLayerLoader::loader(file.rootClass);
    library->registerNodeLoader(file.rootClass, buttons);
    library->registerNodeLoader(file.headerClass, RecordingLayerLoader::loader(file.headerClass));
    LayoutNodeBuilder builder(library);
    Node* root = builder.readNodeGraphFromFile(file.file, &owner);
    ASSERT_NE(root, nullptr);
    auto* screen = dynamic_cast<RecordingLayer*>(root);
    ASSERT_NE(screen, nullptr);
    ControlButton* button = findButton(root);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleForState(Control::State::Normal), file.title);
    EXPECT_EQ(button->getTitleTTFForState(Control::State::Normal), file.font);
    EXPECT_FLOAT_EQ(button->getTitleTTFSizeForState(Control::State::Normal), file.fontSize);
    EXPECT_EQ(button->getPreferredSize(), file.preferredSize);
    EXPECT_EQ(screen->controlCallbacks, std::vector<std::string>{file.callback});
    // Mask 511: one registration per event.
    EXPECT_EQ(button->getActionCount(Control::EventType::TouchUpInside), 1u);
    EXPECT_EQ(button->getActionCount(Control::EventType::ValueChanged), 1u);

    const Vec2 centre(button->getContentSize().width / 2, button->getContentSize().height / 2);
    tap(root, button, centre, centre);
    std::vector<uint32_t> events;
    for (const auto& fired : screen->fired) {
        EXPECT_EQ(fired.name, file.callback);
        EXPECT_EQ(fired.sender, button);
        events.push_back(fired.event);
    }
    EXPECT_EQ(events, (std::vector<uint32_t>{LayoutControlEvent::TouchDown, LayoutControlEvent::TouchUpInside}));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ButtonFromLayoutFile, ::testing::ValuesIn(kButtonFiles),
                         [](const ::testing::TestParamInfo<ButtonFile>& info) {
                             return std::string(info.param.set->name);
                         });

TEST_F(ControlFromLayoutTest, CompiledSourceBuildsLabelsAndAButtonThatFiresOnlyOnTouchUpInside)
{
    const std::string json = R"({"root": {"class": "CCLayer", "properties": [
        {"name": "contentSize", "type": "Size", "value": [100, 100, 1]}], "children": [
      {"class": "CCLabelTTF", "memberTarget": "owner", "memberName": "lblCount", "properties": [
        {"name": "position", "type": "Position", "value": [320, 80, 0]},
        {"name": "tag", "type": "Integer", "value": 12},
        {"name": "fontName", "type": "FontTTF", "value": "kiloji.ttf"},
        {"name": "fontSize", "type": "FloatScale", "value": [36, 0]},
        {"name": "dimensions", "type": "Size", "value": [540, 0, 0]},
        {"name": "horizontalAlignment", "type": "IntegerLabeled", "value": 1},
        {"name": "verticalAlignment", "type": "IntegerLabeled", "value": 2},
        {"name": "color", "type": "Color3", "value": [10, 20, 30]},
        {"name": "string", "type": "Text", "value": "残り\n3回"}]},
      {"class": "CCControlButton", "memberTarget": "owner", "memberName": "btnNext", "properties": [
        {"name": "position", "type": "Position", "value": [50, 10, 4]},
        {"name": "tag", "type": "Integer", "value": 5},
        {"name": "ccControl", "type": "BlockCCControl", "value": ["btnNextClick", "owner", 32]},
        {"name": "title|1", "type": "String", "value": "次へ"},
        {"name": "titleTTF|1", "type": "FontTTF", "value": "kiloji.ttf"},
        {"name": "titleTTFSize|1", "type": "FloatScale", "value": [24, 0]},
        {"name": "titleColor|2", "type": "Color3", "value": [255, 0, 0]},
        {"name": "preferedSize", "type": "Size", "value": [200, 80, 0]},
        {"name": "zoomOnTouchDown", "type": "Check", "value": false}]}]}})";
    LogCapture log;
    LayoutNodeBuilder builder(library);
    Node* root = builder.readNodeGraphFromData(compileSource(json), "Source.ccbi", &owner);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log.count("layout:"), 0u);

    auto* label = dynamic_cast<Label*>(owner.members["lblCount"]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTag(), 12);
    EXPECT_EQ(label->getPosition(), Vec2(320, 80));
    EXPECT_EQ(label->getString(), "残り\n3回");
    EXPECT_FLOAT_EQ(label->getFontSize(), 36);
    EXPECT_EQ(label->getDimensions(), Size(540, 0));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::Center);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::Bottom);
    EXPECT_EQ(label->getColor(), (Color3B{10, 20, 30}));
    EXPECT_EQ(label->getLineCount(), 2u);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 540);

    auto* button = dynamic_cast<ControlButton*>(owner.members["btnNext"]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTag(), 5);
    EXPECT_EQ(button->getPosition(), Vec2(320, 96));
    EXPECT_EQ(button->getCurrentTitle(), "次へ");
    EXPECT_EQ(button->getTitleColorForState(Control::State::Highlighted), (Color3B{255, 0, 0}));
    EXPECT_EQ(button->getContentSize(), Size(200, 80));
    EXPECT_FALSE(button->getZoomOnTouchDown());
    EXPECT_EQ(owner.controlCallbacks, std::vector<std::string>{"btnNextClick"});

    // Released outside: nothing; released inside: touch-up-inside, once.
    tap(root, button, Vec2(100, 40), Vec2(900, 900));
    EXPECT_TRUE(owner.fired.empty());
    tap(root, button, Vec2(100, 40), Vec2(110, 45));
    EXPECT_EQ(owner.fired, std::vector<std::string>{"btnNextClick:32"});
}

}  // namespace
