/*
 * Checks how an image view loads its picture, either from a file or from a frame registered under
 * a name in the shared sprite frame cache, and how content size, name and type follow the last
 * load that succeeded.
 */
#include <gtest/gtest.h>

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/ui/ImageView.h"
#include "widgets_support.h"

using engine::Rect;
using engine::Size;
using engine::SpriteFrame;
using engine::ui::ImageView;
using engine::ui::TextureResType;

namespace {

class ImageViewTest : public widgets_test::WidgetsTest {};

TEST_F(ImageViewTest, LoadsFilesAndFrames) {
    ImageView* view = ImageView::create(picture("photo.png", 64, 32));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getContentSize(), Size(64, 32));
    EXPECT_EQ(view->getTextureFile(), "photo.png");

    // The frame covers 20 x 30 points of a 50 x 50 sheet, so the view must take its size from the
    // frame and not from the sheet.
    SpriteFrame* frame = SpriteFrame::create(picture("sheet.png", 50, 50), Rect(10, 10, 20, 30));
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, "icon_frame");
    EXPECT_TRUE(view->loadTexture("icon_frame", TextureResType::PLIST));
    EXPECT_EQ(view->getContentSize(), Size(20, 30));
    EXPECT_EQ(view->getSpriteFrame(), frame);
    EXPECT_EQ(view->getTextureType(), TextureResType::PLIST);

    // Names that lead nowhere leave the view as it is.
    EXPECT_FALSE(view->loadTexture("missing.png"));
    EXPECT_FALSE(view->loadTexture("missing_frame", TextureResType::PLIST));
    EXPECT_FALSE(view->loadTexture(""));
    EXPECT_EQ(view->getContentSize(), Size(20, 30));
    EXPECT_EQ(view->getTextureFile(), "icon_frame");

    EXPECT_TRUE(view->loadTexture("photo.png"));
    EXPECT_EQ(view->getContentSize(), Size(64, 32));
    // A failed load during creation gives null, while creation without a name succeeds.
    EXPECT_EQ(ImageView::create("missing.png"), nullptr);
    ASSERT_NE(ImageView::create(), nullptr);
}

}  // namespace
