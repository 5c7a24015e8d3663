// Loader of the numbered script files "scenario%d.txt": reads one file through FileUtils, cuts it
// into lines, tells command lines from story text and splits command lines into tokens.
//
// The loader owns the data of the current file. A reload frees the previous data, so a pointer
// returned by getData is valid only until the next reload.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "story/kScenarioData.h"

class CScenarioCsv {
public:
    // The process-wide loader, created on first use with no data and no file number.
    static CScenarioCsv* getSingleton();

    CScenarioCsv();
    explicit CScenarioCsv(int fileNo);
    virtual ~CScenarioCsv();
    CScenarioCsv(const CScenarioCsv&) = delete;
    CScenarioCsv& operator=(const CScenarioCsv&) = delete;

    // Chooses the file for the next reload; loads nothing.
    void setFileNo(int fileNo);
    // reload false: the current data, unchanged (null before the first load). reload true: frees the
    // current data, reads the file of the current number and returns the new data, or null when the
    // file is missing or has no lines; that is logged with the file's name, once for each file.
    kScenarioData* getData(bool reload);
    // Parses text (the current file's text when text is empty) into the current data, replacing what
    // it held. False when there is no current data or the text has no lines.
    bool getCsv(std::string text);
    // text cut at separator, with every "\r" removed from each piece.
    std::vector<std::string> getFileSplit(const std::string& text, char separator);
    static void delData(kScenarioData* scenario);

private:
    static constexpr int kNoFile = -1;

    std::string fileName() const;

    int fileNo;
    kScenarioData* data;
    std::set<int> reportedUnreadable;  // file numbers already logged as missing or empty
};
