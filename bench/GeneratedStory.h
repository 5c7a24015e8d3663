// The long story the checker's benchmarks read: 100,000 lines in 20 files, written once into a
// temporary folder. Ten files of the main line each open on the main screen with a gauge and then
// hold a devil-talk section with 100 choices whose answers rejoin a few lines later and 5 choices
// whose first answer leads into one of ten side files of its own, which end the story.
#pragma once

#include <string>
#include <vector>

#include "support/TemporaryFolder.h"

namespace benchstory {

constexpr int kMainFiles = 10;
constexpr int kSideFiles = 10;
constexpr int kTotalLines = 100000;
constexpr int kRejoiningChoicesPerFile = 100;
constexpr int kSideChoicesPerFile = 5;

struct Lines {
    std::vector<std::string> lines;
    void add(const std::string& line) { lines.push_back(line); }
    std::string text() const
    {
        std::string out;
        for (const std::string& line : lines) out += line + "\n";
        return out;
    }
};

inline void addTalk(Lines& file, int& serial)
{
    file.add("悪魔のひとこと、その" + std::to_string(serial++) + "。 left");
    file.add("pause");
}

inline const testsupport::TemporaryFolder& generatedStory()
{
    static testsupport::TemporaryFolder folder("storycheck-bench");
    static bool written = false;
    if (written) return folder;
    written = true;
    const int sideLines = kTotalLines / 10 / kSideFiles;
    const int mainLines = (kTotalLines - sideLines * kSideFiles) / kMainFiles;
    int serial = 0;
    for (int f = 0; f < kMainFiles; ++f) {
        Lines file;
        file.add("modechange 2");
        file.add("setgeji 10");
        file.add("getdata 3");
        file.add("頁をめくる。");
        file.add("pause");
        file.add("getdata 6");
        file.add("インクがにじむ。");
        file.add("pause");
        file.add("modechange 1");
        const int choices = kRejoiningChoicesPerFile + kSideChoicesPerFile;
        const int blockLines = (mainLines - 10) / choices;
        for (int c = 0; c < choices; ++c) {
            const size_t blockStart = file.lines.size();
            const std::string id = std::to_string(f) + "_" + std::to_string(c);
            if (c % (choices / kSideChoicesPerFile) == choices / kSideChoicesPerFile - 1) {
                const int side = kMainFiles + (f + c) % kSideFiles;
                file.add("choices どうする？ pauseS" + id + " 寄り道 pauseT" + id + " まっすぐ");
                file.add("pauseS" + id);
                file.add("filechange " + std::to_string(side));
                file.add("pauseT" + id);
                file.add("本筋にもどる。 right");
                file.add("pause");
            } else {
                file.add("choices 信じる？ pauseA" + id + " はい pauseB" + id + " いいえ");
                file.add("pauseA" + id);
                file.add("信じてみる。 right");
                file.add("pauseB" + id);
                file.add("どちらでもいい。 left");
                file.add("pause");
            }
            while (file.lines.size() < blockStart + size_t(blockLines)) addTalk(file, serial);
        }
        while (file.lines.size() < size_t(mainLines - 1)) addTalk(file, serial);
        file.add(f + 1 < kMainFiles ? "filechange " + std::to_string(f + 1) : "modechange 10");
        folder.write("scenario" + std::to_string(f) + ".txt", file.text());
    }
    for (int s = 0; s < kSideFiles; ++s) {
        Lines file;
        file.add("modechange 4");
        while (file.lines.size() < size_t(sideLines - 1)) {
            file.add("寄り道の思い出、その" + std::to_string(serial++) + "。");
            file.add("pause");
        }
        file.add("modechange 10");
        folder.write("scenario" + std::to_string(kMainFiles + s) + ".txt", file.text());
    }
    return folder;
}

}  // namespace benchstory
