// The two sets of layout files the layout suites run on: files of our own, compiled at build time
// from the sources in tests/engine/layout/layouts, which are always there; and the layout editor's
// sample files in ../shared/fixtures/layouts beside the repository, an extra check of
// compatibility with the editor that is skipped (with the reason) when that folder is absent.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace layout_test {

struct LayoutSet {
    const char* name;    // names the set in parameterised tests
    std::string folder;  // ends with '/'
    std::vector<std::string> files;
    const char* absentReason;
    bool optional;  // absent: the test is skipped; otherwise it fails

    std::string path(const std::string& file) const { return folder + file; }
    bool present() const { return std::ifstream(path(files.front())).good(); }
};

// Always present: a missing file is a build fault, reported by the test that reads it.
inline const LayoutSet& ownLayouts()
{
    static const LayoutSet set =
        {"Own",
         std::string(OWN_LAYOUT_DIR) + "/",
         {"Controls.ccbi", "Menus.ccbi", "Sprites.ccbi", "Scrolling.ccbi", "ScrollPage.ccbi", "Header.ccbi",
          "Scripted.ccbi"},
         "the layout files compiled from tests/engine/layout/layouts are missing: build the target "
         "test_layouts",
         false};
    return set;
}

inline const LayoutSet& editorSamples()
{
    static const LayoutSet set =
        {"EditorSamples",
         std::string(PROJECT_SOURCE_DIR) + "/../shared/fixtures/layouts/",
         {"TestButtons.ccbi", "TestLabels.ccbi", "TestSprites.ccbi", "TestMenus.ccbi", "TestScrollViews.ccbi",
          "TestScrollViewsContentA.ccbi", "TestHeader.ccbi", "MainMenuScene.ccbi"},
         "the layout editor's sample files are not beside the repository (../shared/fixtures/layouts); "
         "the compatibility check with the editor is skipped",
         true};
    return set;
}

// The source of one of our own layout files.
inline std::string ownSourcePath(const std::string& ccbi)
{
    return std::string(OWN_LAYOUT_SOURCE_DIR) + "/" + ccbi.substr(0, ccbi.rfind('.')) + ".json";
}

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string readText(const std::string& path)
{
    std::vector<uint8_t> bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// For parameterised tests: "Own_Header" for Header.ccbi of our own set.
struct SetFile {
    const LayoutSet* set;
    std::string file;
    std::string path() const { return set->path(file); }
};

inline void PrintTo(const SetFile& file, std::ostream* out) { *out << file.set->name << " " << file.file; }

inline std::vector<SetFile> everyFile()
{
    std::vector<SetFile> all;
    for (const LayoutSet* set : {&ownLayouts(), &editorSamples()})
        for (const std::string& file : set->files) all.push_back({set, file});
    return all;
}

inline std::string setFileName(const ::testing::TestParamInfo<SetFile>& info)
{
    return std::string(info.param.set->name) + "_" + info.param.file.substr(0, info.param.file.find('.'));
}

}  // namespace layout_test

// Ends the test, saying why, when the set's files are not there: skipped for the optional set,
// failed for our own.
#define REQUIRE_LAYOUT_SET(set)                                     \
    do {                                                            \
        if (!(set).present()) {                                     \
            if ((set).optional) GTEST_SKIP() << (set).absentReason; \
            FAIL() << (set).absentReason;                           \
        }                                                           \
    } while (0)
