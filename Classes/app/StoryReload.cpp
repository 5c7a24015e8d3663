#include "app/StoryReload.h"

#include <cstdio>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutDocumentCache.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TransitionScene.h"
#include "engine/scene/Scene.h"
#include "persistence/CSaveData.h"
#include "persistence/SavedRecordRepair.h"
#include "story/CScenarioCsv.h"
#include "story/SceneManagement.h"
#include "story/SceneModeTable.h"
#include "story/kScenarioData.h"

namespace {

std::string baseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool endsWith(const std::string& name, const char* suffix)
{
    const std::string s(suffix);
    return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
}

bool isPicture(const std::string& name)
{
    return endsWith(name, ".png") || endsWith(name, ".jpg") || endsWith(name, ".jpeg");
}

void addError(std::string& errors, const std::string& error)
{
    engine::log("StoryReload: %s", error.c_str());
    errors += (errors.empty() ? "" : "; ") + error;
}

// The story screen being shown (or fading in); null before the story has started.
SceneManagement* shownStoryScreen()
{
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (auto* transition = dynamic_cast<engine::TransitionScene*>(scene)) scene = transition->getInScene();
    return SceneModeTable::managerOf(scene);
}

}  // namespace

bool StoryReload::reload(const std::vector<std::string>& changedPaths, std::string& error)
{
    error.clear();
    const bool everything = changedPaths.empty();
    const kSceneMgr& saved = saveData.sceneMgr;
    char scenarioName[32];
    std::snprintf(scenarioName, sizeof scenarioName, "scenario%d.txt", saved.fileNo);

    bool scriptChanged = everything;
    std::vector<std::string> pictures;
    for (const std::string& path : changedPaths) {
        const std::string name = baseName(path);
        if (name == scenarioName) scriptChanged = true;
        if (isPicture(name)) pictures.push_back(name);
    }
    if (everything) pictures = engine::TextureCache::getInstance().keys();
    // The cache also sees a changed file by its stamp; dropping it all makes the rebuild certain.
    engine::LayoutDocumentCache::getInstance().clear();

    for (const std::string& picture : pictures) {
        if (!engine::TextureCache::getInstance().getTextureForKey(picture)) continue;
        engine::Image image;
        if (!image.initWithImageFile(picture)) {
            addError(error, "picture \"" + picture + "\" cannot be decoded; the previous version stays");
            continue;
        }
        engine::TextureCache::getInstance().removeTextureForKey(picture);
    }

    CScenarioCsv* loader = CScenarioCsv::getSingleton();
    if (scriptChanged) {
        // Parsed on a loader of its own first, so a file that fails leaves the loaded script alone.
        CScenarioCsv trial(saved.fileNo);
        if (!trial.getData(true)) {
            addError(error, std::string(scenarioName) + " has no lines or cannot be read; the previous version stays");
            scriptChanged = false;
        }
    }

    SceneManagement* screen = shownStoryScreen();
    if (!screen) {
        engine::log("StoryReload: no story screen is shown yet; the assets are read again as screens are built");
        return error.empty();
    }
    if (scriptChanged) {
        loader->setFileNo(saved.fileNo);
        screen->scenarioData = loader->getData(true);
    }
    // The shown screen's manager hands the saved state to a new screen of the same mode, which
    // replays its section as it does on resume. A file that became shorter than the saved place
    // is put right as a restart would, so the next tap reads on in what the file holds now (the
    // record follows at that tap's step; a restart before it puts it right the same way).
    kSceneMgr position = saved;
    if (scriptChanged && screen->scenarioData)
        SavedRecordRepair::repairPosition(position, screen->scenarioData->lines.size());
    screen->sceneMgr = position;
    screen->waitFlag = false;
    screen->setModeChange(position.mode, true);
    engine::log("StoryReload: the screen of mode %d is rebuilt at %s:%d", position.mode, scenarioName,
                position.lineNo + 1);
    return error.empty();
}
