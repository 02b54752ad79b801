// The header's buttons, the tempo display and the output-mode pill, driven by synthesised events.
#include "EditorTestSupport.h"

#include "theme/ThemeManager.h"

using namespace editortest;

namespace
{
// Both callbacks capture this, so a Counter must stay alive and in place while a button may still
// call them. A copy would not receive the counts, as the callbacks keep writing to the object that
// made them.
struct Counter
{
    int clicks = 0, rightClicks = 0;
    std::function<void()> click() { return [this] { ++clicks; }; }
    std::function<void()> rightClick() { return [this] { ++rightClicks; }; }
};

template <typename Button>
void sized (Button& b, int w = 28, int h = 28)
{
    b.setBounds (0, 0, w, h);
}
} // namespace

class HeaderButtons : public RedirectedFolders {};

// The blocks share one test, but each has its own buttons and its own Counter, so counts start at
// zero in every block. SCOPED_TRACE adds the block's sentence to a failure, which tells the blocks
// apart.
TEST_F (HeaderButtons, eachButtonActsOnItsOwnEdgeOfTheClick)
{
    // Both points are relative to the button under test. On a 28 by 28 button, x = 10 lies inside
    // and x = 100 well past the right edge.
    const juce::Point<float> inside { 10.0f, 10.0f }, outside { 100.0f, 10.0f };

    {
        SCOPED_TRACE ("undo acts on a release inside, never when disabled");
        UndoRedoButton undo;
        sized (undo);
        Counter c;
        undo.onClick = c.click();
        // A press inside that is let go outside must leave the count at 0. Only the full click
        // after it raises the count to 1, and the same click on the disabled button leaves it
        // there.
        undo.mouseDown (mouseAt (undo, inside, leftButton));
        undo.mouseUp (mouseAt (undo, outside, leftButton));
        EXPECT_EQ (c.clicks, 0);
        click (undo, inside);
        EXPECT_EQ (c.clicks, 1);
        undo.enabled = false;
        click (undo, inside);
        EXPECT_EQ (c.clicks, 1);
    }
    {
        SCOPED_TRACE ("the synth tab's right button acts on the press and never clicks");
        SynthTabButton tab;
        sized (tab, 100);
        Counter c;
        tab.onClick = c.click();
        tab.onRightClick = c.rightClick();
        tab.mouseDown (mouseAt (tab, inside, rightButton));
        // Checked before the release is sent, which proves that the press alone opens the
        // right-button action. The release that follows must not count as a click either.
        EXPECT_EQ (c.rightClicks, 1);
        tab.mouseUp (mouseAt (tab, inside, rightButton));
        EXPECT_EQ (c.clicks, 0);
        click (tab, inside);
        EXPECT_EQ (c.clicks, 1);
    }
    {
        SCOPED_TRACE ("play, sound and mixer click on a right-button release inside too");
        PlayButton play;
        SoundButton sound;
        MixerNavButton mixer;
        Counter c;
        // The casts give the braced list one element type. Pointers to three different button
        // classes would not deduce to a common list type, and the loop would not compile.
        for (HeaderButtonBase* b : { (HeaderButtonBase*) &play, (HeaderButtonBase*) &sound, (HeaderButtonBase*) &mixer })
            b->setBounds (0, 0, 28, 28);
        play.onClick = sound.onClick = mixer.onClick = c.click();
        for (HeaderButtonBase* b : { (HeaderButtonBase*) &play, (HeaderButtonBase*) &sound, (HeaderButtonBase*) &mixer })
        {
            // Only releases are sent, with no press before them, so the result depends on where
            // the release lands. The three inside count and the three outside do not, which gives
            // 3 clicks from 6 events.
            b->mouseUp (mouseAt (*b, inside, rightButton));
            b->mouseUp (mouseAt (*b, outside, leftButton));
        }
        EXPECT_EQ (c.clicks, 3);
    }
    {
        SCOPED_TRACE ("file, follow, reveal and settings act on the press, even when dragged off");
        FileButton file;
        FollowButton follow;
        RevealButton reveal;
        SettingsButton settings;
        Counter c;
        file.onClick = follow.onClick = reveal.onClick = settings.onClick = c.click();
        for (HeaderButtonBase* b : { (HeaderButtonBase*) &file, (HeaderButtonBase*) &follow, (HeaderButtonBase*) &reveal,
                                     (HeaderButtonBase*) &settings })
        {
            b->setBounds (0, 0, 28, 28);
            // The press has to act whichever button is used, so the right one is sent here. The
            // release outside must add nothing: four buttons, four clicks.
            b->mouseDown (mouseAt (*b, inside, rightButton));
            b->mouseUp (mouseAt (*b, outside, rightButton));
        }
        EXPECT_EQ (c.clicks, 4);
    }
    {
        SCOPED_TRACE ("mic and record: right release opens their menus, left release clicks");
        MicButton mic;
        RecordButton record;
        Counter c;
        mic.onClick = record.onClick = c.click();
        mic.onRightClick = record.onRightClick = c.rightClick();
        for (HeaderButtonBase* b : { (HeaderButtonBase*) &mic, (HeaderButtonBase*) &record })
        {
            b->setBounds (0, 0, 28, 28);
            // Each button gets one release of either kind, so two buttons give 2 and 2. If a right
            // release also clicked, clicks would reach 4.
            b->mouseUp (mouseAt (*b, inside, rightButton));
            b->mouseUp (mouseAt (*b, inside, leftButton));
        }
        EXPECT_EQ (c.clicks, 2);
        EXPECT_EQ (c.rightClicks, 2);
    }
}

TEST_F (HeaderButtons, theFullscreenTooltipTellsTheStateWhenTheMouseEnters)
{
    FullscreenButton button;
    sized (button);
    bool fullscreen = false;
    button.isFullscreen = [&] { return fullscreen; };

    button.mouseEnter (mouseAt (button, { 5.0f, 5.0f }));
    EXPECT_EQ (button.getTooltip(), "Fullscreen (F11)");
    fullscreen = true;
    // The state is read through the isFullscreen callback. Changing the local flag does not itself
    // touch the button, so the mouse enters a second time before the new text is expected.
    button.mouseEnter (mouseAt (button, { 5.0f, 5.0f }));
    EXPECT_EQ (button.getTooltip(), "Exit fullscreen (F11)");
}

TEST_F (HeaderButtons, everyButtonPaintsAtAnySizeDownToNothing)
{
    FileButton file;
    UndoRedoButton undo;
    SynthTabButton tab;
    MicButton mic;
    RecordButton record;
    PlayButton play;
    SoundButton sound;
    FollowButton follow;
    RevealButton reveal;
    MixerNavButton mixer;
    SettingsButton settings;
    FullscreenButton fullscreen;
    MetronomeButton metronome;
    // These members switch on the active looks, so that the loop below paints them too and not
    // just the idle faces.
    record.recordingLive = record.armed = true;
    follow.followMode = 1;
    reveal.revealOn = play.playing = true;
    sound.audible = true;

    // The last three sizes leave no room for a margin or an icon, and two of them have no area at
    // all. There is no expectation in the loop: the test passes when every paint returns without
    // failing.
    for (auto size : { juce::Point<int> (28, 28), juce::Point<int> (2, 1), juce::Point<int> (1, 0), juce::Point<int> (0, 0) })
    {
        for (juce::Component* c : std::initializer_list<juce::Component*> { &file, &undo, &tab, &mic, &record, &play, &sound, &follow,
                                                                            &reveal, &mixer, &settings, &fullscreen, &metronome })
        {
            c->setSize (size.x, size.y);
            // The image stays 30 by 30 whatever size the button has, because a juce::Image needs a
            // width and a height above zero.
            juce::Image image (juce::Image::ARGB, 30, 30, true);
            juce::Graphics g (image);
            c->paintEntireComponent (g, false);
        }
    }
}

TEST_F (HeaderButtons, anActiveFollowButtonWearsTheAccentAndAnIdleOneTheDarkFace)
{
    FollowButton follow;
    follow.setSize (34, 28);
    const auto centreOfFace = [&] (int mode)
    {
        follow.followMode = mode;
        juce::Image image (juce::Image::ARGB, 34, 28, true);
        juce::Graphics g (image);
        follow.paintEntireComponent (g, false);
        // The pixel read is right of and below the middle of the 34 by 28 button, which would be
        // (17, 14). Changing the button's size or its drawing can move something else under this
        // point.
        return image.getPixelAt (28, 20);
    };

    const auto accent = ThemeManager::instance().getAccentColour();
    const auto active = centreOfFace (1);
    const auto idle = centreOfFace (0);
    EXPECT_GT (active.getBrightness(), idle.getBrightness());
    // JUCE hues run from 0 to 1, so 0.05 allows a difference of 18 degrees on the colour wheel.
    // The face may therefore be a shade of the accent and need not equal it.
    EXPECT_NEAR (active.getHue(), accent.getHue(), 0.05f);
}

//==================================================================================================
class TempoDisplay : public RedirectedFolders
{
protected:
    // UserSettings is a single shared instance, so both scale values are set here and do not
    // depend on what it held before. Every tempo the display reports is appended to reported,
    // which lets the tests check the number and order of reports as well as the values.
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        UserSettings::instance().uiScale = 100;
        UserSettings::instance().uiScalePlugin = -1;
        display.setSize (92, 28);
        display.onBpmChanged = [this] (double bpm) { reported.push_back (bpm); };
    }

    BpmDisplay display;
    std::vector<double> reported;
    // These points fit the width of 92 set in SetUp: 5 from the left edge, 7 from the right edge,
    // and the middle. A different width needs different points.
    const juce::Point<float> minus { 5.0f, 10.0f }, plus { 85.0f, 10.0f }, centre { 46.0f, 10.0f };
};

TEST_F (TempoDisplay, writesTheTempoWithAsManyDecimalsAsItHas)
{
    // The table pins two rules that pull against each other. 133.33333 is cut to four decimals,
    // yet 120.0004 is written as 120 although its fourth decimal is not zero, while 120.001 is far
    // enough from a whole number to keep its decimals.
    const struct
    {
        double bpm;
        const char* text;
    } cases[] = { { 120.5, "120.5" }, { 120.25, "120.25" }, { 120.001, "120.001" }, { 120.0004, "120" }, { 133.33333, "133.3333" },
                  { 90.0, "90" } };

    for (const auto& c : cases)
        EXPECT_EQ (BpmDisplay::formatTempo (c.bpm), c.text) << c.bpm;
}

TEST_F (TempoDisplay, stepsClampToTheRangeAndStillReportTheTempo)
{
    display.linkedToDaw = false;
    // 999 is the top of the range, so a plus step cannot raise it. The press must still be
    // reported once and still mark the plus side as pressed.
    display.manualBpm = 999.0;
    display.mouseDown (mouseAt (display, plus));
    EXPECT_EQ (display.manualBpm, 999.0);
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_EQ (reported.back(), 999.0);
    EXPECT_EQ (display.pressedStep, 1);

    display.manualBpm = 120.0;
    // With Shift a step is 0.1, so 120 becomes 119.9. The comparison allows 1e-9 because 0.1 has
    // no exact binary form.
    display.mouseDown (mouseAt (display, minus, shiftLeft));
    EXPECT_NEAR (display.manualBpm, 119.9, 1e-9);

    juce::MouseWheelDetails wheel {};
    // The same wheel movement is sent twice. With Shift it adds 1.0, from 119.9 to 120.9, and
    // without Shift it adds 10.0, to 130.9.
    wheel.deltaY = 2.0f;
    display.mouseWheelMove (mouseAt (display, centre, juce::ModifierKeys::shiftModifier), wheel);
    EXPECT_NEAR (display.manualBpm, 120.9, 1e-9);
    display.mouseWheelMove (mouseAt (display, centre), wheel);
    EXPECT_NEAR (display.manualBpm, 130.9, 1e-9);
}

TEST_F (TempoDisplay, aCentreClickWhileLinkedFreezesTheHostTempoAndASecondFollowsTheHostAgain)
{
    display.dawBpm = 97.5;
    // The test does not set linkedToDaw, so it relies on a new display starting out linked.
    display.mouseDown (mouseAt (display, centre));
    EXPECT_FALSE (display.linkedToDaw);
    EXPECT_EQ (display.manualBpm, 97.5);

    display.dawBpm = 101.0;
    display.mouseDown (mouseAt (display, centre));
    EXPECT_TRUE (display.linkedToDaw);
    EXPECT_EQ (reported, (std::vector<double> { 97.5, 101.0 }));

    // The display is linked again and shows 101.0, while the tempo frozen earlier was 97.5. The
    // step must start from the shown value and give 102.0; starting from the frozen one would give
    // 98.5.
    display.mouseDown (mouseAt (display, plus));
    EXPECT_FALSE (display.linkedToDaw);
    EXPECT_EQ (display.manualBpm, 102.0) << "a step starts from the tempo that was shown";
}

TEST_F (TempoDisplay, insideAHostEveryClickAndWheelOnlyTellsTheOwner)
{
    int notices = 0;
    display.tempoFromHost = true;
    display.onHostTempoClick = [&] { ++notices; };
    display.mouseDown (mouseAt (display, plus));
    display.mouseDown (mouseAt (display, centre));
    // The wheel details are all zero, so even a wheel event without movement counts as a notice.
    // With the two presses that makes 3, and neither the tempo nor the link may change.
    display.mouseWheelMove (mouseAt (display, centre), juce::MouseWheelDetails {});
    EXPECT_EQ (notices, 3);
    EXPECT_TRUE (reported.empty());
    EXPECT_TRUE (display.linkedToDaw);
}

TEST_F (TempoDisplay, aTypedTempoOutsideTheRangeIsDroppedAndOneInsideIsTaken)
{
    display.dawBpm = 120.0004;
    display.beginTextEdit();
    // The edit box opens with the exact tempo, unlike formatTempo, which shortens the same value
    // to 120.
    EXPECT_EQ (display.bpmEditor.getText(), "120.0004");

    // The first two texts are numbers outside the range, the other two hold no number. Each is
    // committed with endTextEdit (true), so it is the text that gets it dropped, and the box must
    // close all the same.
    for (const auto* text : { "5", "1000", "..", "" })
    {
        display.beginTextEdit();
        display.bpmEditor.setText (text, false);
        display.endTextEdit (true);
        EXPECT_FALSE (display.bpmEditor.isVisible());
    }
    EXPECT_TRUE (reported.empty());

    display.beginTextEdit();
    display.bpmEditor.setText ("87.5", false);
    display.endTextEdit (false);
    EXPECT_TRUE (reported.empty()) << "escape drops the text";

    display.beginTextEdit();
    display.bpmEditor.setText ("87.5", false);
    display.endTextEdit (true);
    EXPECT_EQ (reported, (std::vector<double> { 87.5 }));
    EXPECT_FALSE (display.linkedToDaw);
}

TEST_F (TempoDisplay, tapTempoAveragesTheLastNineTapsAndRestartsAfterAPause)
{
    BpmDisplay::TapTempoComp pad;
    std::vector<double> tempos;
    pad.onTempo = [&] (double bpm) { tempos.push_back (bpm); };

    // Taps at 1000, 1500, 2000 and 2500 ms are 500 ms apart, and 60000 / 500 is 120. The first tap
    // has no gap to measure, so four taps report three tempos.
    for (int i = 0; i < 4; ++i)
        pad.registerTap (1000.0 + 500.0 * i);
    EXPECT_EQ (tempos.back(), 120.0);

    // This tap comes at 4501 ms, 2001 ms after the last one. The older taps are forgotten and the
    // new one stands alone, so no fourth tempo is reported.
    pad.registerTap (1000.0 + 1500.0 + 2001.0);
    EXPECT_EQ (pad.tapTimes.size(), 1u) << "a pause over 2 s starts a new measurement";
    EXPECT_EQ (tempos.size(), 3u);

    // The times below begin again at 1000 ms, earlier than the tap just made, so the old tap has
    // to go first.
    pad.tapTimes.clear();
    const double gaps[] = { 1000, 1000, 1000, 400, 400, 400, 400, 400, 400, 400, 400, 400 };
    double t = 0.0;
    for (double gap : gaps)
        pad.registerTap (t += gap);
    EXPECT_EQ (pad.tapTimes.size(), 9u);
    // The last nine taps run from 3400 to 6600 ms, which is eight gaps of 400 ms, and 60000 / 400
    // is 150. Averaging all twelve taps would include the slow start and give about 117.9.
    EXPECT_EQ (tempos.back(), 150.0) << "only the last nine taps count";
}

//==================================================================================================
class OutputModePillText : public RedirectedFolders {};

TEST_F (OutputModePillText, showsTheModeAndItsBendRanges)
{
    GlimmerodeAudioProcessorEditor::OutputModePill pill;

    // In pitch-wheel mode the manager range is ignored, as the first row shows with its 2. In MPE
    // mode it is written in front as the PW part, and a manager range of 0 leaves that part out.
    const struct
    {
        bool pitchWheel;
        int range, manager;
        const char* text;
    } cases[] = { { true, 12, 2, "PW: 12st" }, { true, 24, 0, "PW: 24st" }, { false, 48, 2, "PW: 2st   MPE: 48st" },
                  { false, 48, 0, "MPE: 48st" }, { false, 96, 96, "PW: 96st   MPE: 96st" } };

    for (const auto& c : cases)
    {
        pill.isPitchWheel = c.pitchWheel;
        pill.bendRange = c.range;
        pill.managerBendRange = c.manager;
        EXPECT_EQ (pill.getText(), c.text);
    }

    // The pill still holds the last row's bend range of 96. The checks below look only at the
    // number of segments and at the alpha of the first and last, so that value does not matter.
    pill.isPitchWheel = false;
    pill.managerBendRange = 2;
    const auto segments = pill.getSegments();
    ASSERT_EQ (segments.size(), 4u);
    EXPECT_FLOAT_EQ (segments[0].alphaFactor, 0.62f) << "the manager part is dimmed";
    EXPECT_FLOAT_EQ (segments[3].alphaFactor, 1.0f);
}

TEST_F (OutputModePillText, isGreenForPitchWheelAndTheAccentForMpeAndOpensTheSettingsOnAnyButton)
{
    GlimmerodeAudioProcessorEditor::OutputModePill pill;
    pill.isPitchWheel = true;
    EXPECT_EQ (pill.getModeColour(), juce::Colour (34, 197, 94));
    pill.isPitchWheel = false;
    // Both colours are made opaque before they are compared, so the pill may use the accent at a
    // different alpha.
    EXPECT_EQ (pill.getModeColour().withAlpha (1.0f), ThemeManager::instance().getAccentColour().withAlpha (1.0f));

    int opened = 0;
    pill.onClick = [&] { ++opened; };
    pill.setSize (100, 24);
    // Only presses are sent, so the settings must open without waiting for a release, once for
    // each button.
    pill.mouseDown (mouseAt (pill, { 5.0f, 5.0f }, rightButton));
    pill.mouseDown (mouseAt (pill, { 5.0f, 5.0f }, leftButton));
    EXPECT_EQ (opened, 2);
}
