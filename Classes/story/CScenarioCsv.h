// Loader of the numbered script files "scenario%d.txt": reads one file through FileUtils, cuts it
// into lines, tells command lines from story text and splits command lines into tokens.
//
// The loader owns the data of the current file. A reload frees the previous data, so a pointer
// returned by getData is valid only until the next reload.
//
// A file is read within bounds no real story reaches, so that a damaged or hostile file costs a
// bounded amount of memory: past them the file or the line is cut on a character boundary, and
// that is logged once for each file with the line. Text that is not UTF-8 (a UTF-16 byte-order
// mark, Shift-JIS bytes) is read as it stands and logged once for each file, with the line.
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
    // Frees the current data without reading anything, for a reader that is done with the story:
    // getData(false) is then null until the next reload. Pointers from getData go stale, as at a
    // reload.
    void releaseData();
    // Parses text (the current file's text when text is empty) into the current data, replacing what
    // it held. False when there is no current data or the text has no lines.
    bool getCsv(std::string text);
    // text cut at separator, with every "\r" removed from each piece.
    std::vector<std::string> getFileSplit(const std::string& text, char separator);
    static void delData(kScenarioData* scenario);

    // The bounds: bytes of a file, lines of a file, bytes of a line (after "\r" is removed).
    static constexpr size_t kFileByteBound = size_t{4} << 20;
    static constexpr size_t kFileLineBound = 65536;
    static constexpr size_t kLineByteBound = 8192;
    // Tokens a command line is cut into at most; the last holds the rest of the line with its
    // spaces. No command reads past its sixth token, so this changes nothing a story does, while
    // a line of spaces no longer makes a token of every space.
    static constexpr size_t kLineTokenBound = 8;

    // What the latest parse found beyond the lines it made (line numbers 0-based, -1: none).
    struct ReadNotes {
        int fileCutAtLine = -1;   // the file held more than the bounds: this is the last line kept
        bool cutByBytes = false;  // ... because of its bytes (else because of its lines)
        int firstLongLine = -1;   // the first line cut to kLineByteBound
        int longLines = 0;
        bool utf16Mark = false;  // the file begins with a UTF-16 byte-order mark
        bool utf8Mark = false;   // ... with a UTF-8 one, which stays part of the first line
        int firstNonUtf8Line = -1;
    };
    const ReadNotes& lastReadNotes() const { return notes; }

private:
    static constexpr int kNoFile = -1;

    std::string fileName() const;

    int fileNo;
    kScenarioData* data;
    // Appends one line of the file to data, within the line and token bounds.
    void addLine(std::string line);
    void logNotes();

    ReadNotes notes;
    std::set<int> reportedUnreadable;  // file numbers already logged as missing or empty
    std::set<int> reportedNotes;       // file numbers whose bounds or encoding were logged
};
