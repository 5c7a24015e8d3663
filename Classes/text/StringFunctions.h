// Small string functions shared by the script loader and the screens.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Node;
}

// A copy of source with every occurrence of from replaced by to, searched left to right; the search
// resumes after the inserted text, so inserted text is never searched again. An empty from matches
// nothing and returns the copy unchanged.
std::string replace(const std::string& source, const std::string& from, const std::string& to);

// The pieces between separators, in order. Consecutive separators give empty pieces, a separator at
// the very end gives no empty last piece, an empty text gives no pieces.
std::vector<std::string> stringSplit(const std::string& text, char separator);

// Texts are UTF-8 throughout; these copy unchanged and mark where texts reach labels and buttons.
std::string ShiftJisToUTF8(const char* text);
std::string UTF8toSjis(const std::string& text);

// The next space-separated word at *cursor. The cursor moves past the word's space and any spaces
// after it; without a further space it moves to the end of the text. Empty at the end of the text.
std::string getSplit(const char** cursor);

// Decimal with "," between groups of three digits from the right. A negative number carries its sign
// in front of the grouped digits: -1234567 gives -1,234,567.
std::string formatterTwree(int number);
std::string formatterTwree(long number);

// Walks the children of node in order, depth first: every text label among them (a child whose
// description names a Label and that is an engine::Label) gets the system font "kiloji.ttf".
void changeFontLabel(engine::Node* node);
