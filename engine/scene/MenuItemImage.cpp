#include "engine/scene/MenuItemImage.h"

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// False when a file was named and could not be loaded.
bool loadImage(const std::string& fileName, Sprite*& sprite)
{
    sprite = nullptr;
    if (fileName.empty()) return true;
    sprite = Sprite::create(fileName);
    return sprite != nullptr;
}

}  // namespace

MenuItemImage* MenuItemImage::create()
{
    auto* item = new MenuItemImage();
    item->autorelease();
    return item;
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const Callback& callback)
{
    return create(normalImage, selectedImage, std::string(), callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const Callback& callback)
{
    Sprite* normal;
    Sprite* selected;
    Sprite* disabled;
    if (!loadImage(normalImage, normal) || !loadImage(selectedImage, selected) || !loadImage(disabledImage, disabled)) {
        return nullptr;
    }
    MenuItemImage* item = create();
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    item->setCallback(callback);
    return item;
}

MenuItemImage::MenuItemImage()
{
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

std::string MenuItemImage::getDescription() const { return "<MenuItemImage | tag = " + std::to_string(getTag()) + ">"; }

void MenuItemImage::replaceImage(Node*& slot, Node* image)
{
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(0, 0);
        addChild(image);
    }
}

void MenuItemImage::setNormalImage(Node* image)
{
    replaceImage(normalImage_, image);
    setContentSize(image ? image->getContentSize() : Size());
    updateShownImage();
}

void MenuItemImage::setSelectedImage(Node* image)
{
    replaceImage(selectedImage_, image);
    updateShownImage();
}

void MenuItemImage::setDisabledImage(Node* image)
{
    replaceImage(disabledImage_, image);
    updateShownImage();
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(Sprite::createWithSpriteFrame(frame)); }

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame)
{
    setSelectedImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame)
{
    setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

Node* MenuItemImage::getShownImage() const
{
    if (!isEnabled() && disabledImage_) return disabledImage_;
    if (isEnabled() && isSelected() && selectedImage_) return selectedImage_;
    return normalImage_;
}

void MenuItemImage::updateShownImage()
{
    Node* shown = getShownImage();
    for (Node* image : {normalImage_, selectedImage_, disabledImage_}) {
        if (image) image->setVisible(image == shown);
    }
}

void MenuItemImage::selected()
{
    MenuItem::selected();
    updateShownImage();
}

void MenuItemImage::unselected()
{
    MenuItem::unselected();
    updateShownImage();
}

void MenuItemImage::setEnabled(bool enabled)
{
    MenuItem::setEnabled(enabled);
    updateShownImage();
}

}  // namespace engine
