#include "engine/render/LineBreaker.h"

#include <mutex>

#include <linebreak.h>

namespace engine {

static_assert(LineBreaker::kMustBreak == LINEBREAK_MUSTBREAK && LineBreaker::kAllowBreak == LINEBREAK_ALLOWBREAK
                  && LineBreaker::kNoBreak == LINEBREAK_NOBREAK,
              "libunibreak's values are handed on as they are");

void LineBreaker::findBreaks(const char32_t* codePoints, size_t count, char* breaks)
{
    static std::once_flag once;
    std::call_once(once, init_linebreak);
    if (count > 0) set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(codePoints), count, "ja", breaks);
}

}  // namespace engine
