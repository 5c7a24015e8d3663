// The textures of the running game by key: an image file name, or any key a caller chooses for a
// picture it decoded itself (a downloaded advert). The cache holds one reference to each texture;
// a texture removed from the cache lives on while a node still retains it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Image;
class Texture;

class TextureCache {
public:
    static TextureCache& getInstance();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture cached under the file name, loading it through FileUtils on first use; null
    // (with a log line from the decoder) when the file is missing or cannot be decoded. A failed
    // load is not remembered, so a file that appears later is picked up.
    Texture* addImage(const std::string& fileName);
    // The texture cached under the key; when the key is new, a texture made from the image.
    // Null for an empty image. An existing entry is kept, not replaced.
    Texture* addImage(const Image& image, const std::string& key);
    Texture* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    // Removes whichever entries hold this texture.
    void removeTexture(Texture* texture);
    void removeAll();
    size_t size() const { return textures_.size(); }
    // Every key, in no particular order.
    std::vector<std::string> keys() const;

private:
    TextureCache() = default;
    ~TextureCache();
    Texture* insert(const std::string& key, Texture* texture);

    std::unordered_map<std::string, Texture*> textures_;  // each value retained once by the cache
};

}  // namespace engine
