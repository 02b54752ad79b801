// The Scan Audio panel a dropped audio file opens and the spectrogram panel over the scan: what they
// show, what their presses hand the processor's scanner, the extraction of a generated melody and
// the Brush's way through a locked panel.
#include "PaintRecorder.h"
#include "RollGestureSupport.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "pianoroll/panels/SpectrogramNoteExtraction.h"
#include "theme/UiFonts.h"
#include "voice/TestAudioFiles.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/paint/RollSpectrogramTrace.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

using namespace RollTestSupport;

namespace
{
// Sample rate of every file written here. The expected column counts are worked out from it as
// well.
constexpr double kRate = 44100.0;

// The using lines make editor members public for the tests. Menus are caught in showRollMenu, so
// no window opens and nothing waits for a click.
class ScanRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::processor;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::cardBounds;
    using PianoRollEditor::stamp;
    using PianoRollEditor::spectrogramTrace;
    using PianoRollEditor::cursors;

    /** Menus are taken here instead of opening a window; a test answers them. */
    void showRollMenu (juce::PopupMenu menu, juce::Point<int>, int, std::function<void (int)> onResult) override
    {
        menus.push_back (std::move (menu));
        answers.push_back (std::move (onResult));
    }

    // Both lists grow together: answers[i] belongs to menus[i], and calling it with an item's id
    // is the same as choosing that item.
    std::vector<juce::PopupMenu> menus;
    std::vector<std::function<void (int)>> answers;
};

// Entries with id 0, such as separators, are left out. A ticked item gets " *" appended, so one
// comparison covers texts, order and tick.
std::vector<juce::String> itemTexts (const juce::PopupMenu& menu)
{
    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID != 0)
            texts.push_back (it.getItem().text + (it.getItem().isTicked ? " *" : ""));
    return texts;
}

/** Tones one after another, each `seconds` long and followed by `gap` seconds of silence. */
std::vector<float> melody (const std::vector<int>& notes, double seconds, double gap = 0.0)
{
    std::vector<float> out;
    for (const int note : notes)
    {
        // Equal temperament with key 69 at 440 Hz: key 57, twelve below, gives 440 * 2^-1 = 220
        // Hz.
        const double hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        const auto n = (size_t) (seconds * kRate);
        for (size_t i = 0; i < n; ++i)
        {
            // Fades each tone in and out over 441 samples, 10 ms at this rate. A hard edge would
            // click and spread energy over all frequencies in the spectrogram.
            const double fade = std::min (1.0, std::min ((double) i, (double) (n - i)) / 441.0);
            out.push_back ((float) (0.5 * fade * std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / kRate)));
        }
        // The silence follows the last tone too, so three tones of 0.5 s with a gap of 0.2 s last
        // 2.1 s.
        out.insert (out.end(), (size_t) (gap * kRate), 0.0f);
    }
    return out;
}

// Runs the message loop in slices of 5 ms, at most 3000 of them, about 15 s. Results posted to the
// message thread would never arrive if the test merely slept. The final call reports whether the
// condition held or time ran out.
bool pumpUntil (const std::function<bool()>& condition)
{
    for (int i = 0; i < 3000 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return condition();
}

// Drives the two panels by their own layouts: a test asks for the rectangles, presses their
// centres and then looks at the scanner, the panel state or the recorded painting. Layouts are
// computed from the current state, so one fetched before a section opens or the size changes no
// longer fits.
class ScanPanelsTest : public ProcessorRollTest<ScanRoll>
{
protected:
    void TearDown() override
    {
        // A scan may still be running when a test ends, so it is waited for before the fixture
        // takes the processor and the roll away.
        waitForScan();
        // Back to the first section only, because the sections are a user setting and would carry
        // over into the next test.
        UserSettings::instance().setScanPanelSections (1);
        ProcessorRollTest<ScanRoll>::TearDown();
    }

    SpectrogramScanner& scanner() { return roll->processor->getSpectrogramScanner(); }
    ScanPanelsState& state() { return ScanPanelsState::of (*roll); }

    // Computed afresh from the roll's size and the kind of processor it has now, since the
    // stand-alone panel has one row more.
    ScanAudioPanelLayout scanLayout()
    {
        const bool standalone = roll->processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone;
        return ScanPanels::layoutScanAudioPanel (roll->getLocalBounds(), standalone, currentUiScaleFactor());
    }

    SpectrogramPanelLayout panelLayout()
    {
        return ScanPanels::layoutSpectrogramPanel (RollCoordinateSteps { *roll }.getGridArea(), state(), scanner(), UserSettings::instance().scanPanelSections,
                                                   currentUiScaleFactor());
    }

    void cancelScanAudio() { press (scanLayout().cancel.getCentre()); }
    // Stands in for the keys in the BPM field: true takes the text as Return does, false drops it
    // as Escape does.
    void commitBpm (bool apply) { ScanPanels::commitSpectrogramBpmField (*roll, scanner(), apply); }

    // Writes one channel into the test's temporary folder and returns the full path, ready for
    // drop().
    juce::String writeAudio (const juce::String& name, const std::vector<float>& samples)
    {
        const auto file = temp.file (name);
        EXPECT_TRUE (testfiles::write (file, testfiles::Format::wav, kRate, { samples }));
        return file.getFullPathName();
    }

    // Gives up after 4000 sleeps of 5 ms, about 20 s. It sleeps without running the message loop,
    // so timer work of the roll does not happen during the wait; a test that needs it calls
    // timerCallback() itself.
    void waitForScan()
    {
        for (int i = 0; i < 4000 && scanner().isScanning(); ++i)
            juce::Thread::sleep (5);
        ASSERT_FALSE (scanner().isScanning());
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressRollAt (*roll, at, mods);
    }

    // A left-button event for drags and releases. It carries the current position and the place of
    // the press, and counts as dragged.
    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> pressedAt)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                 0.0f, 0.0f, roll.get(), roll.get(), now, pressedAt, now, 1, true };
    }

    /** Opens the panel by dropping the file, as the file drop does. */
    void drop (const juce::String& path)
    {
        roll->filesDropped ({ path }, 300, 300);
        paintRollOnce (*roll);
    }

    /** A spectrogram of silence from beat 0 to 8, so that the panel shows without decoding. */
    void showSilentScan()
    {
        // 64 columns is far fewer than any scan in these tests gives, so the number also shows
        // later whether this placeholder was replaced.
        scanner().setImageExtent (0.0, 8.0, 64);
        paintRollOnce (*roll);
    }

    testfiles::TempFolder temp;
};

/** With ROLL_PICTURES=<folder> set, keeps the painted roll there for a look. */
void keepPicture (const juce::Image& image, const juce::String& name)
{
    // Does nothing unless the variable is set, so a normal run writes no pictures.
    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("ROLL_PICTURES", {}); folder.isNotEmpty())
    {
        const auto file = juce::File (folder).getChildFile (name);
        file.deleteFile();   // an output stream appends to what is there
        juce::PNGImageFormat().writeImageToStream (image, *file.createOutputStream());
    }
}

// A point on a slider's track at middle height. A fraction above 1 lies beyond the right end,
// which the drag test uses.
juce::Point<float> along (juce::Rectangle<float> track, float fraction)
{
    return { track.getX() + fraction * track.getWidth(), track.getCentreY() };
}
} // namespace

//==================================================================================================
TEST_F (ScanPanelsTest, ADroppedWavOpensScanAudioWithThreeRowsInAHostAndFourStandAlone)
{
    const auto path = writeAudio ("melody.wav", melody ({ 60 }, 0.2));
    // A text file is not taken, so the panel stays shut.
    roll->filesDropped ({ temp.file ("notes.txt").getFullPathName() }, 300, 300);
    EXPECT_FALSE (roll->panelFlags.scanAudioPanelOpen);

    drop (path);
    ASSERT_TRUE (roll->panelFlags.scanAudioPanelOpen);
    EXPECT_EQ (state().scanAudioPath, path);
    EXPECT_FALSE (scanner().isScanning()) << "a drop asks first";

    auto l = scanLayout();
    EXPECT_EQ (l.rowCount, 3);
    // A fixed 276 plus 44 per row, times the scale: 408 units with three rows and 452 with four.
    EXPECT_FLOAT_EQ (l.body.getHeight(), (276.0f + 3.0f * 44.0f) * l.s);
    // An empty rectangle means the switch is not offered, so no press can hit it.
    EXPECT_TRUE (l.tempoSwitchHit.isEmpty());
    {
        const RecordedPaint painted (*roll);
        EXPECT_TRUE (painted.recorder->wrote ("melody.wav", l.body));
        EXPECT_FALSE (painted.recorder->wrote (temp.folder.getFileName(), l.body)) << "only the name after the last /";
        EXPECT_TRUE (painted.recorder->wrote ("Voice, whistle, leads - sharpest motion", l.body));
        EXPECT_FALSE (painted.recorder->wrote ("Match project tempo", l.body));
    }
    cancelScanAudio();

    // The wrapper type applies to the processor built next. It is set just before the construction
    // and cleared straight after, so that later processors do not come out stand-alone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    GlimmerodeAudioProcessor standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    roll->setProcessor (&standalone);
    drop (path);
    l = scanLayout();
    EXPECT_EQ (l.rowCount, 4);
    EXPECT_FLOAT_EQ (l.body.getHeight(), (276.0f + 4.0f * 44.0f) * l.s);
    EXPECT_FALSE (l.tempoSwitchHit.isEmpty());
    const RecordedPaint painted (*roll);
    EXPECT_TRUE (painted.recorder->wrote ("Match project tempo", l.body));
    keepPicture (painted.image, "scan-audio.png");
    cancelScanAudio();
    // The roll has to return to the fixture's processor before the local one is destroyed at the
    // end of the test.
    roll->setProcessor (processor.get());
}

// Detail is written to the scanner's settings the moment its button is pressed, so Cancel cannot
// take it back. Channel and tempo switch belong to the panel and start anew with each drop.
TEST_F (ScanPanelsTest, TheDetailChoiceOutlivesCancelWhileEachOpeningResetsChannelAndTempoSwitch)
{
    const auto path = writeAudio ("a.wav", melody ({ 69 }, 0.2));
    drop (path);
    auto l = scanLayout();
    // The fifth button sets detail 3, so a button's index is not the detail value.
    press (l.details[4].getCentre());   // "8K"
    press (l.channels[2].getCentre());
    EXPECT_EQ (scanner().settings.detail, 3);
    EXPECT_EQ (state().scanAudioChannel, 2);

    press (l.body.getCentre());          // inside, on nothing
    EXPECT_TRUE (roll->panelFlags.scanAudioPanelOpen);
    press (l.cancel.getCentre());
    EXPECT_FALSE (roll->panelFlags.scanAudioPanelOpen);
    EXPECT_FALSE (scanner().isScanning());
    EXPECT_EQ (scanner().settings.detail, 3);

    drop (path);
    EXPECT_EQ (state().scanAudioChannel, 0);
    EXPECT_FALSE (state().scanAudioMatchTempo);
    EXPECT_EQ (scanner().settings.detail, 3);
    EXPECT_TRUE (RecordedPaint (*roll).recorder->wrote ("Deep bass - very time-smeared"));
    cancelScanAudio();
}

// Each case types a tempo, may press the switch and scans, then compares three tempos: the one
// given for the audio, the one the scan used and the one of the transport.
TEST_F (ScanPanelsTest, ScanHandsTheTypedTempoAndChannelToTheScannerAndOnlyTheStandAloneAppMatchesItsTransport)
{
    const auto path = writeAudio ("b.wav", melody ({ 69 }, 0.2));

    struct Case
    {
        bool standalone;
        const char* typed;
        bool match;
        double audioBpm, scanTempo, transport;
    };
    // An empty field and "0" both mean no tempo, stored as -1. Only the last case, stand-alone
    // with a tempo and the switch on, moves scan and transport from 120 to 90; a switch without a
    // tempo changes nothing.
    const Case cases[] {
        { false, "", false, -1.0, 120.0, 120.0 },
        { false, "0", false, -1.0, 120.0, 120.0 },
        { false, "90", true, 90.0, 120.0, 120.0 },   // a host has no switch to press
        { true, "", true, -1.0, 120.0, 120.0 },
        { true, "90", false, 90.0, 120.0, 120.0 },
        { true, "90", true, 90.0, 90.0, 90.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.standalone ? "stand-alone " : "host ") + "\"" + c.typed + "\"" + (c.match ? " + Match" : ""));
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                   : juce::AudioProcessor::wrapperType_Undefined);
        // A new processor for each case, so settings and transport from the case before cannot
        // leak in.
        GlimmerodeAudioProcessor owner;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        roll->setProcessor (&owner);

        drop (path);
        const auto l = scanLayout();
        press (l.channels[1].getCentre());
        state().scanAudioBpmField->setText (c.typed);
        if (c.match)
        {
            // In a host the switch has no area, so the press goes to the first row instead and
            // must have no effect on the tempo.
            const auto at = l.tempoSwitchHit.isEmpty() ? l.rows[0].getCentre() : l.tempoSwitch.getCentre();
            press (at);
        }
        press (l.scan.getCentre());

        auto& s = owner.getSpectrogramScanner();
        EXPECT_FALSE (roll->panelFlags.scanAudioPanelOpen);
        EXPECT_EQ (s.settings.audioBpm, c.audioBpm);
        EXPECT_EQ (s.settings.channel, 1);
        EXPECT_EQ (s.getTempo(), c.scanTempo);
        EXPECT_EQ (owner.getOwnPlayHead().tempo.load(), c.transport);
        // The scan belongs to owner, which dies at the end of this round. It has to finish and the
        // roll has to be handed back first.
        for (int i = 0; i < 4000 && s.isScanning(); ++i)
            juce::Thread::sleep (5);
        roll->setProcessor (processor.get());
    }
}

TEST_F (ScanPanelsTest, AClickOutsideClosesWithoutScanningAndReachesNothingElse)
{
    drop (writeAudio ("c.wav", melody ({ 69 }, 0.2)));
    const auto outside = juce::Point<float> (xOfBeat (0.5), yOfPitch (72));
    // Both checks secure the test's meaning: the point is off the panel and the Pencil is active,
    // so a click that got through would draw a note.
    ASSERT_FALSE (scanLayout().body.contains (outside));
    ASSERT_EQ (roll->tool, PianoRollTool::pencil);

    press (outside);
    EXPECT_FALSE (roll->panelFlags.scanAudioPanelOpen);
    EXPECT_FALSE (scanner().isScanning());
    EXPECT_TRUE (sequence().getNotes().empty());

    // A missing file closes the panel without a scan.
    drop (temp.file ("gone.wav").getFullPathName());
    // The drop does not look for the file, so the panel opens for a missing one as well; only Scan
    // finds that out.
    ASSERT_TRUE (roll->panelFlags.scanAudioPanelOpen);
    press (scanLayout().scan.getCentre());
    EXPECT_FALSE (roll->panelFlags.scanAudioPanelOpen);
    EXPECT_FALSE (scanner().isScanning());
}

// Twenty seconds of audio keep the scan busy while the panel is opened again and the settings are
// changed under it.
TEST_F (ScanPanelsTest, DetailChosenWhileAScanRunsDoesNotReachThatScan)
{
    // The panel reopens while a scan runs; its detail buttons write the scanner's settings at once.
    // The running scan works on the copy it was started with: 512-sample windows every 128 samples.
    const auto path = writeAudio ("long.wav", melody ({ 57 }, 20.0));
    drop (path);
    press (scanLayout().scan.getCentre());
    ASSERT_TRUE (scanner().isScanning());

    drop (path);
    const auto l = scanLayout();
    press (l.details[4].getCentre());   // "8K"
    // Changed directly on the settings, as a second value that the running scan must not pick up.
    scanner().settings.tuneHz = 460.0f;
    press (l.cancel.getCentre());
    EXPECT_TRUE (scanner().isScanning()) << "the change came after the scan had ended: nothing was shown";
    waitForScan();

    // One column for each full window: (882000 - 512) / 128 = 6886.6, cut to 6886, plus the first
    // one, makes 6887. The 8K window would give another count.
    const int hops = (int) ((20.0 * kRate - 512.0) / 128.0) + 1;
    EXPECT_EQ (scanner().getColumnCount(), hops) << "the 512-sample analysis, one column per hop";
    const auto magnitudes = scanner().copyMagnitudes();
    // The middle of the file lies inside the steady tone, far from its fades.
    const int column = scanner().getColumnCount() / 2;
    // Magnitudes are stored column after column, kRows values each, so this is the start of the
    // chosen column.
    const auto* col = magnitudes.data() + (size_t) column * SpectrogramScanner::kRows;
    // The loudest row tells the pitch: row 0 is key 21 with four rows to a semitone, so key 57 is
    // row 144. Tuning to 460 Hz would shift it by about three rows, more than the tolerance of
    // one.
    EXPECT_NEAR ((double) (std::max_element (col, col + SpectrogramScanner::kRows) - col), (57 - 21) * 4.0, 1.0)
        << "tuned at 440 Hz, as when the scan started";
}

//==================================================================================================
TEST_F (ScanPanelsTest, SpectrogramSlidersShowAndSetTheirValues)
{
    // 31 sets the lowest five bits, one for each section, so all of them are open and every slider
    // has a place.
    UserSettings::instance().setScanPanelSections (31);
    roll->setSize (kDefaultRollWidth, 900);   // every section open is taller than the default grid
    showSilentScan();
    auto l = panelLayout();
    ASSERT_TRUE (l.shown);
    EXPECT_FALSE (roll->cardBounds->scanPanelBounds.isEmpty());
    // The Focus text is twice the value: 0.18 reads 36%.
    EXPECT_TRUE (RecordedPaint (*roll).recorder->wrote ("36%", l.sliderRows[ScanPanels::focusSlider])) << "Focus 0.18";

    struct Case
    {
        int slider;
        float fraction;
        const char* shown;
    };
    // A position along the track with the text it must give. The threshold runs from -90 to 0 dB,
    // and Blur shows twice the fraction, so 0.4 gives 0.8. Focus at 0.375 reads 37%: the half
    // percent is cut off.
    const Case cases[] {
        { ScanPanels::thresholdSlider, 0.0f, "-90 dB" }, { ScanPanels::thresholdSlider, 1.0f, "0 dB" },
        { ScanPanels::brightnessSlider, 0.5f, "50%" },  { ScanPanels::blurSlider, 0.4f, "0.8" },
        { ScanPanels::focusSlider, 0.375f, "37%" },      { ScanPanels::chokeSlider, 0.25f, "25%" },
        { ScanPanels::opacitySlider, 0.75f, "75%" },   { ScanPanels::smoothingSlider, 0.5f, "50%" },
    };
    const auto targets = ScanPanels::targetsOf (*roll->processor, state());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        l = panelLayout();
        press (along (l.sliders[(size_t) c.slider], c.fraction));
        // No release comes between the cases, so each press has to take over from the slider
        // before it.
        EXPECT_EQ (state().spectrogramActiveSlider, c.slider);
        EXPECT_EQ (ScanPanels::sliderText (c.slider, targets), c.shown);
        EXPECT_TRUE (RecordedPaint (*roll).recorder->wrote (c.shown, l.sliderRows[(size_t) c.slider]));
    }

    // A drag moves the slider pressed last, past its end too; the release lets it go.
    const auto track = panelLayout().sliders[ScanPanels::opacitySlider];
    press (along (track, 0.5f));
    // The drag ends a whole track length beyond the right end; the value stops at 1 instead of
    // growing with the distance.
    roll->mouseDrag (event (along (track, 2.0f), along (track, 0.5f)));
    EXPECT_FLOAT_EQ (scanner().settings.opacity, 1.0f);
    roll->mouseUp (event (along (track, 2.0f), along (track, 0.5f)));
    EXPECT_EQ (state().spectrogramActiveSlider, -1);
}

// Steps are pressed more often than their range allows, so the value has to stop at the end and
// not run on or wrap. The channel does the opposite and goes round.
TEST_F (ScanPanelsTest, AlignStepsStopAtTheirEndsAndChannelCyclesWithARescanEach)
{
    UserSettings::instance().setScanPanelSections (1 << ScanPanels::alignSection);
    showSilentScan();
    const auto l = panelLayout();
    const auto times = [this] (int n, juce::Rectangle<float> r) { for (int i = 0; i < n; ++i) press (r.getCentre()); };

    // Six presses up end at +4; ten presses down would then reach -6 but stop at -4.
    times (6, l.octaveSteps[1]);
    EXPECT_EQ (scanner().settings.octaveShift, 4);
    EXPECT_TRUE (RecordedPaint (*roll).recorder->wrote ("+4", l.octaveValue));
    times (10, l.octaveSteps[0]);
    EXPECT_EQ (scanner().settings.octaveShift, -4);
    // First to the upper end at 460 Hz, then with twice as many presses across the whole range to
    // 420 Hz.
    times (25, l.tuneSteps[1]);
    EXPECT_EQ (scanner().settings.tuneHz, 460.0f);
    times (50, l.tuneSteps[0]);
    EXPECT_EQ (scanner().settings.tuneHz, 420.0f);

    // The cycle is both, left, right and back to both, with values 0, 1 and 2. The fourth press
    // proves the wrap and leaves Left selected for the check of the text.
    for (const int expected : { 1, 2, 0, 1 })
    {
        press (l.channelBox.getCentre());
        EXPECT_EQ (scanner().settings.channel, expected);
    }
    EXPECT_TRUE (RecordedPaint (*roll).recorder->wrote ("Left", l.channelBox));

    // The monitor buttons: AUDIO plays the audio alone, MIDI only the notes, BOTH both.
    UserSettings::instance().setScanPanelSections (1 << ScanPanels::playbackSection);
    paintRollOnce (*roll);
    // Fetched after the playback section was opened and painted; the layout from above has only
    // the align section.
    const auto monitor = panelLayout().monitor;
    press (monitor[0].getCentre());
    EXPECT_TRUE (scanner().audioPlayback.load());
    EXPECT_TRUE (roll->processor->audioOnly.load()) << "the processor silences its MIDI while the audio plays alone";
    press (monitor[1].getCentre());
    EXPECT_FALSE (scanner().audioPlayback.load());
    press (monitor[2].getCentre());
    EXPECT_TRUE (scanner().audioPlayback.load());
    // With both playing, the processor must give its notes out again, so the flag set by the first
    // button has to be cleared.
    EXPECT_FALSE (roll->processor->audioOnly.load());
}

TEST_F (ScanPanelsTest, TheFftMenuTheBpmFieldAndTheOffsetPromptSetTheScanner)
{
    UserSettings::instance().setScanPanelSections (1 << ScanPanels::alignSection);
    showSilentScan();
    auto l = panelLayout();

    // The menu is caught by ScanRoll; the ids handed to answers below are the choices.
    press (l.fftButton.getCentre());
    ASSERT_EQ (roll->menus.size(), 1u);
    EXPECT_EQ (itemTexts (roll->menus[0]),
               (std::vector<juce::String> { "512 *", "1024", "2048", "4096", "8192", "BLEND (multi-res 1k-8k)" }));
    // Item ids for the plain sizes lie one above the detail value: id 4 is 4096 by position but
    // sets detail 3, counted from the first entry as 0.
    roll->answers[0] (4);
    EXPECT_EQ (scanner().settings.detail, 3);
    press (panelLayout().fftButton.getCentre());
    roll->answers[1] (6);
    // With BLEND chosen the next menu is longer and ends in the blend modes, so it has to be
    // opened a third time to reach them.
    press (panelLayout().fftButton.getCentre());
    EXPECT_EQ (itemTexts (roll->menus[2]).back(), "Bands - bass long, treble short");
    roll->answers[2] (9);
    EXPECT_EQ (scanner().settings.detail, SpectrogramScanner::kDetailBlend);
    EXPECT_EQ (scanner().settings.blendMode, 2);

    // BPM: Return with 0 unsets it, Escape keeps what was there, a tempo is taken.
    l = panelLayout();
    press (l.bpmBox.getCentre());
    ASSERT_NE (state().spectrogramBpmField, nullptr);
    EXPECT_EQ (state().spectrogramBpmField->getText(), "");
    state().spectrogramBpmField->setText ("128");
    commitBpm (true);
    EXPECT_EQ (state().spectrogramBpmField, nullptr);
    EXPECT_EQ (scanner().settings.audioBpm, 128.0);
    commitBpm (true);   // the focus loss after Return finds no field
    press (l.bpmBox.getCentre());
    // A stored tempo comes back into the field with one decimal, while an unset one left it empty.
    EXPECT_EQ (state().spectrogramBpmField->getText(), "128.0");
    state().spectrogramBpmField->setText ("99");
    // False drops the typed 99, so the 128 from before must still stand.
    commitBpm (false);
    EXPECT_EQ (scanner().settings.audioBpm, 128.0);
    press (l.bpmBox.getCentre());
    state().spectrogramBpmField->setText ("0");
    commitBpm (true);
    EXPECT_EQ (scanner().settings.audioBpm, -1.0);
    EXPECT_TRUE (RecordedPaint (*roll).recorder->wrote ("--", l.bpmBox));

    // Offset: the question starts from the offset with two decimals; OK takes the field (a word
    // reads as 0), Cancel keeps the offset.
    std::vector<juce::String> asked;
    std::function<void (int, const juce::String&)> answer;
    // Replaces the prompt: it notes the text the question starts with and keeps the callback, so
    // the test can answer with either button.
    state().askOffset = [&] (PianoRollEditor& owner, const juce::String& initialText, std::function<void (int, const juce::String&)> done)
    {
        EXPECT_EQ (&owner, roll.get());
        asked.push_back (initialText);
        answer = std::move (done);
    };
    const auto answerOffset = [&] (const juce::String& typed, int button)
    {
        // Emptied first, so that a callback left from the previous question cannot pass for a
        // newly opened one.
        answer = nullptr;
        press (l.offsetBox.getCentre());
        ASSERT_TRUE (answer != nullptr) << "the Offset box asks";
        answer (button, typed);
    };
    answerOffset (" 2.5 ", 1);
    EXPECT_DOUBLE_EQ (scanner().settings.offsetBeats, 2.5);
    EXPECT_TRUE (RecordedPaint (*roll).recorder->wrote ("2.50 b", l.offsetBox));
    answerOffset ("7", 0);
    EXPECT_DOUBLE_EQ (scanner().settings.offsetBeats, 2.5) << "Cancel keeps the offset";
    answerOffset ("soon", 1);
    EXPECT_EQ (scanner().settings.offsetBeats, 0.0);
    // The third question starts from 2.50 again, because the cancelled 7 was never stored.
    EXPECT_EQ (asked, (std::vector<juce::String> { "0.00", "2.50", "2.50" }));

}

// The same point on the title strip is pressed unlocked and then locked. First the panel takes the
// press and drags; afterwards the press goes to the grid below and draws a note.
TEST_F (ScanPanelsTest, ALockedPanelLetsAPencilClickThroughAndStillOffersUnlock)
{
    showSilentScan();
    const auto strip = panelLayout().titleStrip;
    const auto at = juce::Point<float> (strip.getX() + 30.0f, strip.getCentreY());

    press (at);
    EXPECT_TRUE (sequence().getNotes().empty());
    EXPECT_TRUE (state().spectrogramPanelDragging);
    // Far more than the roll's size to the right and up, so the panel has to stop in the grid's
    // top right corner.
    roll->mouseDrag (event ({ at.x + 5000.0f, at.y - 5000.0f }, at));
    roll->mouseUp (event ({ at.x + 5000.0f, at.y - 5000.0f }, at));
    EXPECT_FALSE (state().spectrogramPanelDragging);
    const auto grid = RollCoordinateSteps { *roll }.getGridArea().toFloat();
    const auto moved = panelLayout().body;
    EXPECT_EQ (moved.getRight(), grid.getRight()) << "kept inside the grid";
    EXPECT_EQ (moved.getY(), grid.getY());
    // Puts the panel back to where it was, so that the point lies on its title strip again for the
    // presses below.
    state().spectrogramPanelOffset = {};
    paintRollOnce (*roll);

    press (at, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (roll->menus.size(), 1u);
    EXPECT_EQ (itemTexts (roll->menus[0]), (std::vector<juce::String> { "Hide Settings", "Lock" }));
    // Id 2 is the Lock item.
    roll->answers[0] (2);
    ASSERT_TRUE (roll->panelFlags.spectrogramPanelLocked);
    paintRollOnce (*roll);

    press (at);
    roll->mouseUp (event (at, at));
    EXPECT_EQ (sequence().getNotes().size(), 1u) << "the Pencil drew under the locked panel";
    EXPECT_FALSE (state().spectrogramPanelDragging);

    // A right press still reaches the locked panel. Its menu holds the way back, now named Unlock.
    press (at, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (itemTexts (roll->menus.back()), (std::vector<juce::String> { "Hide Settings", "Unlock" }));
}

// The panel's presses take a right press anywhere inside the panel for its menu, a slider's row as
// much as the title strip: the hint over the whole panel names it ("Right-click: hide settings or
// lock the panel"), and a right press on a slider leaves the slider's value alone.
TEST_F (ScanPanelsTest, ARightPressOnASliderRowOpensThePanelsMenuAndLeavesTheSlider)
{
    showSilentScan();
    const auto l = panelLayout();
    const auto row = l.sliders[0];
    ASSERT_FALSE (row.isEmpty());
    // Without this the press could land on the title strip and would say nothing about slider
    // rows.
    ASSERT_FALSE (l.titleStrip.contains (row.getCentre())) << "the slider lies in the panel's body";
    const auto before = scanner().settings.thresholdDb;

    press (row.getCentre(), juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (roll->menus.size(), 1u);
    EXPECT_EQ (itemTexts (roll->menus[0]), (std::vector<juce::String> { "Hide Settings", "Lock" }));
    EXPECT_EQ (scanner().settings.thresholdDb, before) << "the right press set no value";
}

// Three separate tones should give exactly three notes. The first half runs the extraction to its
// end, the second interrupts it.
TEST_F (ScanPanelsTest, ExtractAddsAGeneratedMelodyInOneUndoStepAndASecondClickCancels)
{
    drop (writeAudio ("tune.wav", melody ({ 60, 64, 67 }, 0.5, 0.2)));
    press (scanLayout().scan.getCentre());
    waitForScan();
    paintRollOnce (*roll);
    const auto extract = panelLayout().extract;
    ASSERT_FALSE (extract.isEmpty());
    UserSettings::instance().setScanPanelSections (31);
    roll->setSize (kDefaultRollWidth, 900);
    keepPicture (RecordedPaint (*roll).image, "spectrogram-panel.png");
    // Size and sections were changed only for the picture. Both go back, because the extract
    // rectangle was taken from the layout before the change and is pressed below.
    roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
    UserSettings::instance().setScanPanelSections (1);
    paintRollOnce (*roll);

    sequence().clearUndoHistory();
    press (extract.getCentre());
    ASSERT_NE (state().noteExtraction, nullptr);
    // The notes are added from the message loop some time after the click, so the test pumps until
    // the first arrive.
    ASSERT_TRUE (pumpUntil ([this] { return ! sequence().getNotes().empty(); }));

    const auto notes = sequence().getNotes();
    std::set<int> pitches;
    for (const auto& n : notes)
        pitches.insert (n.noteNumber);
    EXPECT_TRUE (pitches.count (60) && pitches.count (64) && pitches.count (67));
    EXPECT_EQ (notes.size(), 3u);
    EXPECT_EQ (roll->getToastTitle(), juce::String ((int) notes.size()) + " notes extracted");
    // One undo takes all three notes away and leaves nothing more to undo, which shows that they
    // were added together.
    sequence().undo();
    EXPECT_TRUE (sequence().getNotes().empty());
    EXPECT_FALSE (sequence().canUndo()) << "one undo step";

    // A second click while it runs cancels it: nothing arrives. A longer scan keeps the job busy
    // for a while, so that the second click finds it running.
    std::vector<float> longer;
    // Six rounds of four tones, each 1.25 s with its gap, make 30 s of audio.
    for (int i = 0; i < 6; ++i)
    {
        const auto part = melody ({ 60, 64, 67, 72 }, 1.0, 0.25);
        longer.insert (longer.end(), part.begin(), part.end());
    }
    drop (writeAudio ("longer.wav", longer));
    press (scanLayout().scan.getCentre());
    waitForScan();
    paintRollOnce (*roll);
    press (extract.getCentre());
    // Confirms that the job is still busy; otherwise the next click would start a second
    // extraction instead of cancelling the first.
    ASSERT_TRUE (state().noteExtraction->getJob()->isRunning());
    press (extract.getCentre());
    pumpUntil ([this] { return ! state().noteExtraction->getJob()->isRunning(); });
    // Keeps the message loop going a little longer, so that notes posted late would show up before
    // the check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (sequence().getNotes().empty());
}

// Dragging along a tone in the spectrogram writes it as a note. Both tools go through the same
// steps: first with Ctrl, which must not trace, then without.
TEST_F (ScanPanelsTest, ABrushOrPencilStrokeOverTheSpectrogramTracesItsMelodyInOneUndoStep)
{
    drop (writeAudio ("line.wav", melody ({ 62 }, 2.0)));   // four beats of D4 at 120 bpm
    press (scanLayout().scan.getCentre());
    waitForScan();
    paintRollOnce (*roll);
    const juce::Point<float> from { xOfBeat (0.5), yOfPitch (62) };
    ASSERT_TRUE (RollHitTestSteps { *roll }.hitTestSpectrogram (from.x, from.y));
    ASSERT_FALSE (state().traceEnabled) << "the panel's Trace switch is not needed";

    for (const auto tool : { PianoRollTool::brush, PianoRollTool::pencil })
    {
        SCOPED_TRACE (tool == PianoRollTool::brush ? "Brush" : "Pencil");
        roll->tool = tool;
        sequence().clearUndoHistory();
        press (from, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
        EXPECT_FALSE (roll->spectrogramTrace->spectrogramTraceActive) << "Ctrl keeps the tool's own stroke";
        roll->mouseUp (event (from, from));
        // The stroke with Ctrl may have left notes behind. They are removed from the sequence and
        // from the roll's copy, so that the traced note can be counted alone.
        sequence().clearNotes();
        roll->syncNotesFromModel();
        sequence().clearUndoHistory();
        const auto before = sequence().getNotes().size();

        press (from);
        ASSERT_TRUE (roll->spectrogramTrace->spectrogramTraceActive);
        EXPECT_TRUE (roll->getMouseCursor() == roll->cursors->brushCursor);
        auto at = from;
        for (int step = 1; step <= 10; ++step)
        {
            // Ten steps of a quarter beat, from 0.5 to 3.0, swaying 2 px up and down like a hand.
            // The result must still be a single note on key 62.
            at = { xOfBeat (0.5 + 0.25 * step), yOfPitch (62) + (step % 2 == 0 ? 2.0f : -2.0f) };
            roll->mouseDrag (event (at, from));
        }
        EXPECT_FALSE (roll->spectrogramTrace->spectrogramTraceNotes.empty()) << "the stroke shows what it traced while it is drawn";
        roll->mouseUp (event (at, from));

        EXPECT_FALSE (roll->spectrogramTrace->spectrogramTraceActive);
        const auto notes = sequence().getNotes();
        ASSERT_EQ (notes.size(), before + 1);
        EXPECT_EQ (notes.back().noteNumber, 62);
        // The new note also ends up selected.
        EXPECT_TRUE (RollNoteQueries { *roll }.isNoteSelected (notes.back().id));
        sequence().undo();
        EXPECT_EQ (sequence().getNotes().size(), before);
        EXPECT_FALSE (sequence().canUndo()) << "one undo step";
    }
    roll->tool = PianoRollTool::brush;

    // A pitch point over the spectrogram stays the curve's: the press grabs it instead of tracing.
    const int curved = sequence().addNote (makeNote (62, 0.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.0), PitchPoint (1.0, 0.0) }));
    roll->syncNotesFromModel();
    paintRollOnce (*roll);
    press ({ xOfBeat (1.0), yOfPitch (62) });
    EXPECT_FALSE (roll->spectrogramTrace->spectrogramTraceActive);
    EXPECT_TRUE (roll->gesture->pointDragActive);
    EXPECT_EQ (roll->noteSelection.primaryNoteId, curved);
    roll->mouseUp (event ({ xOfBeat (1.0), yOfPitch (62) }, { xOfBeat (1.0), yOfPitch (62) }));
}

// The timer callback notices the end of a scan. It is called by hand at three moments: while the
// scan is running, just after it ended and once more.
TEST_F (ScanPanelsTest, WhenAScanEndsTheRollTurnsToItsPitches)
{
    drop (writeAudio ("low.wav", melody ({ 45 }, 1.0)));
    press (scanLayout().scan.getCentre());
    ASSERT_TRUE (scanner().isScanning());
    const float before = roll->viewModel.scrollKey;
    // Must see the scan running: this is how the roll knows on the later call that one has ended.
    roll->timerCallback();
    waitForScan();
    EXPECT_EQ (roll->viewModel.scrollKey, before) << "nothing moves while the scan runs";

    roll->timerCallback();
    // Four rows to a semitone make a quarter the finest step, hence this tolerance.
    EXPECT_NEAR (ScanPanels::centrePitch (scanner()), 45.0, 0.25);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, ScanPanels::scrollKeyShowing (ScanPanels::centrePitch (scanner()), roll->viewModel.verticalZoom));
    EXPECT_NE (roll->viewModel.scrollKey, before);
    const float shown = roll->viewModel.scrollKey;
    roll->timerCallback();
    EXPECT_EQ (roll->viewModel.scrollKey, shown) << "once per scan";
}

// Both ways stop a running scan, but they leave different things: the X keeps the earlier
// spectrogram and its monitoring, Clear Scan removes both.
TEST_F (ScanPanelsTest, TheProgressCancelBoxAndClearScanStopARunningScanAndClearScanRemovesThePanel)
{
    const auto path = writeAudio ("long.wav", melody ({ 57, 60, 64 }, 6.0));
    struct Case { const char* press; bool clearScan; };
    for (const auto& c : { Case { "the progress card's X", false }, Case { "Clear Scan", true } })
    {
        // Gives the scanner an earlier spectrogram of 64 columns, so it can be told afterwards
        // whether the stopped scan overwrote it.
        showSilentScan();
        drop (path);
        press (scanLayout().scan.getCentre());
        ASSERT_TRUE (scanner().isScanning()) << c.press;
        // Switched on by hand, so that each way of stopping shows whether it leaves the monitoring
        // alone.
        scanner().audioPlayback.store (true);
        paintRollOnce (*roll);   // the progress card places its cancel box
        ASSERT_FALSE (roll->cardBounds->scanCancelBounds.isEmpty()) << c.press;

        press (c.clearScan ? panelLayout().clear.getCentre() : roll->cardBounds->scanCancelBounds.getCentre());
        waitForScan();
        paintRollOnce (*roll);
        // Being stopped by the user does not count as a failed scan.
        EXPECT_FALSE (scanner().hasFailed()) << c.press;
        if (c.clearScan)
        {
            EXPECT_FALSE (panelLayout().shown) << "nothing left to show";
            EXPECT_TRUE (roll->cardBounds->scanPanelBounds.isEmpty());
            EXPECT_FALSE (scanner().audioPlayback.load()) << "the cleared audio is not monitored any more";
        }
        else
        {
            EXPECT_EQ (scanner().getColumnCount(), 64) << "the stopped scan replaced nothing";
            EXPECT_TRUE (scanner().audioPlayback.load());
        }
    }
}

// The first file is long enough to be still scanning when the second is dropped. Name and column
// count must both come from the second.
TEST_F (ScanPanelsTest, ASecondFileDroppedWhileAScanRunsReplacesThatScan)
{
    drop (writeAudio ("long.wav", melody ({ 57 }, 20.0)));
    press (scanLayout().scan.getCentre());
    ASSERT_TRUE (scanner().isScanning());

    drop (writeAudio ("high.wav", melody ({ 81 }, 1.0)));
    ASSERT_TRUE (roll->panelFlags.scanAudioPanelOpen) << "a drop during a scan asks again";
    press (scanLayout().scan.getCentre());
    waitForScan();
    EXPECT_EQ (scanner().getFileName(), "high.wav");
    // (44100 - 512) / 128 = 340.5, cut to 340, plus one makes 341 columns; the 20 s file would
    // have given 6887.
    const int hops = (int) ((1.0 * kRate - 512.0) / 128.0) + 1;
    EXPECT_EQ (scanner().getColumnCount(), hops) << "the second file's analysis, not the first's";
}

// Only the octave steps and the overlay switch have hints of their own. Other places on the panel,
// such as a slider row, the title strip or the tune steps, fall back to the panel's hint.
TEST_F (ScanPanelsTest, HoverNamesTheOctaveStepsAndTheOverlaySwitchAndALockedPanelIsPassedBy)
{
    UserSettings::instance().setScanPanelSections (1 | 4);   // SPECTROGRAM and ALIGN open
    showSilentScan();
    const auto l = panelLayout();
    const juce::String octave ("Octave  |  Shifts the display only - playback and your notes are untouched");
    const juce::String overlay ("Overlay notes  |  Draw the heatmap over your notes instead of under them");
    const juce::String panel ("Scan  |  Right-click: hide settings or lock the panel");
    struct Case { juce::Point<float> at; juce::String hint; };
    for (const auto& c : { Case { l.octaveSteps[0].getCentre(), octave }, Case { l.octaveSteps[1].getCentre(), octave },
                           Case { l.overlaySwitch.getCentre(), overlay }, Case { l.sliderRows[ScanPanels::thresholdSlider].getCentre(), panel },
                           Case { l.titleStrip.getCentre(), panel }, Case { l.tuneSteps[0].getCentre(), panel } })
    {
        // Emptied before each move, so that a hint left from the last place cannot pass for the
        // new one.
        roll->hoverHints->hoverHint.clear();
        roll->mouseMove (event (c.at, c.at));
        EXPECT_EQ (roll->hoverHints->hoverHint, c.hint) << c.at.toString();
    }

    roll->panelFlags.spectrogramPanelLocked = true;
    paintRollOnce (*roll);
    for (const auto at : { l.octaveSteps[0].getCentre(), l.overlaySwitch.getCentre(), l.titleStrip.getCentre() })
    {
        roll->hoverHints->hoverHint.clear();
        roll->mouseMove (event (at, at));
        // What the grid below says instead is left open; the hint just must not be one of the
        // panel's.
        EXPECT_NE (roll->hoverHints->hoverHint, octave) << at.toString();
        EXPECT_NE (roll->hoverHints->hoverHint, overlay) << at.toString();
        EXPECT_NE (roll->hoverHints->hoverHint, panel) << at.toString();
    }
}
