#include "android/StartHook.h"

#include "app/AppDelegate.h"
#include "engine/base/Log.h"

extern "C" JNIEXPORT void storyAppInit(JNIEnv*)
{
    engine::log("D/main: storyAppInit");
    if (engine::Application::getInstance()) {
        engine::log("D/main: the application object exists already and is kept");
        return;
    }
    // Lives until the process ends; the engine reaches it through Application::getInstance.
    new AppDelegate();
}
