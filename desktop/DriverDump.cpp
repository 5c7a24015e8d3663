#include "desktop/DriverDump.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "allowance/MiniGameSceneLayer.h"
#include "engine/base/JsonText.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/ScrollView.h"
#include "persistence/CSaveData.h"
#include "story/SceneManagement.h"

namespace {

using engine::HeadlessDriver;

std::string className(const engine::Node& node)
{
    const char* mangled = typeid(node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

// The scene's child that carries a scene manager: the story screen.
engine::Node* findScreen(engine::Node* scene)
{
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (dynamic_cast<SceneManagement*>(child)) return child;
    return nullptr;
}

std::string words(const kSceneMgr& record)
{
    const struct {
        const char* name;
        int64_t value;
    } fields[] = {
        {"fileNo", record.fileNo},
        {"lineNo", record.lineNo},
        {"sectionLine", record.sectionLine},
        {"mode", record.mode},
        {"playerView", record.playerView},
        {"gejiMax", record.gejiMax},
        {"gejiCount", record.gejiCount},
        {"gejiTarget", record.gejiTarget},
        {"stockCount", record.stockCount},
        {"healStamp", stampSeconds(record.healStamp)},
        {"healSeconds", record.healSeconds},
        {"tweetTime", stampSeconds(record.tweetTime)},
        {"bonusEndTime", stampSeconds(record.bonusEndTime)},
        {"reserved", record.reserved},
    };
    std::string text;
    for (const auto& field : fields) {
        if (!text.empty()) text += ",";
        text += "\"" + std::string(field.name) + "\":" + std::to_string(field.value);
    }
    return text;
}

// The labels of the screen's first scroll view that holds any, in child (drawing) order, hidden
// or not: the paragraphs of the message pane or the bubbles of the chat.
std::string pane(engine::Node* screen)
{
    std::vector<std::string> labels;
    if (screen) {
        screen->forEachInDrawingOrder([&labels](engine::Node* node) {
            auto* view = dynamic_cast<engine::ScrollView*>(node);
            if (!labels.empty() || !view || !view->getContainer()) return;
            view->getContainer()->forEachInDrawingOrder([&labels](engine::Node* inner) {
                auto* label = dynamic_cast<engine::Label*>(inner);
                if (!label) return;
                const engine::Color3B& color = label->getColor();
                labels.push_back("{\"text\":" + HeadlessDriver::jsonString(label->getString()) + ",\"color\":["
                                 + std::to_string(color.r) + "," + std::to_string(color.g) + ","
                                 + std::to_string(color.b) + "],\"x\":" + engine::jsonNumber(label->getPositionX())
                                 + ",\"y\":" + engine::jsonNumber(label->getPositionY()) + "}");
            });
        });
    }
    std::string text = "[";
    for (size_t i = 0; i < labels.size(); ++i) text += (i ? "," : "") + labels[i];
    return text + "]";
}

int shownNotes(engine::Node* screen)
{
    auto* recovery = dynamic_cast<MiniGameSceneLayer*>(screen);
    if (!recovery) return 0;
    int shown = 0;
    for (engine::ControlButton* note : recovery->noteButtons)
        if (note && note->isVisible()) ++shown;
    return shown;
}

}  // namespace

void addGameDumpFields(engine::JsonFields& fields)
{
    engine::Node* screen = findScreen(HeadlessDriver::shownScene());
    auto* manager = dynamic_cast<SceneManagement*>(screen);
    fields.emplace_back("screen", HeadlessDriver::jsonString(screen ? className(*screen) : ""));
    fields.emplace_back("state", "{" + (manager ? words(manager->sceneMgr) : std::string()) + "}");
    fields.emplace_back("save",
                        "{\"initMark\":" + std::to_string(saveData.initMark) + "," + words(saveData.sceneMgr)
                            + ",\"reviewed\":" + std::to_string(saveData.reviewed) + ",\"endingSeen\":"
                            + std::to_string(saveData.endingSeen) + ",\"sum1\":" + std::to_string(saveData.sum1)
                            + ",\"sum2\":" + std::to_string(saveData.sum2) + "}");
    fields.emplace_back("buttonFlag", manager && manager->buttonFlag ? "true" : "false");
    fields.emplace_back("waitFlag", manager && manager->waitFlag ? "true" : "false");
    fields.emplace_back("pane", pane(screen));
    fields.emplace_back("notes", std::to_string(shownNotes(screen)));
}
