#include "ads/CMyKoukoku.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/HostBridge.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

#ifndef HOUSE_AD_LIST_URL
#error "HOUSE_AD_LIST_URL is set by Classes/ads/CMakeLists.txt from HOUSE_AD_SERVER"
#endif

namespace {

const char* const kRefreshKey = "refresh";
const int kConnectTimeoutSeconds = 10;
const std::string kEmpty;

// A decimal number as the list writes sizes and positions: leading spaces skipped, reading stops
// at the first character that does not fit, 0 without a number. Infinities and NaN (which strtod
// also reads) would poison node geometry, so they count as no number.
float decimal(const char* text)
{
    double value = std::strtod(text, nullptr);
    if (!std::isfinite(value) || value > 1e9 || value < -1e9) return 0;
    return float(value);
}

// A whole number (font size, colour part), the same way; out-of-range values are clamped.
int whole(const char* text)
{
    errno = 0;
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

}  // namespace

namespace {

constexpr const char* kListPath = "/ad/adandroid.txt";

// Set once at start-up, before any banner asks for the address.
std::string& houseAdListOverride()
{
    static std::string address;
    return address;
}

}  // namespace

const char* CMyKoukoku::getHouseAdListUrl()
{
    const std::string& override = houseAdListOverride();
    return override.empty() ? HOUSE_AD_LIST_URL : override.c_str();
}

bool CMyKoukoku::isServerAddress(const std::string& server)
{
    size_t at = 0;
    if (server.compare(0, 7, "http://") == 0) at = 7;
    else if (server.compare(0, 8, "https://") == 0) at = 8;
    else return false;
    const size_t hostStart = at;
    while (at < server.size()
           && (std::isalnum(static_cast<unsigned char>(server[at])) || server[at] == '.' || server[at] == '-'))
        ++at;
    if (at == hostStart) return false;
    if (at == server.size()) return true;
    if (server[at] != ':' || at + 1 == server.size()) return false;
    for (++at; at < server.size(); ++at)
        if (!std::isdigit(static_cast<unsigned char>(server[at]))) return false;
    return true;
}

bool CMyKoukoku::setHouseAdServer(const std::string& server)
{
    if (!isServerAddress(server)) return false;
    houseAdListOverride() = server + kListPath;
    return true;
}

CMyKoukoku* CMyKoukoku::createWithAuto() { return createWithUrl(getHouseAdListUrl(), 0); }

CMyKoukoku* CMyKoukoku::createWithUrl(const char* address, float seconds)
{
    auto* banner = new CMyKoukoku();
    if (!banner->init()) {
        delete banner;
        return nullptr;
    }
    banner->autorelease();
    banner->setUrl(address);
    banner->setRefreshTime(seconds);
    banner->runFirstHttpConnection();
    return banner;
}

CMyKoukoku* CMyKoukoku::createWithUrl(const std::string& address, float seconds)
{
    return createWithUrl(address.c_str(), seconds);
}

CMyKoukoku::CMyKoukoku() = default;

CMyKoukoku::~CMyKoukoku()
{
    engine::log("MyKoukoku Destructor");
    // An owner that skipped removeRetain would leak the retained pictures; let them go here.
    releaseItems();
}

bool CMyKoukoku::init() { return true; }

void CMyKoukoku::setUrl(const char* address) { listUrl = address ? address : ""; }

void CMyKoukoku::setRefreshTime(float seconds)
{
    refreshSeconds = seconds;
    autoRefresh = seconds != 0;
}

void CMyKoukoku::runFirstHttpConnection() { setQueue(listUrl.c_str(), kListTag); }

void CMyKoukoku::setQueue(const char* address, const char* tag)
{
    if (busy) {
        urlQueue.emplace_back(address);
        tagQueue.emplace_back(tag);
    } else {
        runHttpConnection(address, tag);
    }
}

void CMyKoukoku::runHttpConnection(const char* address, const char* tag)
{
    busy = true;
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(address);
    request->setTag(tag);
    const bool isList = std::strcmp(tag, kListTag) == 0;
    request->setMaxBodySize(isList ? engine::HttpRequest::kListBodyLimit : engine::HttpRequest::kImageBodyLimit);
    pictureInFlight.reset();
    if (!isList) {
        // Decoded on the worker, within what is left of the list's budget.
        auto picture = std::make_shared<engine::Image>();
        pictureInFlight = picture;
        const size_t allowed = std::min(kMaxImagePixels, kMaxListPixels - decodedPixels);
        const std::string source = address;
        request->setBodyProcessor([picture, allowed, source](const std::vector<char>& body) {
            if (allowed == 0 || body.empty()) return;
            picture->initWithImageData(reinterpret_cast<const unsigned char*>(body.data()), body.size(), source,
                                       allowed);
        });
    }
    // The request retains the banner until this completion has run.
    request->setResponseCallback(this, [this](engine::HttpClient* client, engine::HttpResponse* response) {
        onHttpRequestCompleted(client, response);
    });
    engine::HttpClient* client = engine::HttpClient::getInstance();
    client->setTimeoutForConnect(kConnectTimeoutSeconds);
    client->send(request);
}

void CMyKoukoku::setNextRunQueue()
{
    if (urlQueue.empty()) return;
    std::string address = urlQueue.front();
    std::string tag = tagQueue.front();
    runHttpConnection(address.c_str(), tag.c_str());
    urlQueue.erase(urlQueue.begin());
    tagQueue.erase(tagQueue.begin());
}

void CMyKoukoku::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response)
{
    if (!response || !response->getHttpRequest()) return;
    long statusCode = response->getResponseCode();
    engine::HttpRequest* request = response->getHttpRequest();
    const std::string tag = request->getTag();
    bool isList = tag == kListTag;

    if (!response->isSucceed()) {
        allSucceeded = false;
        lastErrorCode = int32_t(statusCode);
        engine::log("response failed url:%s. code:%d. error buffer: %s", request->getUrl().c_str(), lastErrorCode,
                    response->getErrorBuffer().c_str());
        if (isList) {
            busy = false;
            setRefresh();
        } else {
            ++doneCount;
            checkAllSprite();
        }
        return;
    }

    if (isList) {
        busy = false;
        // The owner let the banner go while the list was on its way: release instead of starting
        // image downloads for a banner nobody shows.
        if (deletePending) {
            engine::log("my deleted");
            removeRetain();
            return;
        }
        getCsvData(response);
        return;
    }

    int item = whole(tag.c_str());
    std::shared_ptr<engine::Image> picture = std::move(pictureInFlight);
    if (decodedPixels >= kMaxListPixels && !response->getBody().empty()) {
        engine::log(
            "house-ad list %s: its pictures already hold %zu pixels, the most one list may; "
            "\"%s\" is refused and its item stays empty",
            listUrl.c_str(), kMaxListPixels, request->getUrl().c_str());
    }
    if (item >= 0 && item < kMaxItems && picture && !picture->isEmpty()) {
        decodedPixels += size_t(picture->getWidth()) * size_t(picture->getHeight());
        engine::Texture* texture =
            engine::TextureCache::getInstance().addImage(*picture, kTextureKeyPrefix + itemImageNames[item]);
        engine::Sprite* sprite = texture ? engine::Sprite::createWithTexture(texture) : nullptr;
        if (sprite) engine::assignRetained(itemSprites[item], sprite);
    }
    ++doneCount;
    checkAllSprite();
}

void CMyKoukoku::getCsvData(engine::HttpResponse* response)
{
    std::vector<char>* body = response->getResponseData();
    // Text after the last line feed is not a line: a list cut off in transfer must not show half
    // a record (a click address or a picture name cut short).
    char* cursor = body->data();
    char* end = cursor + body->size();

    char* line = getOneLine(&cursor, end);
    if (!line) return;
    float width = decimal(getField(0, line));
    float height = decimal(getField(1, line));
    bannerSize = engine::Size(width, height);
    setContentSize(bannerSize);
    imageBaseUrl = getField(2, line);

    int items = 0;
    while ((line = getOneLine(&cursor, end)) != nullptr) {
        const std::string kind = getField(0, line);
        if (kind == "button" || kind == "sprite") {
            if (items >= kMaxItems) {
                engine::log("house-ad list %s: more than %d image items, \"%s\" line ignored", listUrl.c_str(),
                            kMaxItems, kind.c_str());
                continue;
            }
            const std::string name = getField(1, line);
            if (!isBareFileName(name)) {
                engine::log("house-ad list %s: image name \"%s\" is not a bare file name, item skipped",
                            listUrl.c_str(), name.c_str());
                continue;
            }
            char tag[16];
            std::snprintf(tag, sizeof tag, "%d", items);
            setQueue((imageBaseUrl + name).c_str(), tag);
            itemImageNames[items] = name;
            itemPositions[items] = engine::Vec2(decimal(getField(2, line)), decimal(getField(3, line)));
            if (kind == "sprite") {
                itemClickUrls[items].clear();
                itemKinds[items] = 1;
            } else {
                itemClickUrls[items] = getField(4, line);
                itemKinds[items] = 0;
            }
            ++items;
        } else if (kind == "label") {
            if (labelCount >= kMaxLabels) {
                engine::log("house-ad list %s: more than %d labels, line ignored", listUrl.c_str(), kMaxLabels);
                continue;
            }
            const std::string fontName = getField(1, line);
            if (!isBareFileName(fontName)) {
                engine::log("house-ad list %s: font name \"%s\" is not a bare file name, label skipped",
                            listUrl.c_str(), fontName.c_str());
                continue;
            }
            int fontSize = whole(getField(2, line));
            if (fontSize > kMaxLabelFontSize) {
                engine::log(
                    "house-ad list %s: font size %d is more than a banner shows; the label is drawn "
                    "at %d",
                    listUrl.c_str(), fontSize, kMaxLabelFontSize);
                fontSize = kMaxLabelFontSize;
            }
            float x = decimal(getField(3, line));
            float y = decimal(getField(4, line));
            engine::Color3B color;
            color.r = uint8_t(whole(getField(5, line)));  // modulo 256
            color.g = uint8_t(whole(getField(6, line)));
            color.b = uint8_t(whole(getField(7, line)));
            const std::string text = getField(8, line);
            engine::Label* label = engine::Label::create(text, fontName, float(fontSize), engine::Size(),
                                                         engine::TextHAlignment::Center, engine::TextVAlignment::Top);
            labels[labelCount] = label;
            label->setPosition(x, y);
            label->setColor(color);
            label->setOpacity(0);
            addChild(label, 1);
            ++labelCount;
        }
    }
    itemCount = items;
}

char* CMyKoukoku::getOneLine(char** cursor, char* end)
{
    char* start = *cursor;
    for (char* at = start; at < end; ++at) {
        if (*at == '\n') {
            *at = '\0';
            *cursor = at + 1;
            return start;
        }
    }
    *cursor = end;
    return nullptr;
}

char* CMyKoukoku::getField(int n, const char* line)
{
    // A longer line is cut to what the buffer holds.
    size_t length = strnlen(line, kFieldBufferSize - 1);
    std::memcpy(fieldBuffer, line, length);
    fieldBuffer[length] = '\0';

    char* fieldStart = fieldBuffer;
    int field = 0;
    for (char* at = fieldBuffer; *at != '\0'; ++at) {
        if (*at != ',') continue;
        *at = '\0';
        if (field == n) return fieldStart;
        ++field;
        fieldStart = at + 1;
    }
    return fieldStart;
}

void CMyKoukoku::checkAllSprite()
{
    if (doneCount == itemCount) {
        busy = false;
        createView();
        setRefresh();
    } else if (deletePending) {
        busy = false;
        removeRetain();
    } else {
        setNextRunQueue();
    }
}

void CMyKoukoku::createView()
{
    if (deletePending) return;
    bool anyShown = false;
    for (int i = 0; i < itemCount; ++i) {
        engine::Sprite* picture = itemSprites[i];
        if (!picture) continue;
        engine::Texture* texture = picture->getTexture();
        const engine::Size size = picture->getContentSize();
        if (itemKinds[i] == 0) {
            engine::Scale9Sprite* background =
                engine::Scale9Sprite::createWithTexture(texture, engine::Rect(0, 0, size.width, size.height),
                                                        engine::Rect());
            if (!background) continue;
            engine::ControlButton* button = engine::ControlButton::create(background);
            // The picture keeps its own size: no title to fit it around.
            button->setPreferredSize(size);
            button->setAdjustBackgroundImage(false);
            button->setTag(i);
            button->setPosition(itemPositions[i]);
            button->addTargetWithActionForControlEvents(
                this,
                [this](engine::Ref* sender, engine::Control::EventType event) {
                    touchUpInsideAction(sender, int(event));
                },
                engine::Control::bit(engine::Control::EventType::TouchUpInside));
            addChild(button);
        } else {
            engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
            if (!sprite) continue;
            sprite->setPosition(itemPositions[i]);
            addChild(sprite);
        }
        anyShown = true;
    }
    if (!anyShown) return;
    for (int j = 0; j < labelCount; ++j) {
        if (labels[j]) labels[j]->setOpacity(255);
    }
}

void CMyKoukoku::setRefresh()
{
    if (deletePending) {
        engine::log("my deleted");
        removeRetain();
    } else if (autoRefresh && !allSucceeded) {
        engine::log("error. refresh set");
        schedule([this](float dt) { refresh(dt); }, refreshSeconds, kRefreshKey);
    }
}

void CMyKoukoku::refresh(float)
{
    engine::log("refresh start");
    unschedule(kRefreshKey);
    allSucceeded = true;
    lastErrorCode = 0;
    std::string address = listUrl;
    removeRetain();
    urlQueue.clear();
    tagQueue.clear();
    itemCount = 0;
    doneCount = 0;
    labelCount = 0;
    decodedPixels = 0;
    for (auto*& label : labels) label = nullptr;
    removeAllChildrenWithCleanup(true);
    setUrl(address.c_str());
    runFirstHttpConnection();
}

void CMyKoukoku::touchUpInsideAction(engine::Ref* sender, int)
{
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    int item = button->getTag();
    if (item < 0 || item >= itemCount || itemClickUrls[item].empty()) return;
    goOpenUrl(itemClickUrls[item].c_str());
}

void CMyKoukoku::removeRetain()
{
    if (busy) {
        engine::log("my delete set");
        deletePending = true;
        return;
    }
    releaseItems();
    imageBaseUrl.clear();
    listUrl.clear();
    urlQueue.clear();
    tagQueue.clear();
    unschedule(kRefreshKey);
}

void CMyKoukoku::releaseItems()
{
    for (int i = 0; i < kMaxItems; ++i) {
        if (itemSprites[i]) {
            itemSprites[i]->release();
            itemSprites[i] = nullptr;
        }
        // The cache lets go of the picture too (a node still showing it keeps it alive): every
        // banner would otherwise add the pictures of its list to the cache for good, and a server
        // may name new ones in every list.
        if (!itemImageNames[i].empty())
            engine::TextureCache::getInstance().removeTextureForKey(kTextureKeyPrefix + itemImageNames[i]);
        itemImageNames[i].clear();
        itemClickUrls[i].clear();
    }
}

bool CMyKoukoku::isBareFileName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos
        && name.find("..") == std::string::npos;
}

engine::Sprite* CMyKoukoku::getItemSprite(int item) const
{
    return item >= 0 && item < kMaxItems ? itemSprites[item] : nullptr;
}

const std::string& CMyKoukoku::getItemImageName(int item) const
{
    return item >= 0 && item < kMaxItems ? itemImageNames[item] : kEmpty;
}

const std::string& CMyKoukoku::getItemClickUrl(int item) const
{
    return item >= 0 && item < kMaxItems ? itemClickUrls[item] : kEmpty;
}

engine::Vec2 CMyKoukoku::getItemPosition(int item) const
{
    return item >= 0 && item < kMaxItems ? itemPositions[item] : engine::Vec2();
}

int CMyKoukoku::getItemKind(int item) const { return item >= 0 && item < kMaxItems ? itemKinds[item] : 0; }

engine::Label* CMyKoukoku::getLabel(int label) const
{
    return label >= 0 && label < kMaxLabels ? labels[label] : nullptr;
}
