#include "engine/runtime/DisplayView.h"

#include <algorithm>
#include <vector>

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"

namespace engine {

namespace {

// Live views, oldest first; views may go in any order.
std::vector<DisplayView*>& liveViews()
{
    static std::vector<DisplayView*> views;
    return views;
}

}  // namespace

DisplayView::DisplayView(const Size& frameSize) : frameSize_(frameSize), designSize_(frameSize)
{
    liveViews().push_back(this);
}

DisplayView::~DisplayView()
{
    auto& views = liveViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

DisplayView* DisplayView::getCurrent() { return liveViews().empty() ? nullptr : liveViews().back(); }

void DisplayView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (!(width > 0) || !(height > 0)) {
        log("DisplayView: design resolution %g x %g has no area; the design resolution stays %g x %g", double(width),
            double(height), double(designSize_.width), double(designSize_.height));
        return;
    }
    designSize_ = Size(width, height);
    policy_ = policy;
    Director::getInstance().setDesignSize(designSize_);
}

float DisplayView::getScaleX() const { return frameSize_.width / designSize_.width; }

float DisplayView::getScaleY() const { return frameSize_.height / designSize_.height; }

Vec2 DisplayView::frameToDesign(const Vec2& framePoint) const
{
    // Exact fit: each axis on its own, the whole frame is the whole design area.
    if (!(frameSize_.width > 0) || !(frameSize_.height > 0)) return Vec2();
    return Vec2(framePoint.x / getScaleX(), designSize_.height - framePoint.y / getScaleY());
}

}  // namespace engine
