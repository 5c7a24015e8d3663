#include "engine/render/TextureCache.h"

#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace engine {

TextureCache& TextureCache::getInstance()
{
    static TextureCache instance;
    return instance;
}

TextureCache::~TextureCache() { removeAll(); }

Texture* TextureCache::addImage(const std::string& fileName)
{
    if (Texture* cached = getTextureForKey(fileName)) return cached;
    Image image;
    if (!image.initWithImageFile(fileName)) return nullptr;
    return insert(fileName, Texture::createWithImage(image));
}

Texture* TextureCache::addImage(const Image& image, const std::string& key)
{
    if (Texture* cached = getTextureForKey(key)) return cached;
    return insert(key, Texture::createWithImage(image));
}

std::vector<std::string> TextureCache::keys() const
{
    std::vector<std::string> out;
    out.reserve(textures_.size());
    for (const auto& entry : textures_) out.push_back(entry.first);
    return out;
}

Texture* TextureCache::insert(const std::string& key, Texture* texture)
{
    if (texture == nullptr) return nullptr;
    texture->retain();
    textures_[key] = texture;
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& key) const
{
    auto found = textures_.find(key);
    return found == textures_.end() ? nullptr : found->second;
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto found = textures_.find(key);
    if (found == textures_.end()) return;
    Texture* texture = found->second;
    textures_.erase(found);
    texture->release();
}

void TextureCache::removeTexture(Texture* texture)
{
    for (auto entry = textures_.begin(); entry != textures_.end();) {
        if (entry->second == texture) {
            entry->second->release();
            entry = textures_.erase(entry);
        } else {
            ++entry;
        }
    }
}

void TextureCache::removeAll()
{
    auto textures = std::move(textures_);
    textures_.clear();
    for (auto& entry : textures) entry.second->release();
}

}  // namespace engine
