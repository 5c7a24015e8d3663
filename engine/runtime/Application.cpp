#include "engine/runtime/Application.h"

#include "engine/base/Log.h"

namespace engine {

Application* Application::instance_ = nullptr;

Application::Application()
{
    if (instance_) log("Application: a second application object replaces the first as the instance");
    instance_ = this;
}

Application::~Application()
{
    if (instance_ == this) instance_ = nullptr;
}

}  // namespace engine
