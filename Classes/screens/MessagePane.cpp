#include "screens/MessagePane.h"

#include <cmath>
#include <vector>

#include "engine/runtime/FadeIn.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ScrollView.h"
#include "story/SceneManagement.h"
#include "text/StringFunctions.h"
#include "ui/TableViewCustom.h"

namespace {

const engine::Color3B kNewestColor{0, 0, 0};
const engine::Color3B kOlderColor{100, 100, 100};

}  // namespace

MessagePane::MessagePane(const Metrics& metrics, engine::ScrollView*& scView, engine::Layer*& msgContainer,
                         TableViewCustom*& scrollBar, float& msgNextY)
    : metrics_(metrics),
      scView_(scView),
      msgContainer_(msgContainer),
      scrollBar_(scrollBar),
      msgNextY_(msgNextY)
{
}

void MessagePane::setUp(engine::Node* screen)
{
    msgContainer_ = engine::Layer::create();
    msgContainer_->setContentSize(engine::Size(metrics_.containerWidth, metrics_.initialHeight));
    scView_->setContainer(msgContainer_);
    scrollBar_ = TableViewCustom::create();
    scrollBar_->setScrollView(scView_, screen, false);
    showNewest();
    msgNextY_ = metrics_.initialHeight;
}

engine::Label* MessagePane::addParagraph(const std::string& text, bool noScroll)
{
    if (text.empty()) return nullptr;
    // Made empty and given its wrap width before the text, so the text is laid out wrapped
    // straight away instead of first as one long line; the box it ends in is the same.
    engine::Label* label = engine::Label::create("", kFontFile, kFontSize, engine::Size(), engine::TextHAlignment::Left,
                                                 engine::TextVAlignment::Top);
    label->setColor(kNewestColor);
    label->setOpacity(0);
    label->setDimensions(metrics_.wrapWidth, 0);
    label->setString(ShiftJisToUTF8(text.c_str()));
    label->setDimensions(label->getContentSize());
    const float h = label->getContentSize().height;
    // The pane keeps every paragraph; those long out of view keep their text alone and lay it
    // out again if the reader scrolls back to them.
    label->setLayoutReleasable(true);

    label->setPosition(0, msgNextY_);
    label->setAnchorPoint(engine::Vec2(0, 1));
    label->setColor(kNewestColor);
    label->runAction(engine::FadeIn::create(kFadeSeconds));
    msgContainer_->addChild(label, 0);

    // Only the newest label is ever black, so greying the one before it greys every older one.
    const std::vector<engine::Node*>& labels = msgContainer_->getChildren();
    engine::Node* previous = labels.size() >= 2 ? labels[labels.size() - 2] : nullptr;
    if (previous) previous->setColor(kOlderColor);

    const Placement placement = place(msgNextY_, h);
    if (placement.overflows) {
        const float offY = scView_->getContentOffset().y;
        const engine::Size& size = msgContainer_->getContentSize();
        msgContainer_->setContentSize(engine::Size(metrics_.containerWidth, size.height + placement.grow));
        scrollBar_->setReSize();
        scView_->setContentOffset(engine::Vec2(0, offY - placement.grow), false);
        // Every paragraph moves up by the growth, the new one included, which is then put where
        // it belongs.
        msgContainer_->moveChildrenBy(engine::Vec2(0, placement.grow));
        label->setPosition(0, placement.top);
    }
    msgNextY_ = placement.nextY;
    if (placement.overflows && !noScroll) {
        scView_->stopAllActions();
        scView_->setContentOffsetInDuration(engine::Vec2(0, scView_->maxContainerOffset().y), kScrollSeconds);
    }
    return label;
}

MessagePane::Placement MessagePane::place(float msgNextY, float height)
{
    if (msgNextY - height >= 0) return Placement{false, 0, msgNextY, msgNextY - height};
    // Whole points: a fraction that is missing is not made up for, so a paragraph may reach a
    // little below the content's bottom edge, and the next one then overflows by its whole height.
    const float grow = std::fabs(std::trunc(msgNextY) - std::trunc(height));
    const float top = msgNextY + grow;
    return Placement{true, grow, top, top - height};
}

void MessagePane::showNewest() { scView_->setContentOffset(engine::Vec2(0, scView_->maxContainerOffset().y), false); }

void MessagePane::replay(SceneManagement& manager, const std::function<void(kSceneMgr* copy)>& step,
                         bool stopWhenWaiting)
{
    kSceneMgr copy = manager.sceneMgr;
    copy.lineNo = copy.sectionLine;
    while (manager.sceneMgr.lineNo > copy.lineNo) {
        const int32_t before = copy.lineNo;
        step(&copy);
        if (stopWhenWaiting && manager.waitFlag) {
            manager.sceneMgr.lineNo = copy.lineNo;
            break;
        }
        if (copy.lineNo == before) break;
    }
    showNewest();
}
