// The TRIG page as a real panel paints it: which cells follow the pads, the cell that flashes after
// a live hit, the teaching banner's take number, and the take strip's read-out of how consistent
// each take is and whether another pad could be mistaken for it.
#include "voice/panel/PanelTestSupport.h"
#include "voice/panel/VoiceTriggerFeedback.h"

#include "support/PicturesForPeople.h"
#include "theme/ThemeManager.h"
#include "voice/VoiceEngine.h"

using namespace paneltest;

namespace
{
using Features = std::array<float, TriggerPad::kFeatures>;

/** A feature vector pointing along axis a, tilted toward axis b by `tilt` (cosine to axis a is
    1 / sqrt(1 + tilt^2)). */
Features along (int a, int b = 1, float tilt = 0.0f)
{
    // The rest of the vector stays zero and the second axis is added to, not assigned. With the
    // default b of 1, along (1) sets f[1] to 1 and then adds 0; an assignment there would wipe the
    // vector out and leave it no direction.
    Features f {};
    f[(size_t) a] = 1.0f;
    f[(size_t) b] += tilt;
    return f;
}

TriggerPad padWithTakes (const juce::String& name, std::initializer_list<Features> takes, int type = (int) TriggerPadType::automatic)
{
    TriggerPad pad;
    pad.name = name;
    pad.type = type;
    // Each take goes into the next free bank slot and takeCount ends as the number of takes.
    // Nothing here checks the bank's size, so the caller must not pass more takes than it holds.
    for (const auto& take : takes)
        pad.bank[(size_t) pad.takeCount++] = take;
    return pad;
}

// Compares channel by channel and leaves alpha out. With the default tolerance a red of 100
// matches 94 to 106, and one channel outside its band is enough to fail the match.
bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

class TriggerPageView : public PanelFixture
{
protected:
    /** The TRIG page with `pads`, the first selected, laid out and painted once. */
    VoiceSettingsComponent& showPads (std::vector<TriggerPad> pads)
    {
        auto& p = openTrigTab();
        // The list and the selection are set before resized(), because the cell bounds are worked
        // out from how many pads there are. Replacing the pads later without another resized()
        // would leave bounds that belong to the old list.
        p.pads = std::move (pads);
        p.selectedPad = 0;
        p.resized();
        paintPanel (p);
        return p;
    }

    /** A point inside cell k clear of its texts and outline: near its bottom right corner. */
    static juce::Point<int> quietSpotOf (const VoiceSettingsComponent& p, int k)
    {
        // At scale 1 a cell at (0, 0) of 100 by 40 gives (94, 31). The offsets are scaled with the
        // panel, so the point stays in the same part of the cell at another UI scale.
        return p.padCellBounds[(size_t) k].getBottomRight().translated (-p.scaled (6), -p.scaled (9));
    }
};
} // namespace

TEST (TakeStripQualityTest, consistencyAndConfusionFollowTheTakesFeatures)
{
    // Despite their names these hold tilts, not cosines or angles: solving c = 1 / sqrt (1 + t^2)
    // gives t = sqrt (1 / c^2 - 1). A cosine of 0.70 needs a tilt of about 1.02, and 0.60 needs
    // about 1.33.
    const float cos70 = std::sqrt (1.0f / 0.49f - 1.0f);   // tilt giving a cosine of 0.70
    const float cos60 = std::sqrt (1.0f / 0.36f - 1.0f);
    // Both expectation lists have one entry per take of the first pad, in bank order, and the
    // length of `consistency` is also the expected take count. The two must be kept equally long,
    // since the loop below indexes both.
    struct Case
    {
        const char* what;
        std::vector<TriggerPad> pads;
        std::vector<float> consistency;
        std::vector<bool> confusable;
    };
    // Consistency is relative to the pad's own takes. In the odd-take case the third take still
    // has a cosine of 0.70 to its siblings, yet is expected at 0 while the others stand at 1.
    // Identical takes leave no spread to scale by and must all come out at 1. A lone take has no
    // siblings to compare with, so only its likeness to the other pad decides, with the limit
    // somewhere between 0.60 and 0.70.
    const Case cases[] = {
        { "one take alone is in the accent, never flagged", { padWithTakes ("A", { along (0) }) }, { 1.0f }, { false } },
        { "one take with another pad's take at 0.70 is flagged",
          { padWithTakes ("A", { along (0) }), padWithTakes ("B", { along (0, 1, cos70) }) }, { 1.0f }, { true } },
        { "one take with another pad's take at 0.60 is not",
          { padWithTakes ("A", { along (0) }), padWithTakes ("B", { along (0, 1, cos60) }) }, { 1.0f }, { false } },
        { "equally consistent takes are all in the accent", { padWithTakes ("A", { along (0), along (0), along (0) }) },
          { 1.0f, 1.0f, 1.0f }, { false, false, false } },
        { "the odd take out is amber",
          { padWithTakes ("A", { along (0), along (0), along (0, 1, cos70) }) }, { 1.0f, 1.0f, 0.0f }, { false, false, false } },
        { "a take closer to another pad than to its siblings is flagged",
          { padWithTakes ("A", { along (0), along (0), along (2) }), padWithTakes ("B", { along (2) }) },
          { 1.0f, 1.0f, 0.0f }, { false, false, true } },
    };
    for (const auto& c : cases)
    {
        // Pad 0 is the one measured; a second pad in a case serves only as a possible rival.
        const auto q = measureTakeStrip (c.pads, 0);
        // This has to be an ASSERT: it leaves the test before the loop reads entries for takes
        // that were not measured.
        ASSERT_EQ (q.takes, (int) c.consistency.size()) << c.what;
        for (size_t i = 0; i < c.consistency.size(); ++i)
        {
            EXPECT_NEAR (q.consistency[i], c.consistency[i], 1e-4f) << c.what << " take " << i;
            EXPECT_EQ (q.confusable[i], c.confusable[i]) << c.what << " take " << i;
        }
    }
    // Index 0 is already past the end of an empty list, so this also covers a pad index without a
    // pad.
    EXPECT_EQ (measureTakeStrip ({}, 0).takes, 0) << "no pad, no takes";
}

TEST_F (TriggerPageView, theAddCellsFollowThePadsAndTheRejectCellOnlyWhileNoPadRejects)
{
    // The two fills differ by 10, 6 and 11 in red, green and blue. A tolerance of 2 therefore
    // cannot take one for the other.
    const juce::Colour addFill (0xff10141b), rejectFill (0xff1a0e10);
    const auto pads = [] (int count, bool withReject)
    {
        // Only the last pad of the list becomes the reject pad, so a list of 6 with a reject has
        // five automatic pads before it.
        std::vector<TriggerPad> list;
        for (int i = 0; i < count; ++i)
            list.push_back (padWithTakes ("P" + juce::String (i), {}, withReject && i == count - 1 ? (int) TriggerPadType::reject
                                                                                               : (int) TriggerPadType::automatic));
        return list;
    };

    struct Case
    {
        int pads;
        bool reject;
        int addCell, rejectCell;   // -1: not drawn
    };
    // Six pads put the add cell at 6 and the Reject cell at 7. A seventh pad pushes the add cell
    // to 7 and leaves no Reject cell, and eight pads leave neither. A reject pad among the six
    // removes only the Reject cell. The -1 entries match no k, because k starts at the pad count.
    for (const auto c : { Case { 6, false, 6, 7 }, Case { 7, false, 7, -1 }, Case { 8, false, -1, -1 }, Case { 6, true, 6, -1 } })
    {
        auto& p = showPads (pads (c.pads, c.reject));
        const auto image = paintPanel (p);
        for (int k = c.pads; k < TriggerPad::kMaxPads; ++k)
        {
            const auto spot = quietSpotOf (p, k);
            const auto colour = image.getPixelAt (spot.x, spot.y);
            if (k == c.addCell)
            {
                EXPECT_TRUE (near (colour, addFill, 2)) << c.pads << " pads: cell " << k << " is the add cell";
            }
            else if (k == c.rejectCell)
            {
                EXPECT_TRUE (near (colour, rejectFill, 2)) << c.pads << " pads: cell " << k << " is the Reject cell";
            }
            else
            {
                EXPECT_FALSE (near (colour, addFill, 2) || near (colour, rejectFill, 2)) << c.pads << " pads: cell " << k << " stays empty";
            }
        }
        // The next pass opens the page again with its own pad list. `p` belongs to this pass only
        // and must not be used after the window is closed.
        editor->closeVoiceSettingsWindow();
        pumpMessages (5);
    }
}

TEST_F (TriggerPageView, aLiveHitFlashesItsPadsCellForFiveTicks)
{
    auto& p = showPads ({ padWithTakes ("Kick", { along (0) }), padWithTakes ("Snare", { along (1) }) });
    // Cell 1 is not the selected one, so a change of colour at this spot comes from the flash and
    // not from the selection's look.
    const auto spot = quietSpotOf (p, 1);
    const auto resting = paintPanel (p).getPixelAt (spot.x, spot.y);

    // A hit the monitor mutes moves only the fire count; it flashes all the same.
    engine().lastFiredPad = 1;
    // The pad index is stored before the count goes up with release order. A reader that loads the
    // count with acquire and sees the new value is then sure to see index 1 as well; the other
    // order could flash the wrong cell.
    engine().padFireCount.fetch_add (1, std::memory_order_release);
    p.timerCallback();
    EXPECT_EQ (p.triggerFeedback->hitFlashPad, 1);
    const auto flashed = paintPanel (p).getPixelAt (spot.x, spot.y);
    EXPECT_GT (flashed.getBrightness(), resting.getBrightness() + 0.1f) << "the hit pad's cell lights up";

    // The call above that picked up the hit is not one of these five. It starts the flash, and
    // these run it out.
    for (int tick = 0; tick < 5; ++tick)
        p.timerCallback();
    EXPECT_EQ (p.triggerFeedback->hitFlashCountdown, 0);
    // An exact comparison, without a tolerance: no trace of the flash may remain in the cell.
    EXPECT_EQ (paintPanel (p).getPixelAt (spot.x, spot.y), resting) << "and settles back";
}

TEST_F (TriggerPageView, theTakeStripShowsAmberForTheOddTakeAndRedForOneAnotherPadCouldBe)
{
    const auto accent = ThemeManager::instance().getAccentColour();
    // Kick's third take has a cosine of 0 to its siblings and 1 to Hat's take, so a single slot
    // shows both the odd-take fill and the confusable outline.
    auto& p = showPads ({ padWithTakes ("Kick", { along (0), along (0), along (2) }), padWithTakes ("Hat", { along (2) }) });
    const auto image = paintPanel (p);
    const auto centre = [&] (int k) { return image.getPixelAt (p.takeSlotBounds[(size_t) k].getCentreX(), p.takeSlotBounds[(size_t) k].getCentreY()); };

    const auto steady = centre (0), odd = centre (2);
    // Hue is compared, not the whole colour, so a lighter or darker shade of the same colour still
    // passes. Hue runs from 0 to 1 around the colour circle: 0.05 is 18 degrees and 0.03 about 11.
    EXPECT_GT (std::abs (steady.getHue() - odd.getHue()), 0.05f) << "the least consistent take is not in the accent";
    EXPECT_LT (std::abs (steady.getHue() - accent.getHue()), 0.03f);
    EXPECT_LT (std::abs (odd.getHue() - juce::Colour (0xffd7a44a).getHue()), 0.03f);

    // The middle of the slot's top row of pixels lies on the outline, away from the corners.
    const auto edge = p.takeSlotBounds[2].getTopLeft().translated (p.takeSlotBounds[2].getWidth() / 2, 0);
    const auto outline = image.getPixelAt (edge.x, edge.y);
    EXPECT_GT (outline.getRed(), outline.getGreen() + 60) << "the confusable take is outlined red";
    EXPECT_TRUE (centre (5) != steady) << "an empty slot is not filled";

    // Clicks land on the slots just painted.
    p.takeCaptureArmed = false;
    // Slots count from 0, so a click in the second one must give index 1.
    click (p, p.takeCellArea (1).getCentre());
    EXPECT_EQ (p.redoTakeIndex, 1);

    p.triggerFeedback->pulsePhase = juce::MathConstants<float>::halfPi;
    // The scale is a percentage, 250 standing for a factor of 2.5. It is set before the page is
    // opened again, and the new panel is taken as `big` because `p` belonged to the closed window.
    UserSettings::instance().uiScale = 250;
    editor->closeVoiceSettingsWindow();
    pumpMessages (5);
    auto& big = showPads ({ padWithTakes ("Kick", { along (0), along (0), along (2) }), padWithTakes ("Hat", { along (2) }),
                            padWithTakes ("Reject", { along (3) }, (int) TriggerPadType::reject) });
    // A made-up decaying waveform, so the picture has a sample to draw without loading one: bin 0
    // is 1.0 and bin 10 about 0.45.
    big.pads[0].hasSamplePeaks = true;
    for (int j = 0; j < TriggerPad::kPeakBins; ++j)
        big.pads[0].samplePeaks[(size_t) j] = std::exp (-0.08f * (float) j);
    // The flash is set by hand here, without a hit or a timer tick, so that the kept picture shows
    // cell 1 lit.
    big.triggerFeedback->hitFlashPad = 1;
    big.triggerFeedback->hitFlashCountdown = 4;
    testpictures::keep (paintPanel (big), "tab-trig-pads-250");
    // A height that followed the scale would be 8 x 2.5 = 20, so the limit of 9 tells the two
    // apart.
    EXPECT_LE (big.takeSlotBounds[0].getHeight(), 9) << "the slots stay 8 pixels at every scale";
}

// The title names the take that comes next, one more than the pad holds: 3 taken gives 4/12. A
// full pad would give 13/12 by that sum, so the number is held at 12.
TEST (TriggerBannerTest, theTakeNumberStopsAtTwelve)
{
    TriggerPad pad;
    pad.name = "Kick";
    pad.takeCount = 3;
    EXPECT_EQ (teachingBannerTitle (pad), "TEACHING Kick  -  take 4/12");
    pad.takeCount = 12;
    EXPECT_EQ (teachingBannerTitle (pad), "TEACHING Kick  -  take 12/12");
}

TEST_F (TriggerPageView, aPadWaitingForItsFirstTakePulsesAndArmingShowsTheTeachingBanner)
{
    const auto accent = ThemeManager::instance().getAccentColour();
    auto& p = showPads ({ padWithTakes ("Kick", {}) });
    // Empty bounds would make the points below read some unrelated pixel, so the test stops here
    // if either area was not laid out.
    ASSERT_FALSE (p.padBackdropBounds[0].isEmpty());
    ASSERT_FALSE (p.teachBannerBounds.isEmpty());
    const auto outline = p.padBackdropBounds[0].getTopLeft().translated (p.padBackdropBounds[0].getWidth() / 2, 0);
    // Each call sets the phase and paints afresh. Half pi and minus half pi are the top and bottom
    // of a sine, which gives the widest difference the pulse can show.
    const auto green = [&] (float phase)
    {
        p.triggerFeedback->pulsePhase = phase;
        return paintPanel (p).getPixelAt (outline.x, outline.y).getGreen();
    };
    EXPECT_GT (green (juce::MathConstants<float>::halfPi), green (-juce::MathConstants<float>::halfPi) + 30)
        << "the INPUT box's outline breathes with the pulse";

    // The timer moves the pulse while the pad waits for a take.
    p.triggerFeedback->pulsePhase = 0.0f;
    // One tick moves the phase by 0.21, so a full turn of 2 pi takes about 30 ticks.
    p.timerCallback();
    EXPECT_NEAR (p.triggerFeedback->pulsePhase, 0.21f, 1e-5f);

    // Armed: the banner names the pad and the take the next hit becomes, in the accent colour.
    const auto upper = p.teachBannerBounds.withHeight (p.teachBannerBounds.getHeight() / 2);
    // Counts pixels and does not look at one point, because where the letters fall depends on the
    // font. The wide tolerance of 30 also takes in pixels slightly off the pure accent.
    const auto accentPixels = [&]
    {
        const auto image = paintPanel (p);
        int n = 0;
        for (int y = upper.getY(); y < upper.getBottom(); ++y)
            for (int x = upper.getX(); x < upper.getRight(); ++x)
                n += near (image.getPixelAt (x, y), accent, 30) ? 1 : 0;
        return n;
    };
    // The area may hold accent pixels before arming, so only the increase is judged.
    const int before = accentPixels();
    p.takeCaptureArmed = true;
    EXPECT_GT (accentPixels(), before + 30) << "TEACHING Kick  -  take 1/12";
    // The sampled point is one pixel inside the widened rectangle, which at scale 1 is two pixels
    // left of the button. It shows what the panel paints around the button and not the button's
    // own face.
    const auto button = p.takeCaptureButton.getBounds().expanded (p.scaled (3));
    const auto glow = paintPanel (p).getPixelAt (button.getX() + 1, button.getCentreY());
    EXPECT_GT (glow.getRed(), glow.getGreen() + 20) << "the armed capture button glows red";
    p.takeCaptureArmed = false;
}

TEST_F (TriggerPageView, aSelectionPastTheLastPadShowsTheLastPadSelectedAsThePadEditorDoes)
{
    auto& p = showPads ({ padWithTakes ("Kick", {}), padWithTakes ("Snare", {}) });
    p.selectedPad = 1;
    const auto cell = p.padCellBounds[1];
    const auto edge = juce::Point<int> (cell.getCentreX(), cell.getY());
    // Both looks are taken from the same pixel of cell 1, first with that pad selected and then
    // without. If they were equal, the last check would pass whatever the grid drew, hence the
    // ASSERT.
    const auto selectedLook = paintPanel (p).getPixelAt (edge.x, edge.y);
    p.selectedPad = 0;
    ASSERT_NE (paintPanel (p).getPixelAt (edge.x, edge.y), selectedLook) << "the selected cell's outline differs";

    p.selectedPad = 5;   // past the list
    // Comparing addresses shows that the editor works on the list's own element and not on a copy.
    // Index 5 in a list of two resolves to index 1.
    ASSERT_EQ (p.getSelectedPad(), &p.pads[1]) << "the pad editor edits the last pad";
    EXPECT_EQ (paintPanel (p).getPixelAt (edge.x, edge.y), selectedLook) << "and the grid shows that pad selected";
}
