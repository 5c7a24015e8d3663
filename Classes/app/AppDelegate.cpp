#include "app/AppDelegate.h"

#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/DisplayView.h"
#include "engine/scene/Scene.h"
#include "screens/LoadingSceneLayer.h"
#include "screens/StoryScreens.h"
#include "ui/LayoutBuilderHelper.h"

engine::Size _windowSize;

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

engine::GLContextAttrs AppDelegate::getGLContextAttrs() const
{
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    return attrs;
}

bool AppDelegate::applicationDidFinishLaunching()
{
    engine::Director& director = engine::Director::getInstance();
    engine::DisplayView* view = engine::DisplayView::getCurrent();
    if (!view) {
        // Without a platform surface (a program driving the engine itself) a view of the design
        // size stands in, so the settings below still hold. It lives as long as the process.
        engine::log("AppDelegate: the platform made no display view; using one of %g x %g", double(kDesignWidth),
                    double(kDesignHeight));
        static std::unique_ptr<engine::DisplayView> standIn;
        standIn = std::make_unique<engine::DisplayView>(engine::Size(kDesignWidth, kDesignHeight));
        view = standIn.get();
    }
    view->setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ExactFit);
    _windowSize = engine::Size(kDesignWidth, kDesignHeight);

    registerStoryScreens();
    engine::Scene* scene =
        LayoutBuilderHelper::createBuilderScene(LoadingSceneLayer::kLayoutFile, LoadingSceneLayer::kClassName,
                                                LoadingSceneLayerLoader::loader());
    director.runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    engine::Director::getInstance().stopAnimation();
    // Straight to the audio engine: the sound manager's own playing flag stays as it is.
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground()
{
    engine::Director::getInstance().startAnimation();
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}
