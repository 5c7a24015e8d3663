// Buttons and labels from layout files: their values, and control callbacks that fire on real
// touches through the event dispatcher.
#include <cstdio>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "LayoutBuilderSupport.h"
#include "LayoutFixtures.h"
#include "engine/base/Log.h"
#include "engine/layout/ControlButtonLoader.h"
#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/ControlButton.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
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

// The button loader as it would be without holding the layout: laid out after every property.
class LayoutAfterEveryPropertyLoader : public ControlButtonLoader {
public:
    static LayoutAfterEveryPropertyLoader* loader()
    {
        auto* result = new LayoutAfterEveryPropertyLoader();
        result->autorelease();
        return result;
    }

protected:
    Node* createNode(Node*, LayoutNodeBuilder&) override { return ControlButton::create(); }
};

// Geometry and looks of every node, depth first: what the button's layout decides.
void describeGeometry(const Node* node, std::string& text)
{
    char line[256];
    std::snprintf(line, sizeof line, "%s pos (%g,%g) size %gx%g anchor (%g,%g) %s", typeid(*node).name(),
                  node->getPosition().x, node->getPosition().y, node->getContentSize().width,
                  node->getContentSize().height, node->getAnchorPoint().x, node->getAnchorPoint().y,
                  node->isVisible() ? "shown" : "hidden");
    text += line;
    if (const auto* label = dynamic_cast<const Label*>(node)) {
        const Color3B colour = label->getColor();
        std::snprintf(line, sizeof line, " \"%s\" %s %g (%d,%d,%d)", label->getString().c_str(),
                      label->getFontName().c_str(), label->getFontSize(), colour.r, colour.g, colour.b);
        text += line;
    }
    if (const auto* sprite = dynamic_cast<const Scale9Sprite*>(node)) {
        std::snprintf(line, sizeof line, " preferred %gx%g", sprite->getPreferredSize().width,
                      sprite->getPreferredSize().height);
        text += line;
    }
    text += "\n";
    for (const Node* child : node->getChildren()) describeGeometry(child, text);
}

TEST_F(ControlFromLayoutTest, AButtonLaidOutOnceEndsAsOneLaidOutAfterEveryProperty)
{
    for (auto [key, width, height] : {std::tuple{"up.png", 30, 20}, std::tuple{"down.png", 50, 70}}) {
        Image image;
        ASSERT_TRUE(image.initWithRawData(std::vector<uint8_t>(size_t(width) * height * 4, 255), width, height, key));
        ASSERT_NE(TextureCache::getInstance().addImage(image, key), nullptr);
    }
    const auto button = [](const std::string& properties) {
        return R"({"class": "CCControlButton", "properties": [)" + properties
            + R"(], "children": [{"class": "CCNode", "properties": [
                {"name": "position", "type": "Position", "value": [50, 50, 4]}]}]})";
    };
    const std::string title = R"({"name": "title|1", "type": "String", "value": "次へ"},
        {"name": "titleTTF|1", "type": "FontTTF", "value": "kiloji.ttf"},
        {"name": "titleTTFSize|1", "type": "FloatScale", "value": [24, 0]})";
    const std::string backgrounds =
        R"({"name": "backgroundSpriteFrame|1", "type": "SpriteFrame", "value": ["", "up.png"]},
        {"name": "backgroundSpriteFrame|2", "type": "SpriteFrame", "value": ["", "down.png"]},
        {"name": "backgroundSpriteFrame|3", "type": "SpriteFrame", "value": ["", "down.png"]})";
    const std::string buttons[] = {
        // Size to the title plus margins, then a preferred size that turns that off, then disabled.
        button(title + "," + backgrounds + R"(,
            {"name": "titleColor|3", "type": "Color3", "value": [1, 2, 3]},
            {"name": "labelAnchorPoint", "type": "Point", "value": [0, 1]},
            {"name": "preferedSize", "type": "Size", "value": [120, 30, 0]},
            {"name": "enabled", "type": "Check", "value": false},
            {"name": "position", "type": "Position", "value": [10, 20, 0]})"),
        // Backgrounds before the title, adjusted to it, in another state.
        button(backgrounds + "," + title + R"(,
            {"name": "title|2", "type": "String", "value": "押す"},
            {"name": "selected", "type": "Check", "value": true},
            {"name": "adjustBackgroundImage", "type": "Check", "value": true})"),
        // A file's own content size between the layout's changes: whichever comes last wins.
        button(R"({"name": "contentSize", "type": "Size", "value": [300, 300, 0]},)" + title),
        button(title + R"(, {"name": "contentSize", "type": "Size", "value": [300, 300, 0]})"),
    };
    std::string json = R"({"root": {"class": "CCLayer", "properties": [], "children": [)";
    for (const std::string& each : buttons) json += (&each == buttons ? "" : ",") + each;
    json += "]}}";

    std::string laidOutOnce, laidOutEachTime;
    for (std::string* text : {&laidOutOnce, &laidOutEachTime}) {
        NodeLoaderLibrary* buttonLibrary = NodeLoaderLibrary::createWithDefaultLoaders();
        if (text == &laidOutEachTime)
            buttonLibrary->registerNodeLoader("CCControlButton", LayoutAfterEveryPropertyLoader::loader());
        LayoutNodeBuilder builder(buttonLibrary);
        Node* root = builder.readNodeGraphFromData(compileSource(json), "Buttons.ccbi", nullptr, Size(640, 960));
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->getChildrenCount(), 4u);
        describeGeometry(root, *text);
    }
    EXPECT_EQ(laidOutOnce, laidOutEachTime);
    // The description holds what the layout sets: backgrounds sized, the child placed in the button.
    EXPECT_NE(laidOutOnce.find("preferred 120x30"), std::string::npos) << laidOutOnce;
    EXPECT_NE(laidOutOnce.find("pos (60,15)"), std::string::npos) << laidOutOnce;
    EXPECT_NE(laidOutOnce.find("\"次へ\" kiloji.ttf 24 (1,2,3)"), std::string::npos) << laidOutOnce;
    EXPECT_NE(laidOutOnce.find("size 300x300"), std::string::npos) << laidOutOnce;
}

}  // namespace
