#include "storycheck/ScreenAssets.h"

#include <set>

#include "engine/base/FileUtils.h"
#include "engine/layout/LayoutDocument.h"
#include "engine/layout/LayoutReader.h"
#include "story/SceneModeTable.h"

namespace storycheck {
namespace {

bool present(const std::string& name) { return engine::FileUtils::getInstance().isFileExist(name); }

void collectPictures(const engine::LayoutNodeRecord& node, std::set<std::string>& pictures)
{
    for (const auto* list : {&node.properties, &node.customProperties}) {
        for (const engine::LayoutProperty& property : *list) {
            if (const auto* frame = property.get<engine::LayoutSpriteFrame>()) {
                const std::string& name = frame->sheet.empty() ? frame->frame : frame->sheet;
                if (!name.empty()) pictures.insert(name);
            } else if (property.type == engine::LayoutPropertyType::Texture) {
                if (const auto* name = property.get<std::string>())
                    if (!name->empty()) pictures.insert(*name);
            }
        }
    }
    for (const engine::LayoutNodeRecord& child : node.children) collectPictures(child, pictures);
}

// Reads the layout and the layouts it includes; appends what is missing.
void checkLayout(const std::string& file, std::set<std::string>& seen, std::set<std::string>& pictures,
                 std::vector<std::string>& problems)
{
    if (!seen.insert(file).second) return;
    if (!present(file)) {
        problems.push_back("the layout \"" + file + "\" is not among the assets");
        return;
    }
    engine::LayoutReadError error;
    std::unique_ptr<engine::LayoutDocument> document = engine::LayoutReader::readFile(file, &error);
    if (!document) {
        problems.push_back("the layout \"" + file + "\" cannot be read");
        return;
    }
    collectPictures(document->root, pictures);
    for (const std::string& reference : document->subFiles())
        checkLayout(engine::LayoutDocument::publishedPath(reference), seen, pictures, problems);
}

std::vector<std::string> look(int mode)
{
    std::vector<std::string> problems;
    const SceneModeTable::Entry* entry = SceneModeTable::find(mode);
    if (!entry) return problems;
    // The screen's own layout, then what its code reads besides (the mode table's facts).
    std::set<std::string> seen, pictures(entry->pictures.begin(), entry->pictures.end());
    checkLayout(entry->layoutFile, seen, pictures, problems);
    for (const std::string& layout : entry->layouts) checkLayout(layout, seen, pictures, problems);
    if (!entry->music.empty() && !present(entry->music))
        problems.push_back("the screen's music \"" + entry->music + "\" is not among the assets");
    for (const std::string& picture : pictures)
        if (!present(picture)) problems.push_back("the picture \"" + picture + "\" is not among the assets");
    return problems;
}

}  // namespace

const std::vector<std::string>& ScreenAssets::missing(int mode)
{
    auto found = looked_.find(mode);
    if (found == looked_.end()) found = looked_.emplace(mode, look(mode)).first;
    return found->second;
}

}  // namespace storycheck
