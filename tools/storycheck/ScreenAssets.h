// What each screen mode needs from the assets before it can show anything, all from the game's
// mode table: its layout file with the layouts it includes and the pictures they name, and the
// music, layouts and pictures the screen's own code names.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace storycheck {

class ScreenAssets {
public:
    // One line per missing asset of the mode's screen ("the layout \"X.ccbi\" ..."); empty when
    // everything is there or the mode is not in the mode table. Each mode is looked at once.
    const std::vector<std::string>& missing(int mode);

private:
    std::map<int, std::vector<std::string>> looked_;
};

}  // namespace storycheck
