#include "engine/layout/LayoutNodeRecord.h"

#include <algorithm>
#include <iterator>

namespace engine {
namespace {

const LayoutProperty* findIn(const std::vector<LayoutProperty>& properties, const std::string& name)
{
    for (const LayoutProperty& property : properties) {
        if (property.name == name) return &property;
    }
    return nullptr;
}

const char* const kStandardClasses[] = {"CCNode",          "CCLayer",
                                        "CCLayerColor",    "CCLayerGradient",
                                        "CCSprite",        "CCScale9Sprite",
                                        "CCLabelTTF",      "CCLabelBMFont",
                                        "CCControl",       "CCControlButton",
                                        "CCScrollView",    "CCMenu",
                                        "CCMenuItemImage", "CCParticleSystemQuad",
                                        "CCBFile"};

}  // namespace

const LayoutProperty* LayoutNodeRecord::findProperty(const std::string& name) const
{
    const LayoutProperty* property = findIn(properties, name);
    return property ? property : findIn(customProperties, name);
}

const LayoutProperty* LayoutNodeRecord::findCustomProperty(const std::string& name) const
{
    return findIn(customProperties, name);
}

bool LayoutNodeRecord::isStandardClass(const std::string& name)
{
    return std::find(std::begin(kStandardClasses), std::end(kStandardClasses), name) != std::end(kStandardClasses);
}

bool operator==(const LayoutNodeRecord& a, const LayoutNodeRecord& b)
{
    return a.className == b.className && a.jsController == b.jsController && a.memberTarget == b.memberTarget
        && a.memberName == b.memberName && a.animations == b.animations && a.properties == b.properties
        && a.customProperties == b.customProperties && a.children == b.children;
}

}  // namespace engine
