#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "text/StringFunctions.h"

namespace {

TEST(ChangeFontLabel, SetsTheFontOfEveryLabelBelowTheNodeButNotOfTheNodeItself)
{
    engine::Label* root = engine::Label::create("root", "Helvetica", 20);
    root->retain();
    engine::Label* direct = engine::Label::create("direct", "Helvetica", 20);
    engine::Node* group = engine::Node::create();
    engine::Node* inner = engine::Node::create();
    engine::Label* deep = engine::Label::create("deep", "Helvetica", 20);
    engine::Label* parentLabel = engine::Label::create("parent", "Helvetica", 20);
    engine::Label* childOfLabel = engine::Label::create("child", "Helvetica", 20);
    engine::Node* plain = engine::Node::create();

    root->addChild(direct);
    root->addChild(group);
    group->addChild(inner);
    inner->addChild(deep);
    root->addChild(parentLabel);
    parentLabel->addChild(childOfLabel);
    root->addChild(plain);

    changeFontLabel(root);

    EXPECT_EQ(root->getSystemFontName(), "Helvetica");
    for (engine::Label* label : {direct, deep, parentLabel, childOfLabel}) {
        EXPECT_EQ(label->getSystemFontName(), "kiloji.ttf") << label->getString();
    }
    EXPECT_EQ(plain->getChildrenCount(), 0u);
    EXPECT_EQ(root->getChildrenCount(), 4u);

    changeFontLabel(nullptr);
    root->release();
    engine::AutoreleasePool::getInstance().drain();
}

}  // namespace
