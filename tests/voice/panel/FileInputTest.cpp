// An audio file as the voice input on a real panel: dropping files, the decode and the switch to
// FILE, the pitch range read from the file, the transport read-out, the Trash with HOME in a temp
// folder, and the take row beside it.
#include "pianoroll/core/PianoRollEditor.h"
#include "support/PicturesForPeople.h"
#include "voice/panel/PanelTestSupport.h"
#include "voice/panel/VoiceFileInputState.h"

#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"

#include <cstdlib>

using namespace paneltest;

namespace
{
// The fixture works with real audio files, made by the sox command-line tool in the test's
// documents folder, so sox has to be installed for the tests that call soxTone.
class FileInput : public PanelFixture
{
protected:
    /** A mono sine of `seconds` at `hz` made by sox. */
    juce::File soxTone (const juce::String& name, double seconds, double hz = 220.0, const char* volume = "0.5")
    {
        const auto file = documents.getChildFile (name);
        juce::ChildProcess sox;
        // Without an input file (-n), sox generates the tone itself. The output is 16-bit at 44.1
        // kHz, so a recorder prepared at 48 kHz also has to convert the rate.
        juce::StringArray args ({ "sox", "-n", "-r", "44100", "-c", "1", "-b", "16" });
        args.add (file.getFullPathName());
        args.addArray ({ "synth", juce::String (seconds).toRawUTF8(), "sine", juce::String (hz).toRawUTF8(), "vol", volume });
        EXPECT_TRUE (sox.start (args));
        // The file is complete only when the process has ended, so the caller must not get it
        // earlier.
        sox.waitForProcessToFinish (10000);
        EXPECT_TRUE (file.existsAsFile()) << "sox made no " << name;
        return file;
    }

    /** Pumps messages until the condition holds or 10 s pass. */
    bool waitFor (std::function<bool()> condition)
    {
        // The condition is tested before each pump, so one that already holds costs no time, and
        // once more on return, so the last pump counts too.
        for (int i = 0; i < 500 && ! condition(); ++i)
            pumpMessages (20);
        return condition();
    }

    juce::String toastTitle() { return editor->getPianoRoll()->getToastTitle(); }
    juce::String toastMessage() { return editor->getPianoRoll()->getToastMessage(); }
};

// Only pitch and confidence are set; these are enough for the range to count the frame.
PitchTracker::Frame confidentFrame (float pitch)
{
    PitchTracker::Frame f;
    f.pitch = pitch;
    f.confidence = 0.9f;
    return f;
}
} // namespace

TEST_F (FileInput, aTextAndAWavDroppedTogetherLoadTheWavAndSwitchToFile)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    ASSERT_TRUE (processor->getRecorder().prepare (48000.0, false));   // the rate the file is decoded to
    const auto wav = soxTone ("sung.wav", 0.5);
    const auto text = documents.getChildFile ("notes.txt");
    text.replaceWithText ("not audio");
    ASSERT_FALSE (p.isInterestedInFileDrag ({ text.getFullPathName() }));
    // One usable file is enough for the drop to be accepted, even though the text file comes first
    // in the list.
    ASSERT_TRUE (p.isInterestedInFileDrag ({ text.getFullPathName(), wav.getFullPathName() }));

    p.filesDropped ({ text.getFullPathName(), wav.getFullPathName() }, 5, 5);
    // This message is up as soon as the drop returns, while the decoded file arrives later,
    // through the messages pumped below.
    EXPECT_EQ (toastTitle(), "Loading sung.wav...");
    auto& rec = processor->getRecorder();
    ASSERT_TRUE (waitFor ([&] { return rec.fileMode.load(); })) << toastTitle();
    EXPECT_EQ (rec.filePath, wav.getFullPathName());
    EXPECT_GT (rec.getFileLength(), 0);
    // Either title is right: when the file gives enough confident frames, the message about the
    // range replaces the one about loading.
    EXPECT_TRUE (toastTitle() == "Loaded: sung.wav" || toastTitle() == "Range set from file") << toastTitle();
    EXPECT_TRUE (p.playButton.isVisible());

    // Called by hand to bring the transport read-out up to date without waiting for the timer.
    p.timerCallback();
    EXPECT_EQ (p.fileLabel.getText(), "0:00.0 / 0:00.5  sung.wav");
    EXPECT_FALSE (p.fileInput->filePeaks.empty()) << "the overview strip has its peaks";

    // Back to MIC while the file holds a note: its note-off goes out at once.
    engine().releaseRequested = false;
    engine().heldNote = 62;
    // Anything still waiting in the preview queue would otherwise come out below and could be
    // mistaken for the note-off of the switch.
    processor->discardWaitingPreviews();
    p.setFileInputMode (false);
    auto& out = processor->getBlockMidiOut();
    out.clear();
    // The note-off waits in the preview queue until this moves it to the block's MIDI output,
    // which was emptied just before.
    processor->drainPreviewRing ({});
    bool noteOff = false;
    for (const auto metadata : out)
        noteOff = noteOff || (metadata.getMessage().isNoteOff() && metadata.getMessage().getNoteNumber() == 62);
    EXPECT_TRUE (noteOff) << "the sounding note ends with the switch";
    EXPECT_EQ (engine().getHeldNote(), -1);
    EXPECT_TRUE (engine().releaseRequested.load());
    EXPECT_FALSE (rec.fileMode.load());
    EXPECT_FALSE (p.playButton.isVisible());
}

TEST_F (FileInput, theRangeFromAFileIsItsFourthAndNinetySixthPercentileWidenedByThree)
{
    auto& p = openPanel();
    std::vector<PitchTracker::Frame> frames;
    // Sorted, index 4 is the last of the five 60s and index 96 the first of the four 72s. One
    // place further in, either end would read 66, so the test pins the exact positions. Widened by
    // three semitones, the range is 57 to 75.
    for (int i = 0; i < 100; ++i)   // 60 at the 4th percentile, 72 at the 96th
        frames.push_back (confidentFrame (i < 5 ? 60.0f : i < 96 ? 66.0f : 72.0f));
    frames.push_back (confidentFrame (20.0f));    // below the trusted notes
    frames.push_back (PitchTracker::Frame {});    // unvoiced

    p.applyRangeFromFile (frames, 0);
    EXPECT_FLOAT_EQ (engine().pitchRangeLow.load(), 57.0f);
    EXPECT_FLOAT_EQ (engine().pitchRangeHigh.load(), 75.0f);
    EXPECT_FLOAT_EQ (editor->currentVoiceProfile.pitchLoNote, 57.0f) << "the editor remembers the range";
    EXPECT_FLOAT_EQ (editor->currentVoiceProfile.pitchHiNote, 75.0f);
    EXPECT_EQ (toastTitle(), "Range set from file");
    // Octaves are numbered with note 60 as C5, so 57 is A4 and 75 is D#6.
    EXPECT_TRUE (toastMessage().startsWith ("A4 to D#6")) << toastMessage();

    // One frame short of the 30 needed. Had they counted, the low end would have become 47, so the
    // 40 set next shows whether anything was changed.
    std::vector<PitchTracker::Frame> spoken (29, confidentFrame (50.0f));
    engine().pitchRangeLow = 40.0f;
    p.applyRangeFromFile (spoken, 0);
    EXPECT_FLOAT_EQ (engine().pitchRangeLow.load(), 40.0f) << "under 30 confident frames change nothing";
}

TEST_F (FileInput, trashMovesTheTakeAndForgetsItOnlyWhenItWasTheEditorsLastTake)
{
    // A fresh home without any Trash folder yet, as on a machine where nothing was trashed.
    const auto home = juce::File::createTempFile ("trash-home");
    // createTempFile only picks an unused name, so the folder still has to be made.
    ASSERT_TRUE (home.createDirectory());
    // Copied into a string before setenv runs, because the pointer from getenv may no longer be
    // valid after the variable changes.
    const juce::String oldHome (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    auto& p = openPanel();
    const auto take = soxTone ("take_1.wav", 0.2);
    editor->lastTakeFile = take.getFullPathName();
    p.takeRow.refreshOverview();
    // The overview has 90 values whatever the length of the take.
    EXPECT_EQ (p.takeRow.getPeaks().size(), 90u);

    p.trashLastTake();
    EXPECT_FALSE (take.existsAsFile());
    EXPECT_TRUE (editor->lastTakeFile.isEmpty());
    EXPECT_EQ (toastTitle(), "Moved to Trash: take_1.wav");
    // The pattern leaves room for a suffix, in case the Trash stores the file under a slightly
    // different name.
    EXPECT_EQ (home.getChildFile (".local/share/Trash/files").findChildFiles (juce::File::findFiles, false, "take_1*.wav").size(), 1)
        << "recoverable from the Trash under HOME";

    p.trashLastTake();   // nothing left to move: nothing happens
    EXPECT_EQ (toastTitle(), "Moved to Trash: take_1.wav");
    // HOME belongs to the whole process, so it has to be put back before later tests run, and
    // before the folder it points to is deleted.
    setenv ("HOME", oldHome.toRawUTF8(), 1);
    home.deleteRecursively();
}

TEST_F (FileInput, theTakeRowDragsAndRevealsOnlyATakeThatExists)
{
    auto& p = openPanel();
    auto& row = p.takeRow;
    juce::StringArray dragged;
    juce::File revealed;
    // The two hooks record what would be dragged or shown, so no system drag starts and no file
    // manager opens.
    row.dragOutFiles = [&] (const juce::StringArray& files) { dragged = files; };
    row.revealFile = [&] (const juce::File& f) { revealed = f; };

    editor->lastTakeFile = documents.getFullPathName();   // a folder is no take
    row.setBounds (0, 0, 300, 22);
    row.mouseDrag (mouseAt (row, { 10.0f, 10.0f }, leftButton));
    row.mouseDoubleClick (mouseAt (row, { 10.0f, 10.0f }, leftButton, 2));
    EXPECT_TRUE (dragged.isEmpty());
    EXPECT_EQ (revealed, juce::File());

    // 0.05 s at 44.1 kHz is 2205 samples, while 90 separate windows of 256 would need 23040.
    const auto silent = soxTone ("quiet.wav", 0.05, 220.0, "0.0");   // shorter than 90 windows of 256
    editor->lastTakeFile = silent.getFullPathName();
    row.refreshOverview();
    ASSERT_EQ (row.getPeaks().size(), 90u) << "overlapping windows still give 90 values";
    // The tone is made at zero volume, so the peaks must stay near zero even where windows
    // overlap.
    for (float peak : row.getPeaks())
        EXPECT_LT (peak, 0.001f);
    row.mouseDrag (mouseAt (row, { 10.0f, 10.0f }, leftButton));
    row.mouseDoubleClick (mouseAt (row, { 10.0f, 10.0f }, leftButton, 2));
    EXPECT_EQ (dragged, juce::StringArray (silent.getFullPathName()));
    EXPECT_EQ (revealed, silent);
}

TEST_F (FileInput, theStripsButtonsLoopPanAndSeekAndTheMiddleButtonScrubsFromTheGateArea)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    auto& rec = processor->getRecorder();
    ASSERT_TRUE (rec.prepare (48000.0, false));
    // No file is decoded here. Length and mode are set by hand, which is all the strip needs for
    // its layout and for turning pixels into samples.
    rec.fileLength = 480000;   // ten seconds
    rec.fileMode = true;
    p.resized();
    const auto strip = p.fileOverviewArea;
    // The tolerances below are one pixel's worth of samples, 480000 / width, so a very narrow
    // strip would make them meaningless.
    ASSERT_GT (strip.getWidth(), 100);
    const juce::ModifierKeys middle (juce::ModifierKeys::middleButtonModifier);
    // Turns a fraction of the strip's width into a point at its middle height, so the gestures
    // read as positions in the visible part of the file.
    const auto at = [&] (double fraction) { return juce::Point<float> ((float) strip.getX() + (float) (fraction * strip.getWidth()), (float) strip.getCentreY()); };
    // Press, one move and release, all with the same button. The move is a single jump, so the
    // result depends only on the two end points.
    const auto gesture = [&] (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys button)
    {
        p.mouseDown (mouseAt (p, from, button));
        p.mouseDrag (mouseAt (p, to, button));
        p.mouseUp (mouseAt (p, to, button));
    };

    // Right drag: the loop range, in samples of the whole file.
    gesture (at (0.6), at (0.2), rightButton);
    EXPECT_TRUE (rec.loopEnabled.load());
    EXPECT_NEAR ((double) rec.loopStart.load(), 0.2 * 480000, 480000.0 / strip.getWidth() + 1);
    EXPECT_NEAR ((double) rec.loopEnd.load(), 0.6 * 480000, 480000.0 / strip.getWidth() + 1);
    EXPECT_FALSE (p.fileInput->fileRangeDrag) << "the release ends the drag";
    {
        const auto image = paintPanel (p);
        testpictures::keep (image, "file-strip-loop");
        // The whole file is in view here, so the loop start maps straight to a pixel: about a
        // fifth of the way along the strip.
        const int edge = strip.getX() + (int) (strip.getWidth() * (double) rec.loopStart.load() / 480000.0);
        int yellow = 0;
        for (int x = edge - 1; x <= edge + 2; ++x)
        {
            // Red minus blue is near zero for greys and large for yellow. Four columns are
            // searched, as rounding may put the line a pixel to either side.
            const auto c = image.getPixelAt (x, strip.getY() + 1);
            yellow = std::max (yellow, c.getRed() - c.getBlue());
        }
        EXPECT_GT (yellow, 60) << "the loop's edge is drawn where it starts";
    }

    // A right click that does not move clears the loop; a drag under 50 ms leaves the range.
    const auto start = rec.loopStart.load();
    rec.fileLength = 960;   // 20 ms in all
    // Eight tenths of 20 ms is 16 ms, under the 50 ms minimum. Had it been accepted, the start
    // would have moved to about sample 96.
    gesture (at (0.1), at (0.9), rightButton);
    EXPECT_EQ (rec.loopStart.load(), start);
    // The length goes back to ten seconds before the click, so the following checks again work
    // with the real scale.
    rec.fileLength = 480000;
    click (p, at (0.5), rightButton);
    EXPECT_FALSE (rec.loopEnabled.load());

    // Middle drag pans a zoomed view and stops at the file's ends.
    p.fileInput->fileViewStart = 0.4;
    // The view spans a fifth of the file, so dragging a quarter of the strip to the left moves it
    // by 0.25 * 0.2 = 0.05, from 0.4 to 0.45.
    p.fileInput->fileViewEnd = 0.6;
    gesture (at (0.5), at (0.25), middle);
    EXPECT_NEAR (p.fileInput->fileViewStart, 0.45, 1e-3);
    EXPECT_NEAR (p.fileInput->fileViewEnd, 0.65, 1e-3);
    gesture (at (0.0), at (1.0), middle);
    EXPECT_NEAR (p.fileInput->fileViewStart, 0.25, 1e-3) << "a whole strip to the right shows one span earlier";
    // From 0.25 the first of these two drags leads to 0.05 and the second would lead to -0.15. The
    // view stops at 0 and keeps its width of 0.2 instead of being cut.
    gesture (at (0.0), at (1.0), middle);
    gesture (at (0.0), at (1.0), middle);
    EXPECT_DOUBLE_EQ (p.fileInput->fileViewStart, 0.0);
    EXPECT_NEAR (p.fileInput->fileViewEnd, 0.2, 1e-9) << "the span survives the stop";

    // Left press seeks within the view; the wheel zooms about the mouse; a double click shows it all.
    click (p, at (0.5));
    EXPECT_NEAR ((double) rec.filePos.load(), 0.1 * 479999, 480000.0 * 0.2 / strip.getWidth() + 1);
    // One wheel step up narrows the view by a factor of 1.35, from 0.2 to about 0.148.
    p.mouseWheelMove (mouseAt (p, at (0.5)), juce::MouseWheelDetails { 0.0f, 1.0f, false, false, false });
    EXPECT_NEAR (p.fileInput->fileViewEnd - p.fileInput->fileViewStart, 0.2 / 1.35, 1e-6);
    p.mouseDoubleClick (mouseAt (p, at (0.5), leftButton, 2));
    EXPECT_DOUBLE_EQ (p.fileInput->fileViewStart, 0.0);
    EXPECT_DOUBLE_EQ (p.fileInput->fileViewEnd, 1.0);

    // The middle button scrubs 15 ms per pixel from the gate-drag area.
    ASSERT_FALSE (p.gateDragArea.isEmpty());
    // One second in, at 48 kHz, so the scrub has room on both sides and does not run into the
    // start of the file.
    rec.seekFile (48000);
    const float gateOn = engine().gateOn.load(), gateOff = engine().gateOff.load();
    const auto centre = p.gateDragArea.getCentre().toFloat();
    // Ten pixels to the right are 150 ms, or 7200 samples at 48 kHz. The five pixels upward are
    // there because this area also drags the gates, which must not follow the middle button.
    gesture (centre, centre.translated (10.0f, -5.0f), middle);
    EXPECT_EQ (rec.filePos.load(), 48000 + 7200);
    EXPECT_FALSE (p.fileInput->fileScrubDrag);
    EXPECT_EQ (engine().gateOn.load(), gateOn) << "a scrub moves no gate";
    EXPECT_EQ (engine().gateOff.load(), gateOff);
}

TEST_F (FileInput, theTakeRowOffersTheEditorsTakeWhileItExistsElseTheProcessorsTakePathAsItIs)
{
    auto& p = openPanel();
    auto& row = p.takeRow;
    const auto kept = soxTone ("kept.wav", 0.2);
    const auto last = soxTone ("take_2.wav", 0.1);
    processor->takePath = kept.getFullPathName();

    struct Case
    {
        // The editor's path counts only when it names an existing file, so a folder or a missing
        // file falls through to the processor's path. That one is returned without any check, so a
        // caller may get a path to nothing.
        const char* what;
        juce::String editorPath, processorPath, expected;
    };
    const juce::String missing = documents.getChildFile ("gone.wav").getFullPathName();
    const Case cases[] = {
        { "the editor's take exists", last.getFullPathName(), kept.getFullPathName(), last.getFullPathName() },
        { "the editor's take file is missing", missing, kept.getFullPathName(), kept.getFullPathName() },
        { "the editor names a folder", documents.getFullPathName(), kept.getFullPathName(), kept.getFullPathName() },
        { "no editor take", {}, kept.getFullPathName(), kept.getFullPathName() },
        { "the processor's path is taken unchecked", missing, missing, missing },
        { "both empty", {}, {}, {} },
    };
    for (const auto& c : cases)
    {
        editor->lastTakeFile = c.editorPath;
        processor->takePath = c.processorPath;
        EXPECT_EQ (row.currentTakePath(), c.expected) << c.what;
    }

    // Deleting the editor's take: the next tick rebuilds the overview from the processor's file.
    editor->lastTakeFile = last.getFullPathName();
    processor->takePath = kept.getFullPathName();
    // Builds the overview from the editor's take while it still exists, so the refresh after the
    // deletion has to notice that the source has changed.
    row.refreshOverview();
    ASSERT_TRUE (last.deleteFile());
    row.refreshOverview();
    EXPECT_EQ (row.getPeaks().size(), 90u);
    juce::StringArray dragged;
    row.dragOutFiles = [&] (const juce::StringArray& files) { dragged = files; };
    row.setBounds (0, 0, 300, 22);
    // The editor still names the deleted file. The row works out its path again for the drag and
    // so offers the processor's take.
    row.mouseDrag (mouseAt (row, { 10.0f, 10.0f }, leftButton));
    EXPECT_EQ (dragged, juce::StringArray (kept.getFullPathName()));
}
