// The house-advert banner: downloads a comma-separated list of the maker's own adverts, then the
// images it names one after the other, and shows them as tappable buttons (opening their web page
// through the host) and plain pictures, with text labels, in a layer of the size the list gives.
//
// Everything runs on the engine thread; the HTTP client delivers each response there. At most one
// request of a banner is in flight at a time; a request in flight keeps the banner alive.
//
// The list comes from outside, so it is held to fixed limits: at most kMaxItems image items and
// kMaxLabels labels (further ones are ignored), lines are cut to kFieldBufferSize - 1 bytes, font
// sizes are clamped to kMaxLabelFontSize, and image and font names must be bare file names. A
// picture may hold at most kMaxImagePixels pixels and one list's pictures kMaxListPixels together;
// pictures past either cap are refused with a log line and their items stay empty. Pictures are
// decoded on the HTTP worker, never in a frame. Downloaded textures are cached under
// kTextureKeyPrefix + name, apart from the game's own pictures, while the banner holds them.
//
// The owner calls removeRetain before letting the banner go; while a request is in flight the
// release is deferred until it has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"

namespace engine {
class HttpClient;
class HttpResponse;
class Image;
class Label;
class Sprite;
}  // namespace engine

class CMyKoukoku : public engine::Layer {
public:
    static constexpr int kMaxItems = 20;
    static constexpr int kMaxLabels = 20;
    static constexpr size_t kFieldBufferSize = 512;
    static constexpr const char* kListTag = "GET CSV";
    static constexpr const char* kTextureKeyPrefix = "house-ad:";
    // The banner is a strip 100 points high at the top of the 640 x 960 design; a glyph larger
    // than the strip cannot be shown in it.
    static constexpr int kMaxLabelFontSize = 100;
    // 1024 x 1024 pixels (4 MB decoded): a full-width banner picture at three times the design
    // size fits; one list's pictures together hold at most four such (16 MB decoded).
    static constexpr size_t kMaxImagePixels = size_t(1) << 20;
    static constexpr size_t kMaxListPixels = size_t(4) << 20;
    // The house-advert list: on the advert server of this build, or on the server named by
    // setHouseAdServer.
    static const char* getHouseAdListUrl();
    // A scheme and host as HOUSE_AD_SERVER takes them: http or https, a host of letters, digits,
    // dots and dashes, an optional port, no path ("https://ads.example.com:8443").
    static bool isServerAddress(const std::string& server);
    // Points the list at another server for the rest of the process (the desktop host's
    // --house-ad-server); false, and nothing changes, for an address isServerAddress refuses.
    static bool setHouseAdServer(const std::string& server);

    static CMyKoukoku* createWithAuto();
    static CMyKoukoku* createWithUrl(const char* address, float seconds);
    static CMyKoukoku* createWithUrl(const std::string& address, float seconds);
    ~CMyKoukoku() override;

    void setUrl(const char* address);
    void setRefreshTime(float seconds);
    void runFirstHttpConnection();
    void setQueue(const char* address, const char* tag);
    void runHttpConnection(const char* address, const char* tag);
    void setNextRunQueue();
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void getCsvData(engine::HttpResponse* response);
    // The line starting at *cursor, its line feed replaced by a string end, and *cursor moved past
    // it; null when no line feed is left before `end`.
    char* getOneLine(char** cursor, char* end);
    // Field n of the line (the last field when it has fewer), in fieldBuffer until the next call.
    char* getField(int n, const char* line);
    void checkAllSprite();
    void createView();
    void setRefresh();
    void refresh(float dt);
    void touchUpInsideAction(engine::Ref* sender, int controlEvent);
    void removeRetain();
    bool isSucceed() const { return allSucceeded; }
    int32_t getErrorCode() const { return lastErrorCode; }

    // State, for the owner and for tests.
    const std::string& getUrl() const { return listUrl; }
    const engine::Size& getBannerSize() const { return bannerSize; }
    bool isBusy() const { return busy; }
    bool isDeletePending() const { return deletePending; }
    bool isAutoRefresh() const { return autoRefresh; }
    float getRefreshTime() const { return refreshSeconds; }
    int getItemCount() const { return itemCount; }
    int getDoneCount() const { return doneCount; }
    int getLabelCount() const { return labelCount; }
    // Pixels of the pictures of the current list decoded so far.
    size_t getDecodedPixels() const { return decodedPixels; }
    size_t getQueueLength() const { return urlQueue.size(); }
    // Null outside 0 .. kMaxItems - 1 or while the item has no picture.
    engine::Sprite* getItemSprite(int item) const;
    const std::string& getItemImageName(int item) const;
    const std::string& getItemClickUrl(int item) const;
    engine::Vec2 getItemPosition(int item) const;
    int getItemKind(int item) const;
    engine::Label* getLabel(int label) const;

protected:
    CMyKoukoku();
    bool init();

private:
    // A name from the list that may be used as a file name: not empty, no path separator, no "..".
    static bool isBareFileName(const std::string& name);
    void releaseItems();

    std::string listUrl;
    std::string imageBaseUrl;
    engine::Size bannerSize;
    std::vector<std::string> urlQueue;
    std::vector<std::string> tagQueue;            // the request tag of each waiting address, same index
    engine::Sprite* itemSprites[kMaxItems] = {};  // each retained; null until decoded
    engine::Vec2 itemPositions[kMaxItems];
    std::string itemImageNames[kMaxItems];
    std::string itemClickUrls[kMaxItems];    // empty for a picture
    int32_t itemKinds[kMaxItems] = {};       // 0 button, 1 picture
    engine::Label* labels[kMaxLabels] = {};  // children of the banner, borrowed
    int32_t labelCount = 0;
    int32_t itemCount = 0;
    int32_t doneCount = 0;  // image downloads finished, successful or not
    bool autoRefresh = true;
    bool busy = false;           // a request is in flight
    bool deletePending = false;  // removeRetain came while a request was in flight
    float refreshSeconds = 10.0f;
    char fieldBuffer[kFieldBufferSize] = {};
    bool allSucceeded = true;
    int32_t lastErrorCode = 0;
    size_t decodedPixels = 0;  // of the current list's pictures, at most kMaxListPixels
    // The picture of the image request in flight, decoded by the HTTP worker before the response
    // arrives; empty when it was refused or did not decode.
    std::shared_ptr<engine::Image> pictureInFlight;
};
