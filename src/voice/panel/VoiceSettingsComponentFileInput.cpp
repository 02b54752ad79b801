// Voice settings panel: an audio file as the voice input. The MIC / FILE switch, the play and
// monitor buttons, dropping or choosing a file, its decode and the pitch range read from it, and the
// file overview strip with its transport read-out.
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/panel/VoiceFileInputState.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "files/FileChoosers.h"
#include "theme/UiFonts.h"
#include "tuning/PitchText.h"
#include "voice/AudioFileJobs.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"

#include <algorithm>

namespace
{
// Stored without the dot, because isVoiceInputAudioFile strips it before comparing.
const juce::StringArray kAudioExtensions { "wav", "aif", "aiff", "mp3", "flac", "ogg" };
// With 8 retries spaced 900 ms apart, the waits for an analysis add up to 7.2 seconds at most.
constexpr int kRangeHop = 256, kRangeAttempts = 8, kRangeRetryMs = 900, kRangeMinimumPitches = 30;
constexpr float kRangeConfidence = 0.6f, kRangeLowestNote = 24.0f, kRangeHighestNote = 108.0f;
constexpr float kRangeMargin = 3.0f, kRangeNarrowest = 5.0f;
constexpr int kMinimumOverviewColumns = 32;
const juce::Colour kMonitorOn (0xff14532d), kMonitorOff (0xff1a2235);
constexpr double kShortestLoopSeconds = 0.05, kScrubSecondsPerPixel = 0.015;

juce::String fileNameOf (const juce::String& path) { return VoiceTakeDragRow::fileNameOf (path); }

juce::String rangeNoteName (int note)
{
    return juce::isPositiveAndBelow (note, 128) ? noteNameForPitch (note) : juce::String();
}
} // namespace

bool isVoiceInputAudioFile (const juce::String& path)
{
    // The comparison ignores case, so "Take.WAV" passes. A path with no extension gives an empty
    // string, which is not in the list.
    return kAudioExtensions.contains (juce::File (path).getFileExtension().trimCharactersAtStart ("."), true);
}

// Keeps the confident pitches strictly between the two note limits, sorts them and drops the outer
// 4 percent at each end, so that a few stray readings cannot stretch the range.
bool pitchRangeFromFrames (const std::vector<PitchTracker::Frame>& frames, float& low, float& high)
{
    std::vector<float> pitches;
    for (const auto& frame : frames)
        if (frame.confidence > kRangeConfidence && frame.pitch > kRangeLowestNote && frame.pitch < kRangeHighestNote)
            pitches.push_back (frame.pitch);
    // With too few usable pitches the result is false, and low and high stay untouched.
    if ((int) pitches.size() < kRangeMinimumPitches)
        return false;
    std::sort (pitches.begin(), pitches.end());
    const size_t n = pitches.size();
    // With 100 pitches the range runs from index 4 to index 96. If those hold 50 and 60, the
    // margin of 3 semitones widens it to 47..63.
    low = pitches[(size_t) ((double) n * 0.04)] - kRangeMargin;
    high = pitches[std::min ((size_t) ((double) n * 0.96), n - 1)] + kRangeMargin;
    return high - low >= kRangeNarrowest;
}

//==================================================================================================
void VoiceSettingsComponent::buildFileInputHandlers()
{
    playButton.setTooltip ("Play/pause the file through the chain. Middle-drag on the waveform scrubs.");
    playButton.onClick = [this]
    {
        auto& rec = recorder();
        const bool playing = ! rec.filePlaying.load();
        rec.filePlaying.exchange (playing);
        if (! playing)
        {
            // Only pausing needs this: a note that is sounding would otherwise have no further
            // frames of the file to end it.
            editor.sendVoiceAllNotesOff();
            engine().releaseRequested.store (true);
        }
        playButton.setGlyph (playing ? GlyphButton::pause : GlyphButton::play);
    };
    monitorButton.onClick = [this]
    {
        auto& rec = recorder();
        // The two flags have opposite senses: fileMonitorMuted is true when silent, monitorInput
        // when audible. Flipping works for both, and refreshMonitorButton sorts out the meaning.
        auto& flag = rec.fileMode.load() ? rec.fileMonitorMuted : rec.monitorInput;
        flag.exchange (! flag.load());
        refreshMonitorButton();
    };
    fileLabel.setColour (juce::Label::textColourId, juce::Colour (0xffcbd5e1));
    trashButton.onClick = [this] { trashLastTake(); };
    // Passes the mode that is already set, so nothing is stopped or released. The call serves to
    // bring the monitor button and the layout into line with it.
    setFileInputMode (recorder().fileMode.load());
}

void VoiceSettingsComponent::setFileInputMode (bool file)
{
    auto& rec = recorder();
    // The exchange returns the previous mode, so playback stops and notes are released only on a
    // real change. Loading another file while already in file mode skips this block.
    if (rec.fileMode.exchange (file) != file)
    {
        // No note may hang across the switch: the note-off goes out now, and the engine forgets
        // the note at its next frame (none may come while a file is paused).
        rec.filePlaying.exchange (false);
        editor.sendVoiceAllNotesOff();
        engine().releaseRequested.store (true);
    }
    refreshMonitorButton();
    // Runs even when the mode is unchanged, since buildFileInputHandlers and onInputFileDecoded
    // also rely on it for a refresh.
    resized();
    repaint();
}

void VoiceSettingsComponent::refreshMonitorButton()
{
    const auto& rec = recorder();
    const bool fileMode = rec.fileMode.load();
    const bool monitoring = fileMode ? ! rec.fileMonitorMuted.load() : rec.monitorInput.load();
    monitorButton.setGlyph (monitoring ? GlyphButton::speaker : GlyphButton::mutedSpeaker);
    monitorButton.setColour (juce::TextButton::buttonColourId, monitoring ? kMonitorOn : kMonitorOff);
    monitorButton.setTooltip (fileMode ? "Monitor the file's own audio while it plays. Mute to hear ONLY the synth following it."
                                       : "Hear your own processed mic in the output. Headphones recommended - speakers + an open mic can feedback.");
}

//==================================================================================================
void VoiceSettingsComponent::chooseInputFile()
{
    // The chooser is kept in fileInput because launchAsync returns at once and the object must
    // live until the dialog closes.
    fileInput->inputFileChooser = makeAudioFileChooser (juce::File());
    // The dialog may outlast the panel. The safe pointer turns null when the component is deleted,
    // and the callback then does nothing.
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    fileInput->inputFileChooser->launchAsync (ChooserModes::open,
                                   [safe] (const juce::FileChooser& chooser)
                                   {
                                       if (safe != nullptr)
                                           safe->onInputFileChosen (chooser);
                                   });
}

void VoiceSettingsComponent::onInputFileChosen (const juce::FileChooser& chooser)
{
    const auto file = chooser.getResult();
    // A cancelled dialog returns an empty File, which stops here.
    if (file.getFullPathName().isNotEmpty() && ! file.isDirectory())
        loadInputFile (file);
}

void VoiceSettingsComponent::loadInputFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    // The chosen file has not been checked by type before this point, so other types are dropped
    // here without a message.
    if (! isVoiceInputAudioFile (path))
        return;
    toast ("Loading " + fileNameOf (path) + "...", "Long files decode in the background.");
    // The recorder can report a rate of zero, and the decode needs a usable one, so 44100 stands
    // in.
    const double rate = recorder().getSampleRate() > 0.0 ? recorder().getSampleRate() : 44100.0;
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    // Control comes back through onInputFileDecoded. The file is captured by value, as the
    // reference passed in may be gone by then.
    startAudioFileDecode (recorder(), path, rate, [safe, file] (bool ok, const juce::String& error)
                          {
                              if (safe != nullptr)
                                  safe->onInputFileDecoded (file, ok, error);
                          });
}

void VoiceSettingsComponent::onInputFileDecoded (const juce::File& file, bool ok, const juce::String& error)
{
    const auto name = fileNameOf (file.getFullPathName());
    if (! ok)
    {
        // On failure this returns before the path and the mode are touched, so both stay as they
        // were.
        toast ("Could not load " + name, error);
        return;
    }
    // Starts the count of attempts at 0. The range arrives later through applyRangeFromFile, so
    // the panel switches to the file without waiting for it.
    requestRangeFromFile (0);
    recorder().filePath = file.getFullPathName();
    setFileInputMode (true);
    toast ("Loaded: " + name, "Play + PRINT, or arm record to place sections at the playhead.");
}

void VoiceSettingsComponent::requestRangeFromFile (int attempt)
{
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    analyseLoadedAudioFile (recorder(), kRangeHop, [safe, attempt] (std::shared_ptr<std::vector<PitchTracker::Frame>> frames)
                            {
                                // A null result is turned into an empty list, so that
                                // applyRangeFromFile treats both as nothing yet and tries again.
                                if (safe != nullptr)
                                    safe->applyRangeFromFile (frames != nullptr ? *frames : std::vector<PitchTracker::Frame>(), attempt);
                            });
}

void VoiceSettingsComponent::applyRangeFromFile (const std::vector<PitchTracker::Frame>& frames, int attempt)
{
    // Only an empty result is retried. A file that gave frames but too few usable pitches, such as
    // a drum loop, leaves the range as it was.
    if (frames.empty())
    {
        if (attempt < kRangeAttempts)
        {
            juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
            juce::Timer::callAfterDelay (kRangeRetryMs, [safe, attempt]
                                         {
                                             if (safe != nullptr)
                                                 safe->requestRangeFromFile (attempt + 1);
                                         });
        }
        return;
    }
    float low = 0.0f, high = 0.0f;
    if (! pitchRangeFromFrames (frames, low, high))
        return;
    engine().pitchRangeLow.exchange (low);
    engine().pitchRangeHigh.exchange (high);
    // The editor remembers the range with the profile, as the TUNE knobs do, so that applying the
    // profile again keeps what the file showed.
    editor.currentVoiceProfile.pitchLoNote = low;
    editor.currentVoiceProfile.pitchHiNote = high;
    // The cast drops the fraction, so 47.8 is shown as note 47. The pitch limits and the margin
    // keep both ends between 21 and 111, so each has a name.
    toast ("Range set from file", rangeNoteName ((int) low) + " to " + rangeNoteName ((int) high)
                                      + ", with margin. The RANGE knobs on TUNE adjust it.");
}

//==================================================================================================
void VoiceSettingsComponent::tickFileInput()
{
    auto& rec = recorder();
    if (! rec.fileMode.load())
        return;
    const auto length = rec.getFileLength();
    if (length > 0 && ! fileOverviewArea.isEmpty())
    {
        // One column per pixel of the strip, but never fewer than 32, so on a very narrow strip
        // the bars are less than a pixel apart.
        const int columns = juce::jmax (fileOverviewArea.getWidth(), kMinimumOverviewColumns);
        // The peaks are read again only when the view, the file's length or the column count has
        // changed. Exact comparison of the view is fine here, because the remembered values are
        // plain copies.
        if (fileInput->fileViewStart != fileInput->peaksViewStart || fileInput->fileViewEnd != fileInput->peaksViewEnd
            || length != fileInput->peaksLength || columns != (int) fileInput->filePeaks.size())
        {
            fileInput->filePeaks.assign ((size_t) columns, 0.0f);
            rec.getFilePeaks (fileInput->fileViewStart, fileInput->fileViewEnd, columns, fileInput->filePeaks.data());
            fileInput->peaksViewStart = fileInput->fileViewStart;
            fileInput->peaksViewEnd = fileInput->fileViewEnd;
            fileInput->peaksLength = length;
        }
        // Repainted on every tick even when the peaks are unchanged, because the playhead moves.
        repaint (fileOverviewArea.expanded (2));
    }

    const bool playing = rec.filePlaying.load();
    // The glyph is set from the flag on each tick because playback can also stop without the
    // button, as setFileInputMode does.
    playButton.setGlyph (playing ? GlyphButton::pause : GlyphButton::play);
    const auto text = formatMinutesSeconds (rec.getFilePositionSeconds()) + " / " + formatMinutesSeconds (rec.getFileLengthSeconds())
                      + "  " + fileNameOf (rec.filePath);
    // The text holds the running time, so it usually differs only when the shown time moves on;
    // comparing first avoids needless updates.
    if (fileLabel.getText() != text)
        fileLabel.setText (text, juce::dontSendNotification);
}

// Turns a pixel into a fraction of the whole file, not of the view. With the view at 0.2..0.6, the
// middle of the strip gives 0.4. Positions outside the strip are held at its ends, so a drag may
// leave it.
double VoiceSettingsComponent::fileViewFraction (int x) const
{
    const int width = fileOverviewArea.getWidth();
    const double t = juce::jlimit (0.0, 1.0, (double) (x - fileOverviewArea.getX()) / (width < 2 ? 1.0 : (double) width));
    return fileInput->fileViewStart + t * (fileInput->fileViewEnd - fileInput->fileViewStart);
}

// Returns true when the press was used. The order matters: with no file loaded, a click on the
// strip opens the chooser before the mode is looked at.
bool VoiceSettingsComponent::pressFileInput (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    auto& rec = recorder();
    if (! fileOverviewArea.isEmpty() && fileOverviewArea.contains (position) && rec.getFileLength() < 1)
    {
        chooseInputFile();
        return true;
    }
    if (! sourceSwitchArea.isEmpty() && sourceSwitchArea.contains (position))
    {
        // The right half of the switch selects the file and the left half the microphone.
        setFileInputMode (position.x > sourceSwitchArea.getX() + sourceSwitchArea.getWidth() / 2);
        repaint (sourceSwitchArea.expanded (2));
        return true;
    }
    if (rec.fileMode.load() && ! fileOverviewArea.isEmpty() && fileOverviewArea.contains (position))
    {
        // Right drags mark the loop range, middle drags pan the view, the rest seek.
        fileInput->fileRangeDownX = (float) position.x;
        if (e.mods.isRightButtonDown())
        {
            fileInput->fileRangeDrag = true;
            // The anchor is kept as a place in the file, not as a pixel, so it still holds if the
            // view is zoomed during the drag.
            fileInput->fileRangeAnchor = fileViewFraction (position.x);
        }
        else if (e.mods.isMiddleButtonDown())
        {
            fileInput->filePanDrag = true;
            fileInput->filePanLastX = (float) position.x;
        }
        else
        {
            fileInput->fileSeekDrag = true;
            // Seeks on the press itself, so a plain click moves the playhead without any drag.
            rec.seekFileFraction (fileViewFraction (position.x));
        }
        repaint (fileOverviewArea.expanded (2));
        return true;
    }
    return false;
}

// Carries on the gesture whose flag is set and returns false when there is none. Press, drag and
// release share these flags through fileInput.
bool VoiceSettingsComponent::dragFileInput (int x)
{
    auto& rec = recorder();
    const auto length = rec.getFileLength();
    if (fileInput->fileSeekDrag)
    {
        rec.seekFileFraction (fileViewFraction (x));
    }
    else if (fileInput->fileRangeDrag)
    {
        const double p = fileViewFraction (x), a = fileInput->fileRangeAnchor;
        const double rate = rec.getSampleRate();
        // Too short a stretch leaves the loop as it is. In a 10 second file, a distance of 0.004
        // is 0.04 s and is ignored, while 0.01 is 0.1 s and sets the loop.
        if (length > 0 && rate > 0.0 && std::abs (p - a) * (double) length / rate > kShortestLoopSeconds)
        {
            // Taking the smaller and the larger end lets the drag run either way. Both ends are
            // stored before the flag is raised, so a newly enabled loop already has its bounds.
            rec.loopStart.store ((std::int64_t) (std::min (p, a) * (double) length));
            rec.loopEnd.store ((std::int64_t) (std::max (p, a) * (double) length));
            rec.loopEnabled.store (true);
        }
    }
    else if (fileInput->filePanDrag)
    {
        const int width = fileOverviewArea.getWidth();
        // The shift is scaled by the visible span so that the waveform stays under the pointer.
        // Dragging 40 pixels right on a 400 pixel strip showing 0.5..0.7 gives 0.02, and the view
        // becomes 0.48..0.68.
        const double shift = ((double) x - fileInput->filePanLastX) / (width < 2 ? 1.0 : (double) width)
                             * (fileInput->fileViewEnd - fileInput->fileViewStart);
        fileInput->fileViewStart -= shift;
        fileInput->fileViewEnd -= shift;
        // At either end of the file both edges move by the same amount, which keeps the zoom. A
        // view of -0.1..0.3 becomes 0..0.4.
        if (fileInput->fileViewStart < 0.0)
        {
            fileInput->fileViewEnd -= fileInput->fileViewStart;
            fileInput->fileViewStart = 0.0;
        }
        if (fileInput->fileViewEnd > 1.0)
        {
            fileInput->fileViewStart = std::max (0.0, fileInput->fileViewStart - (fileInput->fileViewEnd - 1.0));
            fileInput->fileViewEnd = 1.0;
        }
        // The shift is measured from the last position, not from the press, so it has to be
        // updated on every move.
        fileInput->filePanLastX = (float) x;
    }
    else if (fileInput->fileScrubDrag)
    {
        // 15 ms of the file per pixel, forward to the right.
        const float dx = (float) x - fileInput->fileScrubLastX;
        fileInput->fileScrubLastX = (float) x;
        const double rate = rec.getSampleRate();
        // At 48000 Hz, 10 pixels move the position by 7200 samples, or 0.15 s. The limit of length
        // - 1 keeps it on a sample of the file.
        if (length > 0 && rate > 0.0)
            rec.seekFile (juce::jlimit<std::int64_t> (0, length - 1, rec.filePos.load() + (std::int64_t) (dx * kScrubSecondsPerPixel * rate)));
        // Scrubbing returns without the repaint below; the strip catches up at the next tick.
        return true;
    }
    else
    {
        return false;
    }
    repaint (fileOverviewArea.expanded (2));
    return true;
}

void VoiceSettingsComponent::releaseFileInput (int x)
{
    // A right click that did not move clears the loop.
    if (fileInput->fileRangeDrag && std::abs ((float) x - fileInput->fileRangeDownX) < 4.0f)
    {
        // On a long file even a movement of a pixel or two can exceed the shortest loop, so
        // dragFileInput may have enabled one during the click. Clearing the flag at release undoes
        // that.
        recorder().loopEnabled.store (false);
        repaint (fileOverviewArea.expanded (2));
    }
    // All the gestures end together, whichever button was let go.
    fileInput->fileScrubDrag = fileInput->fileSeekDrag = fileInput->fileRangeDrag = fileInput->filePanDrag = false;
}

void VoiceSettingsComponent::paintFileOverview (juce::Graphics& g)
{
    if (fileOverviewArea.isEmpty() || ! recorder().fileMode.load())
        return;
    const auto area = fileOverviewArea.toFloat();
    g.setColour (juce::Colour (0xFF0B1322));
    g.fillRoundedRectangle (area, 2.0f);
    auto& rec = recorder();
    const auto length = rec.getFileLength();
    if (length < 1)
    {
        g.setColour (juce::Colour (0xFF334155));
        g.drawRoundedRectangle (area.reduced (0.5f), 2.0f, 1.0f);
        g.setColour (juce::Colour (0xFF64748B));
        g.setFont (makeUiFontSemiBold (8.5f));
        g.drawText ("Drop an audio file here, or click to browse", fileOverviewArea, juce::Justification::centred, true);
        return;
    }

    // The peaks fill the strip's height: the loudest one reaches the edges.
    const float largest = fileInput->filePeaks.empty() ? 0.0f : *std::max_element (fileInput->filePeaks.begin(), fileInput->filePeaks.end());
    // A loudest peak of 0.25 gives a scale of 4. Near silence stays unscaled, so that faint noise
    // is not blown up to full height.
    const float k = largest > 0.001f ? 1.0f / largest : 1.0f;
    // This is the width of one column in pixels, not a musical pitch. The minimum of 1 avoids
    // dividing by zero while there are no peaks yet.
    const float pitch = area.getWidth() / (float) std::max<size_t> (fileInput->filePeaks.size(), 1);
    g.setColour (juce::Colour (0x6638BDF8));
    for (size_t i = 0; i < fileInput->filePeaks.size(); ++i)
    {
        // The lower limit of half a pixel to each side draws silence as a thin line instead of a
        // gap.
        const float half = std::max (k * fileInput->filePeaks[i] * (area.getHeight() / 2.0f - 1.0f), 0.5f);
        g.fillRect (area.getX() + (float) i * pitch, area.getCentreY() - half, std::max (pitch - 0.5f, 1.0f), 2.0f * half);
    }

    const double span = std::max (fileInput->fileViewEnd - fileInput->fileViewStart, 1.0e-9);
    // The reverse of fileViewFraction but without its limits: a place outside the view lands
    // outside the strip, and the code below has to trim it.
    const auto xOf = [&] (double fraction) { return area.getX() + (float) ((fraction - fileInput->fileViewStart) / span) * area.getWidth(); };
    if (rec.loopEnabled.load())
    {
        const float x0 = xOf ((double) rec.loopStart.load() / (double) length), x1 = xOf ((double) rec.loopEnd.load() / (double) length);
        // Trims the loop to the strip. When an end lies outside the view, its edge line is
        // therefore drawn at the border of the strip.
        const auto loop = juce::Rectangle<float> (x0, area.getY(), std::max (x1 - x0, 1.0f), area.getHeight()).getIntersection (area);
        if (! loop.isEmpty())
        {
            g.setColour (juce::Colour (0x2CEAB308));
            g.fillRect (loop);
            g.setColour (juce::Colour (0xFFEAB308));
            g.fillRect (loop.withWidth (1.5f));
            g.fillRect (loop.withLeft (loop.getRight() - 1.5f));
        }
    }

    const float h = xOf ((double) rec.filePos.load() / (double) length);
    // Nothing is drawn while the playhead is left of the view. Once it is past the right edge the
    // whole strip is tinted as played, but without the line.
    if (h > area.getX())
    {
        g.setColour (juce::Colour (0x3322C55E));
        g.fillRoundedRectangle (area.withRight (std::min (h, area.getRight())), 2.0f);
        if (h <= area.getRight())
        {
            g.setColour (juce::Colours::white.withAlpha (0.9f));
            g.fillRect (h - 0.75f, area.getY(), 1.5f, area.getHeight());
        }
    }

    // When zoomed in, a thin bar along the top shows where the view lies in the whole file. A view
    // of 0.25..0.5 on a 400 pixel strip gives a bar from 100 to 200.
    if (fileInput->fileViewEnd - fileInput->fileViewStart < 0.999)
    {
        g.setColour (juce::Colour (0x8838BDF8));
        g.fillRect (area.getX() + (float) fileInput->fileViewStart * area.getWidth(), area.getY(),
                    std::max ((float) (fileInput->fileViewEnd - fileInput->fileViewStart) * area.getWidth(), 2.0f), 1.5f);
    }
}

// Zooms around the pointer: the part of the file under x stays there unless an end of the file
// gets in the way. A factor below 1 zooms in.
void VoiceSettingsComponent::zoomFileOverview (double factor, int x)
{
    // The view covers between 0.2 percent of the file and all of it.
    const double span = juce::jlimit (0.002, 1.0, (fileInput->fileViewEnd - fileInput->fileViewStart) * factor);
    const double anchor = fileViewFraction (x);
    const int width = fileOverviewArea.getWidth();
    const double t = juce::jlimit (0.0, 1.0, (double) (x - fileOverviewArea.getX()) / (width < 2 ? 1.0 : (double) width));
    // With the whole file shown, the pointer a quarter of the way in and a factor of 1/1.35, the
    // span is 0.741 and the view becomes about 0.065..0.806, which still has 0.25 a quarter of the
    // way in.
    double start = anchor - t * span, end = start + span;
    // A view past one end is pushed back as a whole, so the span survives.
    if (start < 0.0)
    {
        end -= start;
        start = 0.0;
    }
    if (end > 1.0)
    {
        start -= end - 1.0;
        end = 1.0;
    }
    fileInput->fileViewStart = juce::jmax (start, 0.0);
    fileInput->fileViewEnd = end;
    repaint (fileOverviewArea.expanded (2));
}

void VoiceSettingsComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Positions are relative to the component that received the event, so only events of the panel
    // itself can be compared with its areas.
    if (e.eventComponent == this && recorder().fileMode.load() && fileOverviewArea.contains (e.getPosition()))
    {
        fileInput->fileViewStart = 0.0;
        fileInput->fileViewEnd = 1.0;
        repaint (fileOverviewArea.expanded (2));
    }
}

/** The wheel zooms the file overview under the mouse and the TUNE roll and scrolls the route list;
    elsewhere it goes to the window as usual. */
void VoiceSettingsComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent == this && recorder().fileMode.load() && fileOverviewArea.contains (e.getPosition()))
    {
        // The two factors are reciprocal, so a step in and a step out at the same place cancel, as
        // long as no limit is reached.
        zoomFileOverview (wheel.deltaY > 0.0f ? 1.0 / 1.35 : 1.35, e.getPosition().x);
    }
    else if (e.eventComponent == this && activeTab == tabRoutes && routeListMaxScroll > 0 && routeListViewport.contains (e.getPosition()))
    {
        // One row per step, never past either end.
        const int step = scaled (26);
        const int v = juce::jlimit (0, routeListMaxScroll, routeListScroll - (wheel.deltaY > 0.0f ? step : -step));
        // Drops the remainder so that the list starts on a whole row. The minimum of 1 keeps the
        // modulo from dividing by zero at a very small scale.
        routeListScroll = v - v % juce::jmax (step, 1);
        resized();
        repaint();
    }
    else if (e.eventComponent == this && activeTab == tabTune && tuneRollBox.contains (e.getPosition()))
    {
        // Scrolling up lowers the value, from 10 to 8 for example, and scrolling down takes it
        // back to 10. The limits hold it between 3 and 48.
        tuneRollZoom = juce::jlimit (3.0f, 48.0f, tuneRollZoom * (wheel.deltaY > 0.0f ? 0.8f : 1.25f));
        repaint (tuneRollBox);
    }
    else
        juce::Component::mouseWheelMove (e, wheel);
}
