// The CAL and TRIG pages' buttons and switches on a real panel, and what a running quick calibration
// draws over the page: the overlay with its prompt, its "No input" warning when frames stop, the
// FIX of a clip hint, opening and closing the guided setup, the vowel REDO's choice of hold, RESET,
// "Triggers active", the pad type and the kit toasts.
#include "pianoroll/core/PianoRollEditor.h"
#include "support/PicturesForPeople.h"
#include "voice/panel/PanelTestSupport.h"

#include "voice/VoiceCalibration.h"
#include "voice/VoiceEngine.h"
#include "voice/InputRecorder.h"
#include "pianoroll/core/RollCoreSteps.h"

using namespace paneltest;

namespace
{
// The fixture's helpers cover the two ways these tests look at the panel: the state a control
// leaves behind, and the colours found in a painted image. Time is mostly driven by hand. A test
// calls the panel's timerCallback() itself, so a tick count such as "seven ticks without a frame"
// is exact and needs no waiting.
class PageControls : public PanelFixture
{
protected:
    juce::String toastTitle() { return editor->getPianoRoll()->getToastTitle(); }
    /** A button's click arrives as a message. */
    static void clickAndWait (juce::Button& button)
    {
        button.triggerClick();
        // Returning without this pump would let a test check the state before the click's handler
        // had run. The panel's own timer may also tick during the 30 ms, so a test that cannot
        // bear a stray tick calls onClick() directly instead.
        pumpMessages (30);
    }
    VoiceCalibration& calibration() { return processor->getVoiceCalibration(); }

    /** Counts the pixels of a row band that are close to a colour. */
    static int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // The whole && chain is the condition of the ?:, so a pixel adds 1 only if all
                // three channels are within 23 of the target; alpha is ignored. Against EF4444
                // (239, 68, 68) a text edge of (220, 60, 60) counts, with differences of 19, 8 and
                // 8, while white fails on green and blue. The slack lets slightly blended glyph
                // edges count.
                n += std::abs (c.getRed() - colour.getRed()) < 24 && std::abs (c.getGreen() - colour.getGreen()) < 24
                             && std::abs (c.getBlue() - colour.getBlue()) < 24 ? 1 : 0;
            }
        return n;
    }

    /** The overlay's header row: the top 16 pixels of its content. */
    static juce::Rectangle<int> overlayHeader (const VoiceSettingsComponent& p)
    {
        // The first reduction gives the overlay's box inside the page, the same one the overlay
        // test takes its corner pixel from; the second is the padding inside that box. The first
        // scales with the UI and the other numbers are plain pixels.
        return p.pageArea.reduced (p.scaled (10)).reduced (10, 6).withHeight (16);
    }
};

// Fills in enough of a pad for the panel to treat it as taught. The trigger test depends on this:
// with the untaught pad, switching triggers on leaves the engine off, and with this one the engine
// starts to listen.
TriggerPad taughtPad()
{
    TriggerPad pad;
    pad.name = "Kick";
    pad.takeCount = pad.tmplN = 4;
    pad.simLo = 0.8f;
    pad.tmpl[0] = 1.0f;
    return pad;
}
} // namespace

TEST_F (PageControls, aRunningQuickCalibrationDrawsItsOverlayOverEveryTabAndWarnsWhenFramesStop)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    const juce::Colour overlayFill (0xFF0B1322);
    // The bottom-right corner of a rectangle lies just outside its last pixel, so the point moves
    // 3 px inwards. There it meets the bare fill, away from the prompt and the hold squares, which
    // is why an exact colour comparison works.
    const auto spot = p.pageArea.reduced (p.scaled (10)).getBottomRight().translated (-3, -3);

    ASSERT_FALSE (calibration().isRunning());
    EXPECT_NE (paintPanel (p).getPixelAt (spot.x, spot.y), overlayFill) << "idle: no overlay";

    calibration().begin();
    p.timerCallback();
    auto image = paintPanel (p);
    EXPECT_EQ (image.getPixelAt (spot.x, spot.y), overlayFill);
    EXPECT_EQ (pixelsNear (image, overlayHeader (p), juce::Colour (0xFFEF4444)), 0) << "frames may still come";
    EXPECT_GT (pixelsNear (image, overlayHeader (p), juce::Colours::white), 20) << "the step's prompt";

    // Frames keep arriving while the singer pauses: no warning.
    PitchTracker::Frame quiet;
    // Ten ticks are more than the seven that raise the warning further down. The count staying at
    // 0 therefore shows that each frame resets it, and not merely that too little time has passed.
    for (int tick = 0; tick < 10; ++tick)
    {
        calibration().processFrame (quiet, 48000.0, 256);
        p.timerCallback();
    }
    EXPECT_EQ (p.calStallTicks, 0);

    // No frames for seven ticks: the prompt turns into the red warning.
    for (int tick = 0; tick < 7; ++tick)
        p.timerCallback();
    EXPECT_EQ (p.calStallTicks, 7);
    image = paintPanel (p);
    testpictures::keep (image, "quick-calibration-no-input");
    EXPECT_GT (pixelsNear (image, overlayHeader (p), juce::Colour (0xFFEF4444)), 20) << "No input - check the mic below";

    // The holds: the overlay counts them for the current vowel.
    const auto header = overlayHeader (p);
    // The hold squares are drawn at the right end of the header row, so only its last 40 pixels
    // are searched for green.
    const auto holdSquares = header.withLeft (header.getRight() - 40);
    // Mode and take count are written straight into the calibration, which skips the steps before
    // the vowels and leaves only the drawing under test.
    calibration().mode.store (VoiceCalibration::kVoice);
    int greenPerHold = 0;
    for (const int done : { 1, 2 })
    {
        calibration().currentTake.store (done);
        // The stall count still stands at 7 from the warning above. A fresh frame before the tick
        // clears it, so the header is drawn in its normal state and not as the red warning.
        calibration().processFrame (quiet, 48000.0, 256);
        p.timerCallback();
        image = paintPanel (p);
        const int green = pixelsNear (image, holdSquares, juce::Colour (0xFF22C55E));
        if (done == 1)
            greenPerHold = green;
        else
        {
            // The first pass's count serves as the unit for the second, so the size of a square
            // need not be known exactly: if one hold gives 49 green pixels, two must give 98. This
            // also catches a first square that changes or vanishes when the second appears.
            EXPECT_EQ (green, 2 * greenPerHold) << "two holds done";
        }
    }
    EXPECT_GE (greenPerHold, 25) << "a 7 x 7 square per hold";
    testpictures::keep (image, "quick-calibration-holds");

    // Finished: the measured profile becomes current, the menu is rebuilt, the overlay goes.
    calibration().profile.name = "Adult male";
    calibration().mode.store (VoiceCalibration::kDone);
    // The flag goes up last, once the profile's name and the mode are in place, because the single
    // tick that follows takes the result over into the editor and the menu.
    calibration().finished.store (true);
    p.timerCallback();
    EXPECT_EQ (editor->currentVoiceProfile.name, "Adult male");
    EXPECT_EQ (p.profileBox.getSelectedId(), 1) << "the profile menu shows the new profile";
    EXPECT_NE (paintPanel (p).getPixelAt (spot.x, spot.y), overlayFill);
}

TEST_F (PageControls, fixLowersTheGainByTheAdviceAndHidesTheHint)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    auto& rec = processor->getRecorder();
    rec.autoGain = false;
    // Set silently, so the recorder does not hear of the 3 dB. The later check of inputGainDb can
    // then only be met by the change that FIX itself makes: 3 - 6 = -3 dB.
    p.gainKnob.setValue (3.0, juce::dontSendNotification);
    // A held peak at full scale is what makes the next tick work out its advice of a 6 dB cut and
    // show the button.
    rec.peakHold = 1.0f;
    p.timerCallback();
    ASSERT_FLOAT_EQ (p.recommendedGainCutDb, 6.0f);
    ASSERT_TRUE (p.fixGainButton.isVisible());
    EXPECT_EQ (p.fixGainButton.getTooltip(), "Lower the input gain by the recommended amount.");

    p.fixGainButton.onClick();   // at once: a tick would see the held clip and raise the hint again
    EXPECT_DOUBLE_EQ (p.gainKnob.getValue(), -3.0);
    EXPECT_FLOAT_EQ (rec.inputGainDb.load(), -3.0f) << "the knob's change reaches the recorder";
    EXPECT_EQ (p.gainWarningLevel, 0);
    EXPECT_FALSE (p.fixGainButton.isVisible());

    p.recommendedGainCutDb = 0.0f;
    p.fixGainButton.onClick();
    EXPECT_DOUBLE_EQ (p.gainKnob.getValue(), -3.0) << "no advice, no change";
}

TEST_F (PageControls, theVowelRedoPicksTheHoldUnderWayThenTheLastOneAndOtherwiseNothing)
{
    auto& p = openPanel();
    editor->previewMonitor = true;
    p.guidedSection = CalibrationSection::vowels;
    p.setActiveTab (VoiceSettingsComponent::tabCal);
    // With every hold marked as done and holding data, the one flag that a redo clears tells which
    // hold it picked.
    p.holdDone.fill (true);
    p.holdHasData.fill (true);
    auto& redo = p.stepRedoButtons[0];

    p.lastHold = -1;
    // Hold 4 is next in line but not being sung, so it must not be taken for the one to redo.
    p.nextHold = 4;
    redo.onClick();
    EXPECT_TRUE (p.holdDone[4]) << "nothing running and no hold chosen: nothing to redo";
    EXPECT_FALSE (p.guidedTakeRunning);

    p.lastHold = 6;
    redo.onClick();
    EXPECT_FALSE (p.holdDone[6]) << "the hold last taken";
    EXPECT_EQ (p.nextHold, 6);
    EXPECT_TRUE (p.guidedTakeRunning) << "and a pass starts for it";

    // The redo above cleared hold 6, so it is marked as done again. Otherwise the check that the
    // next redo leaves it alone could not succeed.
    p.holdDone[6] = p.holdHasData[6] = true;
    p.nextHold = 2;
    // Voiced ticks are what make hold 2 count as under way. lastHold is still 6, so both
    // candidates exist now and the redo has to choose between them.
    p.holdVoicedTicks = 5;
    redo.onClick();
    EXPECT_FALSE (p.holdDone[2]) << "a hold already being sung wins over the last one";
    EXPECT_TRUE (p.holdDone[6]);
    EXPECT_TRUE (p.guidedTakeRunning);

    // RESET ends the pass and forgets every hold.
    clickAndWait (p.resetButton);
    EXPECT_FALSE (p.guidedTakeRunning);
    EXPECT_EQ (p.guidedTakeSection, -1);
    EXPECT_TRUE (std::none_of (p.holdHasData.begin(), p.holdHasData.end(), [] (bool b) { return b; }));
    EXPECT_EQ (p.lastHold, -1);
    EXPECT_EQ (toastTitle(), "Calibration cleared");
    EXPECT_EQ (p.startGuidedButton.getButtonText(), "START GUIDED SETUP");
}

TEST_F (PageControls, startOpensTheFirstUnfinishedSectionAndExitClosesIt)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabCal);
    // The setup may already be open when the CAL tab appears. The same button opens and closes it,
    // so one click here gives the test a closed setup to start from.
    if (p.guidedSetupOpen)
        clickAndWait (p.startGuidedButton);
    ASSERT_EQ (p.startGuidedButton.getButtonText(), "START GUIDED SETUP");

    clickAndWait (p.startGuidedButton);
    EXPECT_TRUE (p.guidedSetupOpen);
    EXPECT_EQ (p.startGuidedButton.getButtonText(), "EXIT");
    EXPECT_EQ (p.guidedSection, 0) << "nothing measured: the levels first";
    EXPECT_FALSE (p.sectionCards[0].isEmpty());

    clickAndWait (p.startGuidedButton);
    EXPECT_FALSE (p.guidedSetupOpen);
    EXPECT_EQ (p.startGuidedButton.getButtonText(), "START GUIDED SETUP");
}

TEST_F (PageControls, theSectionCardsExplainThemselvesOnHover)
{
    auto& p = openPanel();
    p.guidedSection = -1;
    p.setActiveTab (VoiceSettingsComponent::tabCal);
    // The cards' rectangles come from the page's layout. An empty one would have a meaningless
    // centre, and the hover below would then test nothing.
    ASSERT_FALSE (p.sectionCards[1].isEmpty());
    p.mouseMove (mouseAt (p, p.sectionCards[1].getCentre().toFloat()));
    EXPECT_TRUE (p.getTooltip().startsWith ("Two 5-second captures")) << p.getTooltip();
    EXPECT_EQ (p.calHoverSection, 1);
    EXPECT_EQ (p.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    p.mouseMove (mouseAt (p, p.recordPillArea.getCentre().toFloat()));
    EXPECT_TRUE (p.getTooltip().startsWith ("RECORD: arms a take"));
    EXPECT_EQ (p.calHoverSection, -1);
}

TEST_F (PageControls, triggersOffDisarmsAndSilencesAndOnListensOnlyWithATaughtPad)
{
    auto& p = openTrigTab();
    editor->previewMonitor = false;
    // A click flips the toggle, so it needs a known start. It is set silently to keep the handler
    // from running before the first click.
    p.triggersActiveToggle.setToggleState (false, juce::dontSendNotification);

    clickAndWait (p.triggersActiveToggle);   // on, the only pad untaught
    // The singer's wish is remembered even though the engine cannot follow it yet; the two flags
    // differ for as long as no pad is taught.
    EXPECT_TRUE (editor->triggersActiveRemembered);
    EXPECT_FALSE (engine().triggersActive.load());

    // Writing the pad directly tells the engine nothing. The off and on clicks that follow are
    // what publish the kit, and that is when the taught pad starts to count.
    p.pads[0] = taughtPad();
    clickAndWait (p.triggersActiveToggle);   // off
    clickAndWait (p.triggersActiveToggle);   // on again: the kit is published, the engine listens
    EXPECT_TRUE (engine().triggersActive.load());
    EXPECT_GE (engine().triggerKitCount.load(), 1);

    // Arming a capture makes the panel take hold of the voice input. Switching triggers off has to
    // undo both, or the input would stay on with nothing using it.
    clickAndWait (p.takeCaptureButton);
    ASSERT_TRUE (p.takeCaptureArmed);
    ASSERT_TRUE (p.panelHoldsVoiceInput);
    clickAndWait (p.triggersActiveToggle);   // off while capture is armed
    EXPECT_FALSE (p.takeCaptureArmed);
    EXPECT_FALSE (p.panelHoldsVoiceInput) << "the input the capture switched on is given back";
    EXPECT_FALSE (engine().triggersActive.load());
    EXPECT_FALSE (editor->triggersActiveRemembered);
}

TEST_F (PageControls, aPadTypeSetsItsGuardAndTheSameTypeAgainPublishesNothing)
{
    auto& p = openTrigTab();
    // 120 ms is neither the Kick's value nor close to it, so the 45 ms below can only come from
    // choosing the type.
    p.pads[0].guardMs = 120.0f;
    p.refreshPadEditor();
    p.padTypeBox.setSelectedId (2, juce::sendNotificationSync);   // Kick
    EXPECT_FLOAT_EQ (p.pads[0].guardMs, 45.0f);
    EXPECT_DOUBLE_EQ (p.padGuardKnob.getValue(), 45.0);

    const int seq = engine().triggerKitSeq.load();
    // JUCE sends no change for an id that is already selected. The box is therefore moved away and
    // back in silence and the handler called by hand, which gives it a type equal to the pad's
    // own. The publish counter must then stay where it was.
    p.padTypeBox.setSelectedId (1, juce::dontSendNotification);
    p.padTypeBox.setSelectedId (2, juce::dontSendNotification);
    p.padTypeBox.onChange();   // Kick again
    EXPECT_EQ (engine().triggerKitSeq.load(), seq);

    p.padTypeBox.setSelectedId (1, juce::sendNotificationSync);   // Auto keeps the guard
    EXPECT_FLOAT_EQ (p.pads[0].guardMs, 45.0f);

    // In a ComboBox, id 0 means that nothing is selected. The engine's value must not fall below
    // 1, so 0 gives 1, 1 gives 1 and 3 gives 3.
    for (const int id : { 0, 1, 3 })
    {
        p.identitySpeedBox.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (engine().trigWait.load(), juce::jmax (id, 1)) << id;
    }
}

TEST_F (PageControls, aSavedKitIsNamedInItsToastAndSaveKitOverwritesIt)
{
    auto& p = openTrigTab();
    const auto kit = documents.getChildFile ("Beat.glkit");
    ASSERT_TRUE (p.saveKitAs (kit));
    EXPECT_EQ (editor->getPianoRoll()->getToastMessage(), "Beat.glkit");

    p.pads[0].name = "Boom";
    // Blanks the toast left by the first save, so that the title checked below must come from the
    // button's own save.
    editor->getPianoRoll()->showToast ("", "");
    clickAndWait (p.saveKitButton);   // the open kit is overwritten without a chooser
    EXPECT_EQ (toastTitle(), "Kit saved");
    EXPECT_TRUE (kit.loadFileAsString().contains ("Boom"));
}

TEST_F (PageControls, turningLiveTraceOffClearsTheTraceOnTheRollAtOnce)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabOut);
    auto& roll = *editor->getPianoRoll();
    p.liveTraceToggle.setToggleState (true, juce::sendNotificationSync);
    roll.appendVoiceFrame (1.0, 60.0f, 60.2f, -1.0f, 0, -1.0f, -1.0f, -1.0f);
    ASSERT_FALSE (RollCoreSteps { roll }.getVoiceTrace().empty());

    // The synchronous notification runs the toggle's handler inside this call. No message is
    // pumped before the checks, so the trace has to be cleared by the handler itself and not by a
    // later tick.
    p.liveTraceToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (editor->voiceTrace);
    EXPECT_FALSE (roll.isLiveTraceOn());
    EXPECT_TRUE (RollCoreSteps { roll }.getVoiceTrace().empty()) << "no editor tick in between";
}

TEST_F (PageControls, roundTripSendsTheTestNoteArmsTheProbeAndShowsTheDelayOrThatNothingCameBack)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    auto& rec = processor->getRecorder();
    auto preview = [this]
    {
        // The output buffer is emptied first, so each call returns only what the preview ring has
        // gathered since the last one. The bytes are copied because the next call clears the
        // buffer they came from.
        processor->getBlockMidiOut().clear();
        processor->drainPreviewRing ({ false, false });
        std::vector<std::vector<juce::uint8>> out;
        for (const auto metadata : processor->getBlockMidiOut())
            out.emplace_back (metadata.data, metadata.data + metadata.numBytes);
        return out;
    };
    using Bytes = std::vector<std::vector<juce::uint8>>;

    // It sits on the delay figure's row, at its right end, on INPUT only.
    ASSERT_TRUE (p.roundTripButton.isVisible());
    EXPECT_EQ (p.roundTripButton.getY(), p.delayLabel.getY());
    EXPECT_GE (p.roundTripButton.getX(), p.delayLabel.getRight());
    // Throws away whatever opening the panel may have queued; the first case would otherwise find
    // extra messages ahead of the test note.
    preview();

    struct Case
    {
        const char* what;
        double heardAfterMs;   // < 0: nothing comes back
        juce::String caption;
    };
    const Case cases[] = {
        { "the click comes back 25 ms later", 25.0, "RT 25.0 ms" },
        { "nothing comes back within 3 s", -1.0, "RT: not heard" },
    };
    // Both cases use the same panel, one after the other, so the second also shows that a click
    // resets the ticks and replaces the caption left by the first.
    for (const auto& c : cases)
    {
        clickAndWait (p.roundTripButton);
        EXPECT_TRUE (rec.latencyArmed.load()) << c.what;
        EXPECT_EQ (rec.latencyTicks.load(), 0) << c.what;
        // All on MIDI channel 16: a pitch bend with data 0x00 0x40, which is 0x40 x 128 = 8192 or
        // no bend, and then note 81 at full velocity. The bend comes first so that the note starts
        // at its true pitch.
        EXPECT_EQ (preview(), (Bytes { { 0xEF, 0x00, 0x40 }, { 0x9F, 81, 127 } })) << c.what;

        if (c.heardAfterMs >= 0.0)
        {
            // What the capture thread leaves when the click crosses the probe's threshold.
            rec.latencyTicks.store (p.roundTripStartTicks
                                    + (std::int64_t) (c.heardAfterMs / 1000.0 * (double) juce::Time::getHighResolutionTicksPerSecond()));
            // The time is stored before the probe is disarmed. In the opposite order a disarmed
            // probe could be seen with its ticks still 0 and no time to show.
            rec.latencyArmed.store (false);
            p.timerCallback();
        }
        else
        {
            for (int tick = 0; tick < 3 * VoiceSettingsComponent::kTimerHz; ++tick)
                p.timerCallback();
            EXPECT_FALSE (rec.latencyArmed.load()) << c.what;
        }
        EXPECT_EQ (p.roundTripButton.getButtonText(), c.caption) << c.what;
        EXPECT_EQ (preview(), (Bytes { { 0x8F, 81, 0 } })) << c.what << ": the test note ends";
        // One more tick after the answer must send nothing, since the note-off belongs to the end
        // of the measurement and not to each tick that follows.
        p.timerCallback();
        EXPECT_TRUE (preview().empty()) << c.what << ": and only once";
    }

    p.setActiveTab (VoiceSettingsComponent::tabTrack);
    EXPECT_FALSE (p.roundTripButton.isVisible());
}

TEST_F (PageControls, hitTripArmsTheTriggerLatencyTestAndShowsTheTimeOrThatNothingCameBack)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabTrig);
    auto& engine = processor->getVoiceEngine();

    // It sits on the trigger delay's row, at its right end, on TRIG only.
    ASSERT_TRUE (p.hitTripButton.isVisible());
    EXPECT_EQ (p.hitTripButton.getY(), p.delayLabel.getY());
    EXPECT_GE (p.hitTripButton.getX(), p.delayLabel.getRight());

    struct Case
    {
        const char* what;
        float result;          // what the analysis leaves; -1: no second hit at all
        int ticks;
        juce::String caption;
    };
    // The first two results settle the test on the next tick. The third writes the same -1 that
    // the click has just set, so only the panel's own count of ticks can end the wait.
    const Case cases[] = {
        { "the drum comes back 40 ms after the hit", 40.0f, 1, "HIT 40.0 ms" },
        { "the engine gives up after its 900 frames", -2.0f, 1, "HIT: not heard" },
        { "no hit is made within 10 s", -1.0f, 10 * VoiceSettingsComponent::kTimerHz, "HIT: not heard" },
    };
    for (const auto& c : cases)
    {
        // A leftover from an earlier measurement. If the click did not replace it with -1, the
        // next tick could show 12 ms as the new answer.
        engine.latencyResultMs.store (12.0f);
        clickAndWait (p.hitTripButton);
        EXPECT_TRUE (engine.latencyArmed.load()) << c.what;
        EXPECT_FLOAT_EQ (engine.latencyResultMs.load(), -1.0f) << c.what << ": an old result is not shown";
        EXPECT_EQ (p.hitTripButton.getButtonText(), "LISTENING...") << c.what;

        // Only the result is written and the armed flag is left set, so the last check of the loop
        // shows that the panel disarms the engine, also when it gives up waiting.
        engine.latencyResultMs.store (c.result);
        if (c.ticks > 1)
        {
            // Half-way (the panel's own timer may tick while the click is delivered).
            for (int tick = 0; tick < c.ticks / 2; ++tick)
                p.timerCallback();
            EXPECT_EQ (p.hitTripButton.getButtonText(), "LISTENING...") << c.what << ": still waiting";
        }
        // Carries on from the half already ticked. At 30 ticks a second, for example, the long
        // case runs 150 ticks above and 150 here, while the one-tick cases start from 0.
        for (int tick = c.ticks > 1 ? c.ticks / 2 : 0; tick < c.ticks; ++tick)
            p.timerCallback();
        EXPECT_EQ (p.hitTripButton.getButtonText(), c.caption) << c.what;
        EXPECT_FALSE (engine.latencyArmed.load()) << c.what;
    }

    p.setActiveTab (VoiceSettingsComponent::tabInput);
    EXPECT_FALSE (p.hitTripButton.isVisible());
}
