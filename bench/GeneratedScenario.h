// A generated scenario file for the reader's benchmarks.
#pragma once

#include <cstddef>
#include <string>

// A deterministic mix: about one line in five is a command, the rest is Japanese story text of
// varying length, with the occasional empty line.
inline std::string makeScenario(size_t targetBytes)
{
    static const char* const phrases[] = {
        "\xE3\x81\x9D\xE3\x81\xAE\xE6\x97\xA5\xE3\x80\x81",                          // その日、
        "\xE5\x83\x95\xE3\x81\xAF\xE6\x82\xAA\xE9\xAD\x94\xE3\x81\xA8",              // 僕は悪魔と
        "\xE5\xA5\x91\xE7\xB4\x84\xE3\x82\x92\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82",  // 契約をした。
        "\xE3\x80\x8C\xE3\x81\xAA\xE3\x81\x9C\xE3\x81\xA0\xEF\xBC\x9F\xE3\x80\x8D",  // 「なぜだ？」
        "\xE7\xAA\x93\xE3\x81\xAE\xE5\xA4\x96\xE3\x81\xA7\xE9\x9B\xA8\xE3\x81\x8C",  // 窓の外で雨が
        "\xE9\x99\x8D\xE3\x82\x8A\xE7\xB6\x9A\xE3\x81\x91\xE3\x81\xA6\xE3\x81\x84\xE3\x82\x8B\xE3\x80\x82",  // 降り続けている。
        "\xE2\x80\xA6\xE2\x80\xA6",                                                                          // ……
    };
    static const char* const commands[] = {
        "pause",
        "setgeji 30",
        "modechange 2",
        "playeffect se_door.mp3",
        "getdata 5",
        "choices \xE3\x81\xA9\xE3\x81\x86\xE3\x81\x99\xE3\x82\x8B\xEF\xBC\x9F label_a "
        "\xE9\x80\x83\xE3\x81\x92\xE3\x82\x8B label_b \xE6\x88\xA6\xE3\x81\x86",
        "viewchange 3",
        "endbgm",
        "filechange 2",
    };
    const size_t phraseCount = sizeof phrases / sizeof phrases[0];
    const size_t commandCount = sizeof commands / sizeof commands[0];

    std::string text;
    text.reserve(targetBytes + 256);
    unsigned state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    while (text.size() < targetBytes) {
        unsigned pick = next() % 10;
        if (pick < 2) {
            text += commands[next() % commandCount];
        } else if (pick < 9) {
            unsigned words = 2 + next() % 8;
            for (unsigned i = 0; i < words; ++i) text += phrases[next() % phraseCount];
        }
        text += '\n';
    }
    return text;
}
