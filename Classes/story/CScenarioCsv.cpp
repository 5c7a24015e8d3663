#include "story/CScenarioCsv.h"

#include <cstdio>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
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

bool CScenarioCsv::getCsv(std::string text)
{
    if (!data) return false;
    data->lines.clear();
    data->isCommand.clear();
    if (text.empty() && fileNo != kNoFile) text = engine::FileUtils::getInstance().getStringFromFile(fileName());
    std::vector<std::string> pieces = getFileSplit(text, '\n');
    if (pieces.empty()) return false;
    // The text is no longer needed; free it before the tokens are built.
    std::string().swap(text);

    data->lines.reserve(pieces.size());
    data->isCommand.reserve(pieces.size());
    for (std::string& line : pieces) {
        const ScriptCommand* command = ScriptCommandTable::classify(line);
        if (command && command->splitsOnSpaces) {
            data->lines.push_back(stringSplit(line, ' '));
        } else {
            data->lines.emplace_back();
            data->lines.back().push_back(std::move(line));
        }
        data->isCommand.push_back(command != nullptr);
    }
    return true;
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
