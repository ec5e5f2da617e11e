/*
 * Checks an EditBox through its touches, its text calls and the reports it makes to its delegate.
 * The fixture places one box in the scene and gives it a recorder, which writes each report into a
 * single log so that both order and text can be compared. A tap or openKeyboard starts editing,
 * setText then stands in for typing, and closeKeyboard ends it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/2d/Label.h"
#include "engine/platform/GLView.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Scale9Sprite.h"
#include "widgets_support.h"

using engine::Size;
using engine::Vec2;
using engine::ui::EditBox;
using engine::ui::EditBoxDelegate;
using engine::ui::Scale9Sprite;

namespace {

class Recorder : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { log.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox* box) override { log.push_back("end:" + box->getText()); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { log.push_back("changed:" + text); }
    // The entry is logged before the box is removed, because removal may release it; nothing
    // touches the box afterwards.
    void editBoxReturn(EditBox* box) override {
        log.push_back("return:" + box->getText());
        if (removeOnReturn) box->removeFromParent();
    }
    std::vector<std::string> log;
    bool removeOnReturn = false;
};

class EditBoxTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        box = EditBox::create(Size(200, 50), picture("field.png", 30, 30));
        // A fatal failure in SetUp keeps the test body from running, so no test meets a null box.
        ASSERT_NE(box, nullptr);
        box->setPosition(Vec2(320, 500));  // covers (220..420, 475..525)
        box->setDelegate(&recorder);
        scene->addChild(box);
    }

    bool keyboardOpen() const {
        return engine::Director::getInstance()->getOpenGLView()->isIMEKeyboardOpen();
    }

    EditBox* box = nullptr;
    Recorder recorder;
};

// The first tap, at x 100, misses the box, which starts at x 220; the second hits it. The log ends
// up with four entries, since the early setText, the repeated "123" and the second close add none.
// Ending sends "end" and then "return", both with the final text.
TEST_F(EditBoxTest, ATapStartsEditingAndTheHostTypesThroughSetText) {
    box->setText("12");  // not editing: no report
    touch.tap(Vec2(100, 500));
    EXPECT_FALSE(box->isEditing());
    touch.tap(Vec2(300, 510));
    EXPECT_TRUE(box->isEditing());
    EXPECT_TRUE(keyboardOpen());
    box->setText("123");
    box->setText("123");  // unchanged: no report
    box->closeKeyboard();
    box->closeKeyboard();  // already closed
    EXPECT_FALSE(box->isEditing());
    EXPECT_FALSE(keyboardOpen());
    EXPECT_EQ(recorder.log, std::vector<std::string>({"begin", "changed:123", "end:123", "return:123"}));
    EXPECT_EQ(box->getText(), "123");
}

TEST_F(EditBoxTest, DisabledBoxesDoNotEdit) {
    box->setEnabled(false);
    touch.tap(Vec2(300, 510));
    // Opening the keyboard from code is refused as well as the tap, so the enabled flag covers
    // both ways in.
    box->openKeyboard();
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(EditBoxTest, MaxLengthCountsCharacters) {
    struct Case {
        int maxLength;
        std::string text, kept;
    };
    // The limit counts code points, not bytes: in the second row three characters are kept, which
    // take four bytes, and no sequence is cut in the middle. A limit of 0 means none.
    const Case cases[] = {
        {3, "hello", "hel"},
        {3, "h\xC3\xA9llo", "h\xC3\xA9l"},                                        // é is one character
        {2, "\xE5\x85\xB3\xE5\x8D\xA1\xE6\xB5\x8B", "\xE5\x85\xB3\xE5\x8D\xA1"},  // three CJK characters
        {0, "no limit at all", "no limit at all"},
        {-1, "", ""},
    };
    for (const Case& c : cases) {
        box->setMaxLength(c.maxLength);
        box->setText(c.text);
        EXPECT_EQ(box->getText(), c.kept) << c.maxLength << " " << c.text;
    }
    // Lowering the limit cuts the current text.
    box->setMaxLength(0);
    box->setText("abcdef");
    box->setMaxLength(4);
    EXPECT_EQ(box->getText(), "abcd");
}

TEST_F(EditBoxTest, PlaceholderAndPasswordDisplay) {
    box->setPlaceHolder("level");
    box->setFontColor(engine::Color3B::BLACK);
    box->setFontSize(28);
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_FALSE(box->getTextLabel()->isVisible());
    EXPECT_EQ(box->getPlaceholderLabel()->getString(), "level");

    box->setText("ab\xC3\xA9");
    EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(box->getTextLabel()->getString(), "ab\xC3\xA9");
    // The font colour has no alpha of its own; the label gets it as fully opaque.
    EXPECT_EQ(box->getTextLabel()->getTextColor(), engine::Color4B(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(box->getTextLabel()->getSystemFontSize(), 28.f);

    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    // The text is four bytes but three characters, and one star is shown for each character. Only
    // the label is masked, while getText still gives the real text.
    EXPECT_EQ(box->getTextLabel()->getString(), "***");
    EXPECT_EQ(box->getText(), "ab\xC3\xA9");
    // The background follows the box's size.
    EXPECT_EQ(box->getBackgroundSprite()->getContentSize(), Size(200, 50));
}

TEST_F(EditBoxTest, TheDelegateMayRemoveTheBoxOnReturn) {
    recorder.removeOnReturn = true;
    box->openKeyboard();
    box->closeKeyboard();
    // The parent is checked before any frame runs, because the box may be released after that.
    // From then on only the recorder, which belongs to the fixture, is used.
    EXPECT_EQ(box->getParent(), nullptr);
    frames(2);
    EXPECT_EQ(recorder.log.back(), "return:");
}

TEST_F(EditBoxTest, AMissingBackgroundGivesNoBox) {
    EXPECT_EQ(EditBox::create(Size(100, 40), "missing.png"), nullptr);
    // The cast picks the overload that takes a sprite, so the null case is tested there as well as
    // the missing file.
    EXPECT_EQ(EditBox::create(Size(100, 40), static_cast<Scale9Sprite*>(nullptr)), nullptr);
}

}  // namespace
