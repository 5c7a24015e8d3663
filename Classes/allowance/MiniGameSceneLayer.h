// The recovery screen (story mode 5): banked heal time shows up as note icons, one per 180
// seconds, and a tapped note becomes one read in stock. It also offers the rewarded videos: the
// video button (first tap: the store page and the higher recovery cap; later taps: a video whose
// reward is a full recovery) and, now and then, a video started on entry whose reward is bonus
// time or 20 reads. While a video loads and when its result is known, a modal message window
// ("MessageWindow.ccbi", read with this screen as owner) covers the screen.
//
// The host reports a video's result through the bridge, which runs dougaOk or dougaNg; these only
// post the real work to the engine thread. The posted work holds a weak life token of the screen
// (lifeToken_): the token dies when the screen is left by its back button or destroyed, so work
// that arrives later does nothing. A screen that goes away while it is the bridge's video target
// resets the pending request first, so the bridge never calls into a destroyed screen.
//
// Every pointer member is borrowed from the screen's node tree (the banner aside, see myKoukoku).
// Engine thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/layout/LayerLoader.h"
#include "engine/layout/LayoutCallbackResolver.h"
#include "engine/layout/LayoutLoadedListener.h"
#include "engine/layout/LayoutMemberBinder.h"
#include "engine/runtime/KeyCode.h"
#include "engine/scene/Layer.h"
#include "story/SceneManagement.h"

class CMyKoukoku;

namespace engine {
class ControlButton;
class Event;
class EventListenerTouchOneByOne;
class Label;
}  // namespace engine

class MiniGameSceneLayer : public engine::Layer,
                           public SceneManagement,
                           public engine::LayoutCallbackResolver,
                           public engine::LayoutLoadedListener,
                           public engine::LayoutMemberBinder {
public:
    static constexpr int kMode = 5;
    static constexpr int kHealSecondsPerNote = 180;
    static constexpr int kFullRecovery = 1800;
    static constexpr int kReviewedFullRecovery = 3600;
    static constexpr int kFirstNoteTag = 100;
    // The message window's tag and z-order among the screen's children.
    static constexpr int kWindowTag = 150;
    static constexpr int kWindowZOrder = 10;
    static constexpr int kBannerZOrder = 1000;

    static MiniGameSceneLayer* create();
    ~MiniGameSceneLayer() override;

    // After the hand-over: banks the time spent away, shows stock, time and notes, and starts the
    // per-frame heal tick.
    void initView();
    // The heal tick: acts only when the clock's second differs from healStamp.
    void update(float dt) override;
    void setCount();
    void setHealTime();
    void setBook();
    void addBook(int tag);

    void btnNoteClick(engine::Ref* sender, uint32_t event);
    void btnBackClick(engine::Ref* sender, uint32_t event);
    void btnDougaClick(engine::Ref* sender, uint32_t event);
    void btnCancelClick(engine::Ref* sender, uint32_t event);
    // Run by the host bridge when the video was watched or failed; they only post the work.
    void dougaOk();
    void dougaNg();

    void onKeyReleased(engine::KeyCode key, engine::Event* event);
    engine::LayoutControlHandler onResolveLayoutControlCallback(engine::Ref* target, const std::string& name) override;
    engine::LayoutMenuHandler onResolveLayoutMenuCallback(engine::Ref* target, const std::string& name) override;
    bool onAssignLayoutMember(engine::Ref* target, const std::string& memberName, engine::Node* node) override;
    void onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    engine::Label* lblCount;
    // The open message window's label; null while no window is open.
    engine::Label* msg;
    // The video the screen started on entry is still pending.
    bool autoDouga;
    engine::ControlButton* btnCancel;
    engine::ControlButton* btnDouga;
    // The notes on screen, oldest first; the tag of the last one gives the next note's tag.
    std::vector<engine::ControlButton*> noteButtons;
    engine::Label* lblAllHealTime;
    // A child of the screen; the screen calls removeRetain before it lets the banner go.
    CMyKoukoku* myKoukoku;
    // The open window's touch swallower; it goes with the window.
    engine::EventListenerTouchOneByOne* modalListener;

protected:
    MiniGameSceneLayer();

private:
    // The full-recovery level: 3600 once the player has reviewed the game, 1800 before.
    static int32_t fullRecoveryLevel();
    // Copies sceneMgr into saveData and writes the record.
    void saveState();
    // The tag the next note takes: 100 for the first, else the last note's tag plus 1.
    int nextNoteTag() const;
    void openMessageWindow(const char* text);
    // Sets the open window's text, shows its button and titles it "OK".
    void showResult(const char* text);
    // The work dougaOk and dougaNg post.
    void dougaOkWork();
    void dougaNgWork();
    // Hands `work` to the engine thread's queue; it runs only while the screen is still alive
    // and has not been left.
    void postWhileAlive(void (MiniGameSceneLayer::*work)());
    // Forgets the bridge's pending video request when it targets this screen.
    void resetVideoRequestIfMine();

    // Lives exactly as long as the screen stays on show: reset when the back button leaves it
    // and when it is destroyed. Posted work keeps only a weak reference.
    std::shared_ptr<MiniGameSceneLayer*> lifeToken_;
    // The layout of the screen itself has been set up (the window, read with this screen as
    // owner, reports its own loaded node too).
    bool layoutLoaded_ = false;
};

class MiniGameSceneLayerLoader : public engine::LayerLoader {
public:
    static MiniGameSceneLayerLoader* loader();
    ~MiniGameSceneLayerLoader() override;

protected:
    MiniGameSceneLayerLoader() = default;
    engine::Node* createNode(engine::Node* parent, engine::LayoutNodeBuilder& builder) override;
};

// Enters mode 5 in the mode table.
void registerMiniGameSceneLayerMode();
