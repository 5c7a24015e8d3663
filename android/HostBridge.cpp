#include "host/HostBridge.h"

#include "android/HostClass.h"
#include "engine/platform/JavaBridge.h"

using engine::JavaBridge;

namespace {

void callHost(const char* method) { JavaBridge::callStaticVoid(STORY_HOST_CLASS, method, "()V"); }

}  // namespace

extern "C" {

void viewReview() { callHost("viewStore"); }
void goAppView() { callHost("goAppView"); }
void goLineView() { callHost("goLineView"); }
void koukokuView() { callHost("enableKoukoku"); }
void visibleKoukoku() { callHost("visibleKoukoku"); }
void setCenterKoukoku() { callHost("setCenterKoukoku"); }
void koukokuAstaView() { callHost("koukokuAstaView"); }
void koukokuCenterAstaView() { callHost("koukokuCenterAstaView"); }
void visibleAstaView() { callHost("visibleAstaView"); }
void koukokuAdfurikunPopview() { callHost("koukokuAdfurikunPopview"); }
void visibleAdfurikun() { callHost("visibleAdfurikun"); }

void createTweeterView(int32_t value)
{
    JavaBridge::callStaticVoid(STORY_HOST_CLASS, "createTweeterView", "(I)V", value);
}

void goOpenUrl(const char* url)
{
    JavaBridge::callStaticVoid(STORY_HOST_CLASS, "goOpenUrl", "(Ljava/lang/String;)V", url);
}

void koukokuAdfurikunBanner(bool up) { callHost(up ? "koukokuAdfurikunBannerUp" : "koukokuAdfurikunBannerDown"); }

void koukokuAdfurikunIcon(bool up) { callHost(up ? "koukokuAdfurikunIconUp" : "koukokuAdfurikunIconDown"); }

}  // extern "C"
