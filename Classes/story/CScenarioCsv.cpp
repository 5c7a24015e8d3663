#include "story/CScenarioCsv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "story/ScriptCommandTable.h"
#include "text/StringFunctions.h"

CScenarioCsv* CScenarioCsv::getSingleton()
{
    static CScenarioCsv* instance = new CScenarioCsv();
    return instance;
}

CScenarioCsv::CScenarioCsv() : fileNo(kNoFile), data(nullptr) {}

CScenarioCsv::CScenarioCsv(int fileNo) : fileNo(fileNo), data(nullptr) {}

CScenarioCsv::~CScenarioCsv() { delData(data); }

void CScenarioCsv::setFileNo(int fileNo) { this->fileNo = fileNo; }

kScenarioData* CScenarioCsv::getData(bool reload)
{
    if (!reload) return data;
    delData(data);
    data = new kScenarioData();
    if (!getCsv(std::string())) {
        delData(data);
        data = nullptr;
        if (fileNo != kNoFile && reportedUnreadable.insert(fileNo).second) {
            engine::log("CScenarioCsv: %s is missing or empty; there is no story to read in it", fileName().c_str());
        }
    }
    return data;
}

void CScenarioCsv::releaseData()
{
    delData(data);
    data = nullptr;
}

bool CScenarioCsv::getCsv(std::string text)
{
    if (!data) return false;
    data->lines.clear();
    data->isCommand.clear();
    notes = ReadNotes();
    bool fileCut = false;
    if (text.empty() && fileNo != kNoFile) {
        // One byte past the bound shows whether the cut falls inside a character.
        text = engine::FileUtils::getInstance().getStringFromFile(fileName(), kFileByteBound + 1, fileCut);
    } else {
        fileCut = text.size() > kFileByteBound;
    }
    if (fileCut) text.resize(engine::utf8CutLength(text, kFileByteBound));
    notes.utf16Mark =
        text.size() >= 2 && ((text[0] == '\xff' && text[1] == '\xfe') || (text[0] == '\xfe' && text[1] == '\xff'));
    notes.utf8Mark = text.compare(0, 3, "\xef\xbb\xbf") == 0;

    // Lines are made straight from the text, each as it is cut off, so the text and the lines
    // are the only copies held at once.
    const char* p = text.data();
    const char* const end = p + text.size();
    data->lines.reserve(std::min<size_t>(std::count(p, end, '\n') + 1, kFileLineBound));
    notes.cutByBytes = fileCut;
    while (p < end) {
        if (data->lines.size() == kFileLineBound) {
            fileCut = true;
            notes.cutByBytes = false;
            break;
        }
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!lineEnd) lineEnd = end;
        addLine(std::string(p, lineEnd));
        p = lineEnd + 1;
    }
    if (fileCut && !data->lines.empty()) notes.fileCutAtLine = int(data->lines.size()) - 1;
    std::string().swap(text);
    data->lines.shrink_to_fit();
    data->isCommand.shrink_to_fit();
    logNotes();
    return !data->lines.empty();
}

void CScenarioCsv::addLine(std::string line)
{
    if (line.find('\r') != std::string::npos) line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    const int index = int(data->lines.size());
    if (line.size() > kLineByteBound) {
        line.resize(engine::utf8CutLength(line, kLineByteBound));
        line.shrink_to_fit();
        if (notes.firstLongLine < 0) notes.firstLongLine = index;
        ++notes.longLines;
    }
    if (notes.firstNonUtf8Line < 0 && engine::firstInvalidUtf8(line) != std::string::npos)
        notes.firstNonUtf8Line = index;

    const ScriptCommand* command = ScriptCommandTable::classify(line);
    std::vector<std::string> tokens;
    if (command && command->splitsOnSpaces) {
        // Sized once: the tokens are one allocation, not one for every doubling.
        const size_t spaces = size_t(std::count(line.begin(), line.end(), ' '));
        tokens.reserve(std::min(spaces + 1, kLineTokenBound));
        size_t start = 0;
        for (;;) {
            const size_t space = tokens.size() + 1 == kLineTokenBound ? std::string::npos : line.find(' ', start);
            if (space == std::string::npos) {
                // As stringSplit: a space at the end of the line adds no empty last token.
                if (start < line.size() || tokens.empty()) tokens.emplace_back(line, start);
                break;
            }
            tokens.emplace_back(line, start, space - start);
            start = space + 1;
        }
    } else {
        tokens.push_back(std::move(line));
    }
    data->lines.push_back(std::move(tokens));
    data->isCommand.push_back(command != nullptr);
}

void CScenarioCsv::logNotes()
{
    const bool anything = notes.fileCutAtLine >= 0 || notes.firstLongLine >= 0 || notes.utf16Mark || notes.utf8Mark
        || notes.firstNonUtf8Line >= 0;
    if (!anything || fileNo == kNoFile || !reportedNotes.insert(fileNo).second) return;
    const std::string name = fileName();
    if (notes.fileCutAtLine >= 0) {
        if (notes.cutByBytes) {
            engine::log(
                "CScenarioCsv: %s:%d: the file is longer than %zu bytes; it is read up to there, in this line, "
                "and the rest is left out",
                name.c_str(), notes.fileCutAtLine + 1, kFileByteBound);
        } else {
            engine::log(
                "CScenarioCsv: %s:%d: the file has more than %zu lines; it is read up to this line, and the rest "
                "is left out",
                name.c_str(), notes.fileCutAtLine + 1, kFileLineBound);
        }
    }
    if (notes.firstLongLine >= 0) {
        engine::log(
            "CScenarioCsv: %s:%d: the line is longer than %zu bytes and is cut there (%d such lines in the "
            "file)",
            name.c_str(), notes.firstLongLine + 1, kLineByteBound, notes.longLines);
    }
    if (notes.utf8Mark) {
        engine::log(
            "CScenarioCsv: %s:1: the file begins with a UTF-8 byte-order mark, which is kept: the line is read as "
            "text, also when it holds a command",
            name.c_str());
    }
    if (notes.utf16Mark) {
        engine::log(
            "CScenarioCsv: %s begins with a UTF-16 byte-order mark; scripts are read as UTF-8, so its text "
            "shows garbled",
            name.c_str());
    } else if (notes.firstNonUtf8Line >= 0) {
        engine::log(
            "CScenarioCsv: %s:%d: the file holds bytes that are not UTF-8, first in this line; they show as "
            "U+FFFD",
            name.c_str(), notes.firstNonUtf8Line + 1);
    }
}

std::vector<std::string> CScenarioCsv::getFileSplit(const std::string& text, char separator)
{
    std::vector<std::string> pieces = stringSplit(text, separator);
    for (std::string& piece : pieces) {
        if (piece.find('\r') != std::string::npos) piece = replace(piece, "\r", "");
    }
    return pieces;
}

void CScenarioCsv::delData(kScenarioData* scenario) { delete scenario; }

std::string CScenarioCsv::fileName() const
{
    char name[32];
    std::snprintf(name, sizeof name, "scenario%d.txt", fileNo);
    return name;
}
