// A menu item drawn as one of three images: normal, selected (while held) and disabled. Each is a
// child node (usually a Sprite) placed at the item's lower left corner; the item shows exactly one
// of them. Without a selected or disabled image the normal one stands in. The item's size is the
// normal image's.
//
// Opacity and colour cascade to the images.
#pragma once

#include <string>

#include "engine/scene/MenuItem.h"

namespace engine {

class SpriteFrame;

class MenuItemImage : public MenuItem {
public:
    // Autoreleased. Image files load through the texture cache; an empty name means no image of
    // that kind. Null when a named file cannot be loaded.
    static MenuItemImage* create();
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const Callback& callback = Callback());
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const Callback& callback = Callback());

    std::string getDescription() const override;

    // The item keeps the node as a child; null removes that image.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normalImage_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabledImage_; }
    // A sprite of the frame as the image; null removes it.
    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);
    // The image shown now.
    Node* getShownImage() const;

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemImage();

private:
    void replaceImage(Node*& slot, Node* image);
    void updateShownImage();

    Node* normalImage_ = nullptr;  // children: owned through the scene graph
    Node* selectedImage_ = nullptr;
    Node* disabledImage_ = nullptr;
};

}  // namespace engine
