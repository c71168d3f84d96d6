/*
 * Checks the layout numbers that the geometry functions return for the basic and expert views at
 * fixed editor sizes, against values worked out by hand. It also checks that the separator rows
 * sit in the gaps of the knob grid at every height from 680 to 950.
 */
#include "editor/PaintGeometry.h"

#include <gtest/gtest.h>

namespace geo = tklumaris::geometry;

TEST (PaintGeometry, BasicViewAtTheEditorSizes)
{
    const struct
    {
        int width, height;
        float centreX, centreY, radius;
        int separatorRow0, separatorRow1;
        int separatorLeft1, separatorRight1;
    } cases[] {
        { 1120, 680, 829.0f, 378.0f, 150.22f, 373, 591, 313, 492 },
        { 1500, 950, 1114.0f, 513.0f, 205.32f, 508, 861, 408, 682 },
        { 1121, 681, 829.5f, 378.5f, 150.51f, 373, 591, 313, 492 },  // odd sizes centre the lens on half pixels
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << " x " << c.height);
        const auto v = geo::basicView (c.width, c.height);
        EXPECT_FLOAT_EQ (v.centreX, c.centreX);
        EXPECT_FLOAT_EQ (v.centreY, c.centreY);
        EXPECT_NEAR (v.radius, c.radius, 0.005f);
        EXPECT_EQ (v.separatorY (0), c.separatorRow0);
        EXPECT_EQ (v.separatorY (3), c.separatorRow1);
        EXPECT_EQ (v.separatorLeft (0), 90);
        EXPECT_EQ (v.separatorLeft (1), c.separatorLeft1);
        EXPECT_EQ (v.separatorRight (1), c.separatorRight1);
    }
}

TEST (PaintGeometry, SeparatorsSitBetweenTheMacroKnobsAndTheirNamesAtEveryHeight)
{
    for (int height = 680; height <= 950; ++height)
    {
        const auto v = geo::basicView (1120, height);
        const auto rowH = (height - 200) / 2;  // the knob grid that resized() uses
        // At height 680, rowH is 240, so the first row's names end at 138 + 240 - 28 + 3 + 18 =
        // 371 and separatorY (0) must be 373. The second row's names start at 593, which puts
        // separatorY (2) at 591.
        const auto row0NameBottom = 138 + rowH - 28 + 3 + 18;
        const auto row1NameTop = 138 + rowH + rowH - 28 + 3;

        ASSERT_EQ (v.separatorY (0), row0NameBottom + 2) << "height " << height;
        ASSERT_EQ (v.separatorY (2), row1NameTop - 2) << "height " << height;
    }
}

TEST (PaintGeometry, ExpertViewColumnsAndScale)
{
    const auto small = geo::expertView (1120, 680);
    EXPECT_EQ (small.columnWidth, 269);
    EXPECT_EQ (small.knobWidth, 62);
    EXPECT_EQ (small.halfWidth, 113);
    // The frame's right edge is 36 pixels in from the editor's right side: 1120 - 36 = 1084, and
    // 1464 at width 1500.
    EXPECT_EQ (small.frameRight(), 1084);

    const struct { float hz; int x; } labels[] { { 20.0f, 36 }, { 100.0f, 264 }, { 1000.0f, 613 }, { 10000.0f, 962 }, { 20000.0f, 1052 } };

    for (const auto& l : labels)
        EXPECT_EQ (small.labelX (l.hz), l.x) << l.hz << " Hz";

    EXPECT_EQ (small.markerX (20.0f), 36);
    EXPECT_EQ (small.markerX (1000.0f), 629);
    // The top of the scale, 20 kHz, and point 255 both land exactly on the frame's right edge.
    EXPECT_EQ (small.markerX (20000.0f), small.frameRight());
    EXPECT_FLOAT_EQ (small.pointX (255), (float) small.frameRight());

    const auto large = geo::expertView (1500, 950);
    EXPECT_EQ (large.columnWidth, 364);
    EXPECT_EQ (large.knobWidth, 68);  // capped
    EXPECT_EQ (large.halfWidth, 161);
    EXPECT_EQ (large.frameRight(), 1464);
    EXPECT_EQ (large.markerX (20000.0f), large.frameRight());
}
