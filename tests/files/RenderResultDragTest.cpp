// The finished render's window: only a press in the upper part of the drawn box, moved far enough,
// drags the rendered file out, once per press.
#include "files/audio/AudioExportResultComp.h"

#include <gtest/gtest.h>

namespace
{
    // Counts the requests for a drag instead of carrying one out, so the distance limit and the
    // once-per-press rule can be read from a number.
    struct WatchedResult : AudioExportResultComp
    {
        using AudioExportResultComp::AudioExportResultComp;
        int drags = 0;
        void startFileDrag (const juce::File&) override { ++drags; }
    };

    // Builds a left-button event pressed at one point and now at another, in the component's own
    // coordinates. JUCE measures the drag distance between these two points, so mouseDrag can be
    // fed without a mouseDown before it.
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pressed, juce::Point<float> now)
    {
        const auto time = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), now, juce::ModifierKeys::leftButtonModifier, 1.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, time, pressed, time, 1, false);
    }
}

TEST (RenderResultDrag, OnlyAPressInTheDropZoneMovedMoreThanFourPixelsDragsTheFileOncePerPress)
{
    const auto file = juce::File::createTempFile (".wav");
    ASSERT_TRUE (file.replaceWithText ("RIFF"));

    struct Case { const char* what; juce::Point<float> press; float moveBy; int drags; };
    // Moves are purely horizontal, so moveBy is the whole distance.
    const Case cases[] = {
        { "inside the zone, moved 10", { 190.0f, 70.0f }, 10.0f, 1 },
        { "inside the zone, moved 4", { 190.0f, 70.0f }, 4.0f, 0 },
        { "inside the zone, moved 4.6 (rounds to 5)", { 190.0f, 70.0f }, 4.6f, 1 },
        { "last row of the zone (y 107)", { 190.0f, 107.0f }, 10.0f, 1 },
        { "below the zone in the drawn box (y 108)", { 190.0f, 108.0f }, 10.0f, 0 },
        { "below the zone in the drawn box (y 120)", { 190.0f, 120.0f }, 10.0f, 0 },
        { "left of the zone (x 11)", { 11.0f, 70.0f }, 10.0f, 0 },
        { "right edge outside (x 368)", { 368.0f, 70.0f }, 10.0f, 0 },
        { "top edge inside (y 38)", { 190.0f, 38.0f }, 10.0f, 1 },
    };
    for (const auto& c : cases)
    {
        // A fresh component per case, so a press already dragged in one case cannot hold back the
        // next.
        WatchedResult result (file, "6.0s", "2.7 MB", "24-bit", "12 MIDI events   peak -1.0 dBFS");
        // The table's x values depend on this width: 368 is 380 - 12, so a wider component could
        // put that press inside the zone.
        ASSERT_EQ (result.getWidth(), 380);
        result.mouseDrag (mouseAt (result, c.press, c.press + juce::Point<float> (c.moveBy, 0.0f)));
        EXPECT_EQ (result.drags, c.drags) << c.what;
        if (c.drags == 0)
            continue;

        // Further moves of the same press start nothing; a new press may drag again.
        result.mouseDrag (mouseAt (result, c.press, c.press + juce::Point<float> (c.moveBy + 20.0f, 0.0f)));
        EXPECT_EQ (result.drags, 1) << c.what;
        // No mouseDown is sent in between, so the release itself has to make the component ready
        // for the second drag.
        result.mouseUp (mouseAt (result, c.press, c.press));
        result.mouseDrag (mouseAt (result, c.press, c.press + juce::Point<float> (30.0f, 0.0f)));
        EXPECT_EQ (result.drags, 2) << c.what;
    }
    file.deleteFile();
}
