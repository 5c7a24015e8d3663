// Access to the layout editor's sample files that sit beside the repository.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace layout_test {

inline std::string fixturePath(const std::string& name)
{
    return std::string(PROJECT_SOURCE_DIR) + "/../shared/fixtures/layouts/" + name;
}

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> fixtureBytes(const std::string& name) { return readBytes(fixturePath(name)); }

inline const std::vector<std::string>& fixtureNames()
{
    static const std::vector<std::string> names = {"TestButtons.ccbi", "TestLabels.ccbi",
        "TestSprites.ccbi", "TestMenus.ccbi", "TestScrollViews.ccbi", "TestScrollViewsContentA.ccbi",
        "TestHeader.ccbi", "MainMenuScene.ccbi"};
    return names;
}

}  // namespace layout_test
