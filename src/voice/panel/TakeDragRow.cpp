// The take drag row: its overview of the take file, its painting and the drag and reveal gestures.
#include "voice/panel/TakeDragRow.h"

#include "platform/AudioFileOpening.h"

#include "theme/DrawingHelpers.h"
#include "theme/UiFonts.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr int kOverviewPeriodMs = 500;
const juce::Colour kNoTake (0xFF64748B), kBox (0xFF0B1322), kBars (0xAA38BDF8), kArrow (0xFF22C55E), kName (0xFFCBD5E1);
} // namespace

// Installs the system drag and reveal as defaults that a caller may replace. takePathSource stays
// unset, so until the owner sets it currentTakePath returns an empty string and the timer finds
// nothing to load.
VoiceTakeDragRow::VoiceTakeDragRow()
{
    // The false forbids a move, so the receiver copies the file and the take stays where it is.
    dragOutFiles = [] (const juce::StringArray& files)
    { juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, nullptr, nullptr); };
    revealFile = [] (const juce::File& file) { file.revealToUser(); };
    startTimer (kOverviewPeriodMs);
}

// Cuts after the last slash, then after the last backslash in what is left; a path with neither
// comes back whole.
juce::String VoiceTakeDragRow::fileNameOf (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
}

bool VoiceTakeDragRow::namesTake (const juce::String& path)
{
    // The absolute test comes before the File is built because juce::File asserts on a relative
    // path.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

void VoiceTakeDragRow::refreshOverview()
{
    const auto path = currentTakePath();
    if (path == shownPath)
        return;
    // Stored before the file is opened, so a file that can't be read costs one attempt, not one
    // per timer tick; its peaks stay empty and paint shows a bare box.
    shownPath = path;
    peaks.clear();

    if (namesTake (path))
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        if (const auto reader = openAudioFileReader (formats, juce::File (path)); reader != nullptr)
        {
            const auto length = reader->lengthInSamples;
            if (length > 0)
            {
                peaks.assign (kOverviewWindows, 0.0f);
                juce::AudioBuffer<float> window (1, kWindowSamples);
                for (int i = 0; i < kOverviewWindows; ++i)
                {
                    // Each window is a short probe, not the whole stretch up to the next one: with
                    // 90000 samples the starts lie 1000 apart and 256 samples are measured at
                    // each. In a file of 100 samples the last window starts at 98, so n shrinks to
                    // 2.
                    const auto start = (juce::int64) ((double) i / kOverviewWindows * (double) length);
                    const int n = (int) juce::jmin ((juce::int64) kWindowSamples, length - start);
                    window.clear();
                    // Reads the left channel alone; the right one of a stereo take doesn't show.
                    reader->read (&window, 0, n, start, true, false);
                    peaks[(size_t) i] = window.getMagnitude (0, 0, n);
                }
            }
        }
    }
    repaint();
}

void VoiceTakeDragRow::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    drawGlassButton (g, getLocalBounds().toFloat(), false, false, juce::Colour());
    g.setFont (makeUiFontSemiBold (11.0f));

    const auto path = currentTakePath();
    if (! namesTake (path))
    {
        g.setColour (kNoTake);
        g.drawText ("No audio take yet", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    // A row 400 wide gives the overview the 120 cap, one 200 wide gives it 80; the 3-pixel margins
    // come off that.
    const float f = juce::jmin (w, juce::jmin (0.4f * w, 120.0f));
    const juce::Rectangle<float> box (w - f + 3.0f, 3.0f, juce::jmax (0.0f, f - 6.0f), juce::jmax (0.0f, h - 6.0f));
    g.setColour (kBox);
    g.fillRoundedRectangle (box, 2.0f);

    if (! peaks.empty())
    {
        const float loudest = *std::max_element (peaks.begin(), peaks.end());
        const bool silent = loudest < 0.001f;
        // Scales the loudest window to the full half height: a loudest peak of 0.25 gives a gain
        // of 4. Near silence the gain stays 1, which avoids dividing by zero and blowing up noise.
        const float gain = loudest > 0.001f ? 1.0f / loudest : 1.0f;
        const float step = box.getWidth() / (float) peaks.size(), half = box.getHeight() / 2.0f - 1.0f;
        const float centreY = box.getHeight() / 2.0f + 3.0f, barWidth = juce::jmax (step - 0.5f, 1.0f);
        g.setColour (silent ? kNoTake : kBars);
        for (size_t i = 0; i < peaks.size(); ++i)
        {
            // The floor keeps a bar at least 1 pixel tall, so quiet stretches still draw a line.
            const float d = juce::jmax (gain * peaks[i] * half, 0.5f);
            g.fillRect (box.getX() + (float) i * step, centreY - d, barWidth, 2.0f * d);
        }
        if (silent)
        {
            g.setFont (makeUiFontSemiBold (8.0f));
            g.setColour (kNoTake);
            g.drawText ("silent", box, juce::Justification::centred, true);
        }
    }

    const float a = juce::jmin (w, 20.0f);
    g.setColour (kArrow);
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x93")), juce::Rectangle<float> (0.0f, 0.0f, a, h), juce::Justification::centred, false);
    g.setColour (kName);
    g.drawText (fileNameOf (path) + "  - drag out", juce::Rectangle<float> (a + 4.0f, 0.0f, juce::jmax (0.0f, w - f - a - 8.0f), h),
                juce::Justification::centredLeft, true);
}

void VoiceTakeDragRow::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (namesTake (currentTakePath()) ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

void VoiceTakeDragRow::mouseDrag (const juce::MouseEvent&)
{
    // Asks for the path anew instead of using shownPath, which can lag by a timer tick. Nothing
    // happens once the file is gone or the hook is empty.
    if (const auto path = currentTakePath(); namesTake (path) && dragOutFiles)
        dragOutFiles (juce::StringArray (path));
}

void VoiceTakeDragRow::mouseDoubleClick (const juce::MouseEvent&)
{
    if (const auto path = currentTakePath(); namesTake (path) && revealFile)
        revealFile (juce::File (path));
}
