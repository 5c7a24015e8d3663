#include "screens/AkumaTalkSceneLayer.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "audio/CSound.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/FadeIn.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "story/SceneModeTable.h"
#include "text/StringFunctions.h"
#include "ui/LayoutMemberBinding.h"
#include "ui/TableViewCustom.h"

namespace {

constexpr const char* kLayoutFile = "AkumaTalkSceneLayer.ccbi";
constexpr const char* kClassName = "AkumaTalkSceneLayer";
constexpr const char* kMusic = "akuma.mp3";
constexpr const char* kLeftBubble = "msgLeft.png";
constexpr const char* kRightBubble = "msgRight.png";
constexpr const char* kFont = "kiloji.ttf";
constexpr float kFontSize = 28;
constexpr float kContainerWidth = 600;
constexpr float kContainerHeight = 435;
constexpr float kFirstTop = 425;
constexpr float kWrapWidth = 530;
constexpr float kLabelX = 30;
constexpr float kLeftBubbleShift = 20;
constexpr float kBubbleAbove = 7;
constexpr float kBubbleExtraScale = 0.15f;
constexpr float kBubbleGap = 25;
// The first growth sizes the container so the message's lowest node ends this far above its
// bottom edge, measured from the first message's top (435 + 7).
constexpr float kFirstGrowthBase = 442;
constexpr int kBubbleZOrder = 4;
constexpr int kLabelZOrder = 5;
constexpr float kFadeSeconds = 0.5f;
constexpr float kScrollSeconds = 0.5f;
constexpr engine::Color3B kDimmed{100, 100, 100};

}  // namespace

bool AkumaTalkSceneLayer::containerGrown = false;

AkumaTalkSceneLayer* AkumaTalkSceneLayer::create()
{
    auto* screen = new AkumaTalkSceneLayer();
    screen->autorelease();
    return screen;
}

AkumaTalkSceneLayer::AkumaTalkSceneLayer()
    : scView(nullptr),
      msgNextY(kFirstTop),
      msgContainer(nullptr),
      scrollBar(nullptr),
      lastMsgNodes(0)
{
    owner = this;
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
}

AkumaTalkSceneLayer::~AkumaTalkSceneLayer() { engine::log("AkumaTalkSceneLayer Destructor"); }

void AkumaTalkSceneLayer::onKeyReleased(engine::KeyCode key, engine::Event*)
{
    if (key == engine::KeyCode::Back) engine::Director::getInstance().end();
}

engine::LayoutControlHandler AkumaTalkSceneLayer::onResolveLayoutControlCallback(engine::Ref* target,
                                                                                 const std::string& name)
{
    if (target != this) return {};
    if (name == "btnNextClick") return layoutControlHandler(this, &AkumaTalkSceneLayer::btnNextClick);
    if (name == "choices1Click") return layoutControlHandler(this, &AkumaTalkSceneLayer::choices1Click);
    if (name == "choices2Click") return layoutControlHandler(this, &AkumaTalkSceneLayer::choices2Click);
    return {};
}

engine::LayoutMenuHandler AkumaTalkSceneLayer::onResolveLayoutMenuCallback(engine::Ref*, const std::string&)
{
    return {};
}

bool AkumaTalkSceneLayer::onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node)
{
    if (target != this) return false;
    if (memberName == "scView") return LAYOUT_BIND_MEMBER(scView, node);
    if (memberName == "choicesMsg") return LAYOUT_BIND_MEMBER(choicesMsg, node);
    if (memberName == "btnChoices1") return LAYOUT_BIND_MEMBER(btnChoices1, node);
    if (memberName == "btnChoices2") return LAYOUT_BIND_MEMBER(btnChoices2, node);
    return false;
}

void AkumaTalkSceneLayer::onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader*)
{
    // Only the screen's own file sets up, once; the choice panel is read with this screen as its
    // owner, but its root is another node.
    if (node != this || msgContainer) return;
    sound->playBackMusic(kMusic);
    if (!scView) {
        engine::log("AkumaTalkSceneLayer: \"%s\" has no scroll view \"scView\"; messages are not shown", kLayoutFile);
        return;
    }
    msgContainer = engine::Layer::create();
    msgContainer->setContentSize(engine::Size(kContainerWidth, kContainerHeight));
    scView->setContainer(msgContainer);
    scrollBar = TableViewCustom::create();
    scrollBar->setScrollView(scView, this, false);
    scView->setContentOffset(scView->maxContainerOffset(), false);
}

void AkumaTalkSceneLayer::runScene()
{
    if (!restoreFlag) {
        nextMsg(nullptr, false);
        return;
    }
    kSceneMgr copy = sceneMgr;
    copy.lineNo = copy.sectionLine;
    while (sceneMgr.lineNo > copy.lineNo) {
        const int32_t before = copy.lineNo;
        nextMsg(&copy, true);
        if (waitFlag) {
            sceneMgr.lineNo = copy.lineNo;
            break;
        }
        // A saved cursor past the end of the file, or past a screen or file switch, is never
        // reached: the step that cannot move ends the replay.
        if (copy.lineNo == before) break;
    }
    if (scView) scView->setContentOffset(engine::Vec2(0, scView->maxContainerOffset().y), false);
}

void AkumaTalkSceneLayer::nextMsg(kSceneMgr* mgr, bool replay)
{
    std::string text = mgr ? next(false, mgr) : next(true, nullptr);
    nextMsgView(text, replay);
}

void AkumaTalkSceneLayer::nextMsgView(std::string& text, bool replay)
{
    const std::vector<std::string> pieces = stringSplit(text, ' ');
    std::string side;
    if (pieces.size() > 1) {
        side = pieces.back();
        text = pieces.front();
    }
    buttonFlag = false;
    if (text.empty() || !msgContainer) return;

    // Given its wrap width before the text, so the text is laid out once, wrapped; the box it
    // ends in is the same.
    engine::Label* label = engine::Label::create("", kFont, kFontSize, engine::Size(), engine::TextHAlignment::Left,
                                                 engine::TextVAlignment::Top);
    label->setColor(engine::colors::black);
    label->setOpacity(0);
    label->setDimensions(engine::Size(kWrapWidth, 0));
    label->setString(ShiftJisToUTF8(text.c_str()));
    label->setDimensions(label->getContentSize());
    const float labelHeight = label->getContentSize().height;
    label->setPosition(kLabelX, msgNextY);
    label->setAnchorPoint(engine::Vec2(0, 1));
    label->setColor(engine::colors::black);
    label->runAction(engine::FadeIn::create(kFadeSeconds));
    msgContainer->addChild(label, kLabelZOrder);

    engine::Sprite* bubble = nullptr;
    if (!side.empty()) {
        if (side == "left") {
            bubble = engine::Sprite::create(kLeftBubble);
            label->setPositionX(label->getPositionX() + kLeftBubbleShift);
        } else if (side == "right") {
            bubble = engine::Sprite::create(kRightBubble);
        } else {
            // An unknown side word: the label stays where it is and the cursor does not move.
            return;
        }
        if (bubble && bubble->getContentSize().height > 0) {
            bubble->setScaleY(labelHeight / bubble->getContentSize().height + kBubbleExtraScale);
            bubble->setAnchorPoint(engine::Vec2(0, 1));
            bubble->setPosition(0, label->getPositionY() + kBubbleAbove);
            msgContainer->addChild(bubble, kBubbleZOrder);
            lastMsgNodes = 2;
        } else {
            engine::log("AkumaTalkSceneLayer: the %s bubble picture cannot be shown; the message has no bubble",
                        side.c_str());
            bubble = nullptr;
            lastMsgNodes = 1;
        }
    } else {
        lastMsgNodes = 1;
    }

    // Moves every node of the container up by moveUp and dims all but the newest message's. The
    // container keeps its children sorted by z-order (bubbles behind labels), so the newest
    // message's nodes are told apart by identity, not by their place in the list.
    const auto dimOlder = [this, label, &bubble](float moveUp) {
        for (engine::Node* child : msgContainer->getChildren()) {
            if (moveUp != 0) child->setPositionY(child->getPositionY() + moveUp);
            if (child != label && child != bubble) child->setColor(kDimmed);
        }
    };

    if (msgNextY - labelHeight < 0) {
        const float saved = scView->getContentOffset().y;
        const float reach = bubble ? bubble->getContentSize().height * bubble->getScaleY() : labelHeight;
        const int grow = std::abs(int(msgNextY) - int(kBubbleAbove) - int(reach));
        engine::Size size = msgContainer->getContentSize();
        if (containerGrown) {
            size = engine::Size(kContainerWidth, size.height + float(grow));
        } else {
            containerGrown = true;
            // The bubble's drawn height, as for the growth itself: its picture height alone
            // leaves a container shorter than the chat above a tall message, and the first
            // messages out of scrolling reach.
            const engine::Node* lowest = bubble ? static_cast<engine::Node*>(bubble) : label;
            size = engine::Size(kContainerWidth, (kFirstGrowthBase - lowest->getPositionY()) + reach);
        }
        msgContainer->setContentSize(size);
        scrollBar->setReSize();
        scView->setContentOffset(engine::Vec2(0, saved - float(grow)), false);
        dimOlder(float(grow));
        msgNextY = msgNextY + float(grow) - labelHeight;
        if (!replay) {
            scView->stopAllActions();
            scView->setContentOffsetInDuration(engine::Vec2(0, scView->maxContainerOffset().y), kScrollSeconds);
        }
    } else {
        msgNextY -= labelHeight;
        dimOlder(0);
    }
    if (!side.empty()) msgNextY -= kBubbleGap;
}

void AkumaTalkSceneLayer::btnNextClick(engine::Ref*, uint32_t)
{
    if (!setButtonFlag(true)) return;
    nextMsg(nullptr, false);
}

void AkumaTalkSceneLayer::choices1Click(engine::Ref*, uint32_t)
{
    std::string text = SceneManagement::choices1Click();
    nextMsgView(text, false);
}

void AkumaTalkSceneLayer::choices2Click(engine::Ref*, uint32_t)
{
    std::string text = SceneManagement::choices2Click();
    nextMsgView(text, false);
}

AkumaTalkSceneLayerLoader* AkumaTalkSceneLayerLoader::loader()
{
    auto* result = new AkumaTalkSceneLayerLoader();
    result->autorelease();
    return result;
}

AkumaTalkSceneLayerLoader::~AkumaTalkSceneLayerLoader() = default;

engine::Node* AkumaTalkSceneLayerLoader::createNode(engine::Node*, engine::LayoutNodeBuilder&)
{
    return AkumaTalkSceneLayer::create();
}

void registerAkumaTalkSceneLayerMode()
{
    SceneModeTable::Entry facts;
    facts.layoutFile = kLayoutFile;
    facts.className = kClassName;
    facts.screenName = "devil-talk";
    facts.firstStep = SceneModeTable::FirstStep::Always;
    facts.showsChoices = true;
    facts.music = kMusic;
    facts.layouts = {SceneManagement::kChoicesLayout};
    facts.pictures = {kLeftBubble, kRightBubble};
    facts.mapColour = "#f3d0f7";
    SceneModeTable::registerScreen<AkumaTalkSceneLayer, AkumaTalkSceneLayerLoader>(AkumaTalkSceneLayer::kMode,
                                                                                   std::move(facts),
                                                                                   &AkumaTalkSceneLayer::runScene);
}
