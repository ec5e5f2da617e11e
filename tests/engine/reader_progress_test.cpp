/*
 * Reads scene files whose root is a progress timer and checks that each property in the file
 * arrives on the node. The same file is rewritten for each case with another bar type and
 * direction, then read through the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawables_support.h"
#include "engine/2d/ProgressTimer.h"
#include "reader_test_support.h"

using namespace engine;
using reader_test::ReaderTest;

TEST_F(ReaderTest, ProgressTimersTakeTheirFrameTypeAndProgressFromTheFile) {
    // The odd 6 x 4 size lets the content size check prove that the timer took this picture.
    drawables_test::writePng(sandbox->assets.path() + "bar.png", 6, 4);
    struct Case {
        int barType;
        bool reverse;
        ProgressTimer::Type expected;
    };
    // Type 1 selects the bar; 0 and the otherwise unassigned 2 both give the radial form.
    // Direction varies along with it, so both values of the flag are read.
    const std::vector<Case> cases = {
        {1, false, ProgressTimer::Type::BAR},
        {0, true, ProgressTimer::Type::RADIAL},
        {2, false, ProgressTimer::Type::RADIAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("barType " + std::to_string(c.barType));
        writeScene("progress.ccbi", R"({"root": {"class": "ProgressTimer", "properties": [
            {"name": "tag", "value": 7},
            {"name": "displayFrame", "value": "bar.png"},
            {"name": "barType", "type": "integer", "value": )" +
                                        std::to_string(c.barType) + R"(},
            {"name": "midpoint", "type": "point", "value": [0, 0.5]},
            {"name": "barChangeRate", "type": "point", "value": [1, 0]},
            {"name": "percentage", "type": "float", "value": 40},
            {"name": "reverseDirection", "type": "check", "value": )" +
                                        (c.reverse ? "true" : "false") + "}]}}");
        auto* timer = dynamic_cast<ProgressTimer*>(read("progress.ccbi"));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->getTag(), 7);
        ASSERT_NE(timer->getSprite(), nullptr);
        EXPECT_EQ(timer->getContentSize(), Size(6, 4));
        EXPECT_EQ(timer->getType(), c.expected);
        EXPECT_EQ(timer->getMidpoint(), Vec2(0, 0.5f));
        EXPECT_EQ(timer->getBarChangeRate(), Vec2(1, 0));
        // The percentage comes before the direction in the file, and must survive it.
        EXPECT_FLOAT_EQ(timer->getPercentage(), 40.f);
        EXPECT_EQ(timer->isReverseDirection(), c.reverse);
    }
}
