// The cards, badges and buttons the roll paints over its grid (scan cards, corner buttons, disabled
// card, toast, keyboard banner, drop preview, swap card, record badge, pitch-paint header): painted
// into an image, with the rectangles they leave for the mouse code, and the marker's handle.
#include "RollGestureSupport.h"

#include "pianoroll/paint/RollPaintSteps.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "midiio/panels/KeyboardMidiDialog.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/core/RollDropPreview.h"
#include "pianoroll/panels/RollCardBounds.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/core/RollCoreSteps.h"

using namespace RollTestSupport;

namespace
{
// Paints the whole roll into an image and checks two results of that paint: the pixels, and the
// rectangles it stores for the mouse code. The usual path is to set a flag or state on the roll,
// call paint(), then read the stored bounds or sample a colour, often against a plain picture
// taken before. Presses are sent to mouseDown at the centre of a stored rectangle, so a paint has
// to come first. The flags stay set until a test resets them, and the shortcut registry and user
// settings are shared beyond one roll, so tests that change them put them back.
class CardRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;

    // The card state comes from the field below, so a test can show progress or failure by
    // assigning it, with no scan running.
    RollScanCardState getScanCardState() const override { return scan; }
    RollScanCardState scan;

    using PianoRollEditor::panelFlags;
    using PianoRollEditor::cardBounds;
    using PianoRollEditor::keyboardState;
    using PianoRollEditor::fileDrop;
    using PianoRollEditor::performTake;
    using PianoRollEditor::hoverHints;
    using PianoRollEditor::playbackState;
    using PianoRollEditor::helpOverlay;
};

class RollCards : public ProcessorRollTest<CardRoll>
{
protected:
    // Besides returning the picture, this refreshes the rectangles in cardBounds,
    // performPanelBounds and helpOverlay. Some tests call it only for that and drop the image.
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
        return image;
    }

    // The coordinates are truncated to a whole pixel, so a point at 10.9 samples column 10.
    juce::Colour at (const juce::Image& image, juce::Point<float> p) { return image.getPixelAt ((int) p.x, (int) p.y); }

    // Builds a single left click with the roll as both the event's and the originating component.
    // The press position equals the current one and the moved flag is false, so it reads as a
    // click and not a drag; the same event serves for mouseUp.
    juce::MouseEvent press (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                 0.0f, 0.0f, roll.get(), roll.get(), now, at, now, 1, false };
    }

    // The limits are loose, so the fill may blend with what lies under it. The low red bound is
    // what tells cyan from a light grey or white.
    static bool isCyan (juce::Colour c) { return c.getBlue() > 180 && c.getGreen() > 150 && c.getRed() < 120; }
};
} // namespace

TEST_F (RollCards, CornerButtonsStoreTheirRectanglesOnEveryFrameAndLightUpForAnotherInstance)
{
    const auto grid = RollCoordinateSteps { *roll }.getGridArea().toFloat();
    // 60 px hold two 24 px buttons, the 4 px between them and 8 px under the lower one.
    EXPECT_FLOAT_EQ (RollPaintSteps { *roll }.cornerButtonsTop(), grid.getBottom() - 60.0f);

    roll->panelFlags.helpPanelOpen = true;
    paint();
    // The right margin is 8 px too: 32 less the button's width of 24. The second button sits 28 px
    // lower, its height plus the 4 px gap.
    EXPECT_EQ (roll->cardBounds->linkButtonBounds, juce::Rectangle<float> (grid.getRight() - 32.0f, grid.getBottom() - 60.0f, 24.0f, 24.0f));
    EXPECT_EQ (roll->cardBounds->helpButtonBounds, roll->cardBounds->linkButtonBounds.translated (0.0f, 28.0f)) << "stored while the Help panel hides them";

    roll->panelFlags.helpPanelOpen = false;
    const auto alone = paint();
    // The second processor only has to exist: its being alive is what changes the next paint. It
    // must outlive that paint, so it is held in a variable and not made as a temporary.
    const auto other = std::make_unique<GlimmerodeAudioProcessor>();
    const auto linked = paint();
    // 3 px in from the button's left edge and halfway down its 24 px height.
    const auto corner = roll->cardBounds->linkButtonBounds.getTopLeft() + juce::Point<float> (3.0f, 12.0f);
    EXPECT_NE (at (alone, corner), at (linked, corner)) << "the link button turns to the accent";
    const auto badge = juce::Point<float> (roll->cardBounds->linkButtonBounds.getRight() - 8.0f, roll->cardBounds->linkButtonBounds.getY() + 3.0f);
    EXPECT_GT (at (linked, badge).getBrightness(), at (alone, badge).getBrightness() + 0.2f) << "the count badge";
}

TEST_F (RollCards, CornerButtonPressesOpenHelpAndFlipTheLinkPanelWhileHelpIsClosed)
{
    paint();
    const bool linkShown = roll->panelFlags.linkPanelOpen;
    // The link button toggles, so two presses bring the panel back to where it began. The test
    // compares with the starting value and does not assume the panel starts closed.
    roll->mouseDown (press (roll->cardBounds->linkButtonBounds.getCentre()));
    EXPECT_NE (roll->panelFlags.linkPanelOpen, linkShown);
    roll->mouseDown (press (roll->cardBounds->linkButtonBounds.getCentre()));
    EXPECT_EQ (roll->panelFlags.linkPanelOpen, linkShown);

    ASSERT_FALSE (roll->panelFlags.helpPanelOpen);
    roll->mouseDown (press (roll->cardBounds->helpButtonBounds.getCentre()));
    EXPECT_TRUE (roll->panelFlags.helpPanelOpen);
    // The rectangle is still stored while Help is open, so it is the press handling that has to
    // ignore it; an empty rectangle is not what protects it.
    roll->mouseDown (press (roll->cardBounds->linkButtonBounds.getCentre()));
    EXPECT_EQ (roll->panelFlags.linkPanelOpen, linkShown) << "the open Help panel covers the corner buttons";
}

TEST_F (RollCards, ScanCardsShowProgressCancelAndFailure)
{
    const auto centre = RollCoordinateSteps { *roll }.getGridArea().toFloat().getCentre();
    // The progress track starts at left and is 220 px wide, centred in the grid, so a progress of
    // 0.005 gives 1.1 px.
    const float left = centre.x - 110.0f, top = centre.y - 14.0f;
    const juce::Point<float> trackStart (left + 1.0f, top + 20.0f);

    roll->scan = { true, true, false, 0.005f };
    auto image = paint();
    // The cancel button begins 234 px from the left of the track, 14 px past its right end.
    EXPECT_EQ (roll->cardBounds->scanCancelBounds, juce::Rectangle<float> (left + 234.0f, top + 6.0f, 16.0f, 16.0f));
    EXPECT_FALSE (isCyan (at (image, trackStart))) << "1.1 px of progress draws no fill";

    roll->scan.progress = 0.5f;
    image = paint();
    EXPECT_TRUE (isCyan (at (image, trackStart)));
    // Half progress fills 110 of the 220 px, so a point 1 px in is cyan and one 150 px in is not.
    EXPECT_FALSE (isCyan (at (image, { left + 150.0f, top + 20.0f })));

    roll->scan = { true, false, true, 0.0f };
    image = paint();
    // This point lies 35 px left of where the progress track starts, so the error card must reach
    // further out than the track does.
    const auto error = at (image, { centre.x - 145.0f, centre.y + 15.0f });
    EXPECT_GT (error.getRed(), error.getBlue() + 10) << "the red error card";

    roll->scan = {};
    // Emptied by hand because the earlier paints left a rectangle here. The paint after it then
    // shows that a roll without a scan stores none.
    roll->cardBounds->scanCancelBounds = {};
    paint();
    EXPECT_TRUE (roll->cardBounds->scanCancelBounds.isEmpty());
}

TEST_F (RollCards, BannerToastDisabledCardAndRecordBadge)
{
    const auto grid = RollCoordinateSteps { *roll }.getGridArea().toFloat();
    roll->keyboardState->keyboardMidiEnabled = true;
    paint();
    const auto banner = roll->cardBounds->keyboardBannerBounds;
    EXPECT_FLOAT_EQ (banner.getHeight(), 26.0f);
    // With a height of 26 px, a top 58 px above the grid's bottom leaves 32 px free below the
    // banner.
    EXPECT_FLOAT_EQ (banner.getY(), grid.getBottom() - 58.0f);
    EXPECT_GE (banner.getWidth(), 320.0f);
    EXPECT_NEAR (banner.getCentreX(), grid.getCentreX(), 0.01f);
    // The banner is still enabled here. The paint has to empty its rectangle, not just skip the
    // drawing, or the mouse code would go on finding the old one.
    roll->panelFlags.preferencesOpen = true;
    paint();
    EXPECT_TRUE (roll->cardBounds->keyboardBannerBounds.isEmpty()) << "a click there reaches the Preferences panel";
    roll->panelFlags.preferencesOpen = false;
    roll->keyboardState->keyboardMidiEnabled = false;

    // A short toast is still 520 px wide, plus 20 px of margin each side.
    const auto plain = paint();
    roll->showToast ("Hi", "");
    const auto toast = paint();
    const float cx = roll->getWidth() / 2.0f, cy = roll->getHeight() / 2.0f;
    // 520 px and two margins of 20 make 560, so the toast darkens the roll up to 280 px from the
    // centre: 275 is inside and 285 is untouched.
    EXPECT_LT (at (toast, { cx - 275.0f, cy }).getBrightness(), at (plain, { cx - 275.0f, cy }).getBrightness() - 0.01f);
    EXPECT_EQ (at (toast, { cx - 285.0f, cy }), at (plain, { cx - 285.0f, cy }));
    // The toast is taken down so that it does not cover the pictures that follow.
    roll->hoverHints->toastShown = false;

    processor->hostSuspended = true;
    const auto disabled = paint();
    const juce::Point<float> gridCorner (grid.getX() + 5.0f, grid.getY() + 5.0f);
    EXPECT_LT (at (disabled, gridCorner).getBrightness(), 0.12f) << "the grid is dimmed";
    processor->hostSuspended = false;

    // The badge's rectangle is checked before arming, while armed and after disarming, because it
    // has to be emptied again once the recorder is no longer armed.
    paint();
    EXPECT_TRUE (roll->cardBounds->recArmedBounds.isEmpty());
    processor->midiRecorder.midiRecordArmed = true;
    paint();
    const auto badge = roll->cardBounds->recArmedBounds;
    EXPECT_GE (badge.getWidth(), 186.0f);
    EXPECT_FLOAT_EQ (badge.getRight(), roll->getWidth() - 52.0f);
    EXPECT_FLOAT_EQ (badge.getY(), roll->viewModel.headerHeight + 10.0f);
    EXPECT_FLOAT_EQ (badge.getHeight(), 26.0f);
    processor->midiRecorder.midiRecordArmed = false;
    paint();
    EXPECT_TRUE (roll->cardBounds->recArmedBounds.isEmpty()) << "no badge, no panel anchored to it";
}

TEST_F (RollCards, AClickOnTheKeyboardBannerOpensTheComputerKeyboardDialogOnlyWhileItShows)
{
    roll->keyboardState->keyboardMidiEnabled = true;
    roll->panelFlags.preferencesOpen = true;
    paint();
    const auto centre = RollCoordinateSteps { *roll }.getGridArea().toFloat().getCentreX();
    // Worked out from the grid, as the stored rectangle is empty while the banner is hidden. 13 is
    // half the banner's 26 px height, and the later ASSERT confirms that the point lies inside the
    // banner.
    const juce::Point<float> bannerCentre { centre, RollCoordinateSteps { *roll }.getGridArea().toFloat().getBottom() - 58.0f + 13.0f };
    roll->mouseDown (press (bannerCentre));
    EXPECT_EQ (RollCoreSteps { *roll }.getKeyboardMidiDialog(), nullptr) << "hidden under the Preferences panel";

    roll->panelFlags.preferencesOpen = false;
    paint();
    ASSERT_TRUE (roll->cardBounds->keyboardBannerBounds.contains (bannerCentre));
    // The same press at the same point opened nothing before; only the Preferences flag and the
    // repaint after it have changed.
    roll->mouseDown (press (bannerCentre));
    ASSERT_NE (RollCoreSteps { *roll }.getKeyboardMidiDialog(), nullptr);
    EXPECT_EQ (RollCoreSteps { *roll }.getKeyboardMidiDialog()->getParentComponent(), roll.get());
}

TEST_F (RollCards, SwapCardAndDropPreview)
{
    roll->panelFlags.synthSwapDialogOpen = true;
    // The unlink prompt uses the 190 px card and the prompt with a name the 240 px one. The
    // confirm button keeps its 18 px bottom margin in both: 186 + 36 = 222, and 240 - 222 = 18.
    roll->cardBounds->linkPromptUnlink = true;
    paint();
    EXPECT_EQ (roll->cardBounds->swapDialogBounds.getHeight(), 190.0f);
    EXPECT_EQ (roll->cardBounds->swapDialogBounds.getCentre(), roll->getLocalBounds().toFloat().getCentre());
    EXPECT_FLOAT_EQ (roll->cardBounds->swapConfirmBounds.getBottom(), roll->cardBounds->swapDialogBounds.getBottom() - 18.0f);
    // 132 px is the button's width of 120 and a gap of 12.
    EXPECT_EQ (roll->cardBounds->swapCancelBounds, roll->cardBounds->swapConfirmBounds.translated (-132.0f, 0.0f));

    roll->cardBounds->linkPromptUnlink = false;
    roll->cardBounds->linkPromptName = "Bass";
    paint();
    EXPECT_EQ (roll->cardBounds->swapDialogBounds.getHeight(), 240.0f);
    EXPECT_EQ (roll->cardBounds->swapConfirmBounds, juce::Rectangle<float> (roll->cardBounds->swapDialogBounds.getX() + 278.0f,
                                                                  roll->cardBounds->swapDialogBounds.getY() + 186.0f, 120.0f, 36.0f));
    // The card is closed before the plain picture is taken, so that the drop preview is the only
    // difference between the two pictures.
    roll->panelFlags.synthSwapDialogOpen = false;

    const auto plain = paint();
    roll->panelFlags.filesDraggedOver = true;
    roll->fileDrop->dropPreview.active = true;
    roll->fileDrop->dropPreview.hasNotes = true;
    roll->fileDrop->dropPreview.notes = { makeNote (60, 0.0, 2.0) };
    roll->fileDrop->dropPreview.startBeat = 4.0;
    roll->fileDrop->dropPreview.transpose = 12;
    roll->fileDrop->dropPreview.mouseX = 400;
    roll->fileDrop->dropPreview.mouseY = 200;
    const auto preview = paint();
    // The dropped note runs from beat 0 to 2 at pitch 60. Moved by the start beat of 4 and up 12
    // semitones it covers beats 4 to 6 at pitch 72, and beat 5 is its middle.
    const auto inNote = juce::Point<float> (xOfBeat (5.0), yOfPitch (72));
    EXPECT_GT (at (preview, inNote).getBlue(), at (plain, inNote).getBlue() + 20) << "the moved note, an octave up";
    // The pill is sampled 16 px right of and 26 px above the mouse position set in the preview.
    const auto pill = juce::Point<float> (400.0f + 16.0f, 200.0f - 26.0f);
    EXPECT_NE (at (preview, pill), at (plain, pill));
}

TEST_F (RollCards, PitchPaintHeaderAndItsSettings)
{
    // Filled with a dummy rectangle first, so that finding it empty proves the paint cleared it.
    roll->performTake->performPanelBounds.toggle = { 1.0f, 1.0f, 5.0f, 5.0f };
    paint();
    EXPECT_TRUE (roll->performTake->performPanelBounds.toggle.isEmpty()) << "only the Perform tool paints pitch";

    roll->tool = PianoRollTool::perform;
    roll->hoverHints->lastMousePosition = { xOfBeat (3.0), yOfPitch (60) };
    paint();
    const auto button = roll->performTake->performPanelBounds.toggle;
    EXPECT_EQ (button.getWidth(), 22.0f);
    EXPECT_EQ (button.getY(), RollCoordinateSteps { *roll }.getGridArea().getY() + 6.0f);
    EXPECT_TRUE (roll->performTake->performPanelBounds.panel.isEmpty());

    // The button opens the popover through the press path.
    roll->mouseDown (press (button.getCentre()));
    roll->mouseUp (press (button.getCentre()));
    ASSERT_TRUE (roll->performTake->performPanelOpen);
    paint();
    // A reference, not a copy, so it follows the stored bounds when the roll is painted again.
    const auto& b = roll->performTake->performPanelBounds;
    EXPECT_EQ (b.panel.getWidth(), 300.0f);
    EXPECT_EQ (b.panel.getHeight(), 138.0f);
    EXPECT_EQ (b.panel.getY(), button.getBottom() + 6.0f);
    // The step from one mode button to the next is 272 / 3 px, which has no exact float value,
    // hence the tolerance.
    EXPECT_NEAR (b.modeButtons[1].getX() - b.modeButtons[0].getX(), 90.666664f, 0.001f);
    EXPECT_EQ (b.pitchSlider, juce::Rectangle<float> (b.panel.getX() + 94.0f, b.panel.getY() + 83.0f, 154.0f, 16.0f));
    EXPECT_EQ (b.captureLfosToggle.getHeight(), 20.0f);

    // The record mode lives in the shared user settings, so the old value is kept and written back
    // after the check. The button at index 2 stands for mode 2.
    const int mode = UserSettings::instance().getRecordSimplifyMode();
    roll->mouseDown (press (b.modeButtons[2].getCentre()));
    roll->mouseUp (press (b.modeButtons[2].getCentre()));
    EXPECT_EQ (UserSettings::instance().getRecordSimplifyMode(), 2);
    UserSettings::instance().setRecordSimplifyMode (mode);

    // At 300 px the roll is only as wide as the panel itself. The panel's left edge then stops 4
    // px right of the key column instead of running over the keys.
    roll->setSize (300, kDefaultRollHeight);
    paint();
    EXPECT_EQ (roll->performTake->performPanelBounds.panel.getX(), roll->viewModel.keyColumnWidth + 4.0f) << "no room left of the button";

    roll->performTake->performPanelOpen = false;
    paint();
    EXPECT_TRUE (roll->performTake->performPanelBounds.panel.isEmpty());
    EXPECT_TRUE (roll->performTake->performPanelBounds.pitchSlider.isEmpty());
}

TEST_F (RollCards, ThePitchPaintTrailAndItsBand)
{
    roll->tool = PianoRollTool::perform;
    // This places the mouse outside the roll, so no hover position inside the grid plays a part in
    // the compared pictures.
    roll->hoverHints->lastMousePosition = { -1.0f, -1.0f };
    const auto plain = paint();
    roll->performTake->pitchPaintTrail = { { 2.0, 64.0, 0.5 } };
    const auto one = paint();
    EXPECT_EQ (at (one, { xOfBeat (2.0), yOfPitch (64) }), at (plain, { xOfBeat (2.0), yOfPitch (64) })) << "one point: no trail";

    roll->performTake->pitchPaintTrail = { { 2.0, 64.0, 0.5 }, { 6.0, 64.0, 0.5 } };
    const auto two = paint();
    // Writes the picture to a folder for looking at by eye when the environment variable is set.
    // The checks below do not depend on it.
    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("ROLL_PICTURES", {}); folder.isNotEmpty())
        juce::PNGImageFormat().writeImageToStream (two, *juce::File (folder).getChildFile ("pitch-paint.png").createOutputStream());
    // Beat 4 is halfway between the two points, so the colour there comes from the line joining
    // them and not from a point of its own.
    const auto onTrail = at (two, { xOfBeat (4.0), yOfPitch (64) });
    EXPECT_GT (onTrail.getRed(), onTrail.getBlue() + 60);
    // 7 px below the line only the fainter band is expected, so it is enough that red rises above
    // the plain picture.
    const auto inBand = at (two, { xOfBeat (4.0), yOfPitch (64) + 7.0f });
    EXPECT_GT (inBand.getRed(), at (plain, { xOfBeat (4.0), yOfPitch (64) + 7.0f }).getRed());
}

TEST_F (RollCards, MarkerHandleHitTest)
{
    roll->playbackState.playheadMarkerBeat = 4.0;
    const float cx = xOfBeat (4.0), header = (float) roll->viewModel.headerHeight;
    // Two zones are tried. The handle reaches 7 px to each side, from 10 px above the header's
    // bottom edge to 4 px below it. Further down only the playhead line counts, 3 px to each side:
    // 5 px off the beat misses at 4.5 px below the edge, though the handle would have taken it.
    const struct { float dx, y; bool hit; } cases[] = {
        { 7.0f, header - 10.0f, true }, { 7.1f, header, false }, { -7.0f, header + 4.0f, true }, { 0.0f, header - 10.5f, false },
        { 3.0f, header + 200.0f, true }, { 3.5f, header + 200.0f, false }, { 5.0f, header + 4.5f, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (RollHitTestSteps { *roll }.hitTestPlayheadHandle (cx + c.dx, c.y), c.hit) << c.dx << ", " << c.y;

    // The point is exactly on the marker's beat, so only its place left of the grid can make this
    // a miss.
    roll->playbackState.playheadMarkerBeat = -4.0;
    EXPECT_FALSE (RollHitTestSteps { *roll }.hitTestPlayheadHandle (xOfBeat (-4.0), header + 50.0f)) << "left of the key column";
}

TEST_F (RollCards, CustomizePageButtonsAndModifierConflicts)
{
    auto& registry = ShortcutRegistry::instance();
    roll->panelFlags.shortcutOverlayOpen = true;
    paint();
    // The overlay is 780 px wide and centred, with 20 px free above and below. The expected
    // rectangles are measured from this frame.
    const float x = (kDefaultRollWidth - 780.0f) / 2.0f, y = 20.0f, w = 780.0f, h = kDefaultRollHeight - 40.0f;
    EXPECT_EQ (roll->helpOverlay->customizeButtonBounds.getPosition(), juce::Point<float> (x + 20.0f, y + h - 52.0f));
    EXPECT_GE (roll->helpOverlay->customizeButtonBounds.getWidth(), 240.0f);

    roll->helpOverlay->shortcutEditMode = true;
    roll->helpOverlay->shortcutPage = 1;
    const auto clean = paint();
    // Reset ends 110 px from the frame's right edge (250 - 140) and Done starts at 100, which
    // leaves 10 px between them and 20 px after Done.
    EXPECT_EQ (roll->helpOverlay->resetDefaultsBounds, juce::Rectangle<float> (x + w - 250.0f, y + h - 50.0f, 140.0f, 36.0f));
    EXPECT_EQ (roll->helpOverlay->doneButtonBounds, juce::Rectangle<float> (x + w - 100.0f, y + h - 50.0f, 80.0f, 36.0f));

    // Giving one modifier the choice another already has is what makes the conflict. The choice is
    // read from the registry, so the test holds whatever the default is.
    registry.setModifier (ModifierBinding::kAddPitchPoints, registry.getModifierBinding (ModifierBinding::kHighlightSelect).choice);
    ASSERT_TRUE (registry.hasModifierConflict());
    const auto conflicted = paint();
    // The registry is shared, so it is reset as soon as the conflicting picture exists; the checks
    // below need only the two images.
    registry.resetToDefaults();

    const float firstRow = y + 106.0f + 32.0f;
    const juce::Point<float> rowBackground (x + 20.0f + 300.0f, firstRow + 44.0f);
    EXPECT_GT (at (conflicted, rowBackground).getRed(), at (clean, rowBackground).getRed() + 8) << "the conflicting row turns red";
    // 12 px below the centre is still inside the button, whose half height is 18 px.
    const auto doneCentre = roll->helpOverlay->doneButtonBounds.getCentre() + juce::Point<float> (0.0f, 12.0f);
    EXPECT_LT (at (conflicted, doneCentre).getSaturation(), at (clean, doneCentre).getSaturation()) << "Done is greyed";
}
