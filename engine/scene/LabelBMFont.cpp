#include "engine/scene/LabelBMFont.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "engine/base/ChangeTracker.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// More pages than any real font has; a larger count is a damaged file.
constexpr int kMaxPages = 64;

// key=value pairs of one line; quoted values may hold spaces.
std::map<std::string, std::string> readPairs(const std::string& line)
{
    std::map<std::string, std::string> pairs;
    size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t equals = line.find('=', i);
        if (equals == std::string::npos) break;
        std::string key = line.substr(i, equals - i);
        size_t start = equals + 1;
        size_t end;
        std::string value;
        if (start < line.size() && line[start] == '"') {
            end = line.find('"', start + 1);
            if (end == std::string::npos) end = line.size();
            value = line.substr(start + 1, end - start - 1);
            ++end;
        } else {
            end = line.find(' ', start);
            if (end == std::string::npos) end = line.size();
            value = line.substr(start, end - start);
        }
        pairs[key] = value;
        i = end;
    }
    return pairs;
}

float number(const std::map<std::string, std::string>& pairs, const char* key)
{
    auto found = pairs.find(key);
    return found == pairs.end() ? 0.0f : std::strtof(found->second.c_str(), nullptr);
}

// Invalid bytes are dropped one at a time.
std::vector<char32_t> decodeUtf8(const std::string& text)
{
    std::vector<char32_t> out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = bytes[i];
        size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) {
            ++i;
            continue;
        }
        char32_t value = length == 1 ? lead : lead & (0x7f >> length);
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xc0) != 0x80) valid = false;
            value = (value << 6) | (bytes[i + k] & 0x3f);
        }
        if (valid) out.push_back(value);
        i += valid ? length : 1;
    }
    return out;
}

}  // namespace

LabelBMFont* LabelBMFont::create()
{
    auto* label = new LabelBMFont();
    label->autorelease();
    return label;
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile)
{
    auto* label = new LabelBMFont();
    label->text_ = text;
    label->setFntFile(fntFile);
    label->autorelease();
    return label;
}

LabelBMFont::LabelBMFont() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

LabelBMFont::~LabelBMFont() { clearFont(); }

std::string LabelBMFont::getDescription() const
{
    return "<LabelBMFont | tag = " + std::to_string(getTag()) + " | string = \"" + text_ + "\">";
}

void LabelBMFont::setString(const std::string& text)
{
    if (text == text_) return;
    text_ = text;
    relayout();
}

void LabelBMFont::setFntFile(const std::string& fntFile)
{
    if (fntFile == fntFile_ && hasFont()) return;
    fntFile_ = fntFile;
    clearFont();
    if (!fntFile.empty() && !readFont(fntFile)) clearFont();
    relayout();
}

void LabelBMFont::clearFont()
{
    for (Texture* page : pages_) {
        if (page) page->release();
    }
    pages_.clear();
    chars_.clear();
    kerning_.clear();
    lineHeight_ = 0;
}

bool LabelBMFont::readFont(const std::string& fntFile)
{
    std::string text = FileUtils::getInstance().getStringFromFile(fntFile);
    if (text.empty()) {
        log("LabelBMFont: font file \"%s\" is missing or empty; the label shows nothing", fntFile.c_str());
        return false;
    }
    // Page images are named relative to the font file.
    size_t slash = fntFile.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : fntFile.substr(0, slash + 1);
    std::istringstream lines(text);
    std::string line;
    bool loadedPage = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string tag = line.substr(0, line.find(' '));
        if (tag == "common") {
            auto pairs = readPairs(line);
            lineHeight_ = number(pairs, "lineHeight");
            int pages = int(number(pairs, "pages"));
            if (pages < 0 || pages > kMaxPages) {
                log("LabelBMFont: font file \"%s\" declares %d pages; the label shows nothing", fntFile.c_str(), pages);
                return false;
            }
            pages_.assign(size_t(pages), nullptr);
        } else if (tag == "page") {
            auto pairs = readPairs(line);
            int id = int(number(pairs, "id"));
            if (id < 0 || id >= kMaxPages) continue;
            if (size_t(id) >= pages_.size()) pages_.resize(size_t(id) + 1, nullptr);
            if (pages_[size_t(id)]) continue;
            Texture* page = TextureCache::getInstance().addImage(folder + pairs["file"]);
            if (!page) {
                log("LabelBMFont: page \"%s\" of font \"%s\" cannot be loaded; its characters are not drawn",
                    pairs["file"].c_str(), fntFile.c_str());
                continue;
            }
            page->retain();
            pages_[size_t(id)] = page;
            loadedPage = true;
        } else if (tag == "char") {
            auto pairs = readPairs(line);
            CharInfo info;
            info.textureRect =
                Rect(number(pairs, "x"), number(pairs, "y"), number(pairs, "width"), number(pairs, "height"));
            info.xOffset = number(pairs, "xoffset");
            info.yOffset = number(pairs, "yoffset");
            info.xAdvance = number(pairs, "xadvance");
            info.page = int(number(pairs, "page"));
            chars_[char32_t(number(pairs, "id"))] = info;
        } else if (tag == "kerning") {
            auto pairs = readPairs(line);
            kerning_[{char32_t(number(pairs, "first")), char32_t(number(pairs, "second"))}] = number(pairs, "amount");
        }
    }
    if (!loadedPage) {
        log("LabelBMFont: font file \"%s\" has no page that loads; the label shows nothing", fntFile.c_str());
        return false;
    }
    return true;
}

void LabelBMFont::relayout()
{
    ChangeTracker::markChanged();
    glyphs_.clear();
    if (!hasFont()) {
        setContentSize(Size());
        return;
    }
    std::vector<char32_t> codePoints = decodeUtf8(text_);
    // Lines are placed from the top: first the pen positions, then the box's height flips them.
    struct Pending {
        CharInfo info;
        float x;
        size_t line;
    };
    std::vector<Pending> pending;
    size_t line = 0;
    float penX = 0;
    float widest = 0;
    char32_t previous = 0;
    for (char32_t c : codePoints) {
        if (c == '\n') {
            ++line;
            penX = 0;
            previous = 0;
            continue;
        }
        auto found = chars_.find(c);
        if (found == chars_.end()) continue;
        auto kern = kerning_.find({previous, c});
        if (kern != kerning_.end()) penX += kern->second;
        pending.push_back({found->second, penX, line});
        penX += found->second.xAdvance;
        widest = std::max(widest, penX);
        previous = c;
    }
    float height = float(line + 1) * lineHeight_;
    for (const Pending& p : pending) {
        if (p.info.page < 0 || size_t(p.info.page) >= pages_.size() || !pages_[size_t(p.info.page)]) continue;
        if (p.info.textureRect.size.width <= 0 || p.info.textureRect.size.height <= 0) continue;
        float top = height - float(p.line) * lineHeight_ - p.info.yOffset;
        Glyph glyph;
        glyph.rect = Rect(p.x + p.info.xOffset, top - p.info.textureRect.size.height, p.info.textureRect.size.width,
                          p.info.textureRect.size.height);
        glyph.textureRect = p.info.textureRect;
        glyph.page = p.info.page;
        glyphs_.push_back(glyph);
    }
    setContentSize(text_.empty() ? Size() : Size(widest, height));
}

void LabelBMFont::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    uint8_t opacity = getDisplayedOpacity();
    if (opacity == 0 || glyphs_.empty()) return;
    Color4B color = premultipliedColor(getDisplayedColor(), opacity);
    for (const Glyph& glyph : glyphs_) {
        Texture* page = pages_[size_t(glyph.page)];
        Quad quad = makeQuad(glyph.rect, nodeToWorld, color, glyph.textureRect, float(page->getPixelsWide()),
                             float(page->getPixelsHigh()));
        renderer.addQuads(page, &quad, 1, blend_);
    }
}

}  // namespace engine
