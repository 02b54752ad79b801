/*
 * Lets the user edit the render choices in place: each control writes straight into the settings
 * object that the commands own, so there is no apply step and closing the card undoes nothing.
 * Construction loads the controls from those settings and replaces a range that is not available.
 * After that, a change that affects the highlights or the estimate goes through describeRender(),
 * which works both out again from the settings. The buttons hold no choice of their own, so the
 * settings stay the one source of what is chosen. The commands object must outlive this component.
 */
#include "files/audio/ExportSettingsComp.h"

#include "files/audio/AudioExportCommands.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
    const juce::Colour kChosen (0x4022C55E), kNotChosen (0xFF1A2235);
    const juce::Colour kCaption (0xFF94A3B8), kSummary (0xFF64748B);

    constexpr int kRowX = 66, kFirstRowY = 8, kRowPitch = 36, kRowHeight = 24, kRowInset = 70;
    constexpr int kButtonWidth = 86, kButtonGap = 6;
    constexpr int kTailY = 152, kTailInset = 74;
    constexpr int kToggleX = 8, kNormalizeY = 188, kEffectsY = 212, kToggleHeight = 22;
    constexpr int kSummaryY = 236, kSummaryHeight = 18;
    constexpr int kTailTextWidth = 56, kTailTextHeight = 18;
    // A loop end beyond this beat is taken to mean that no loop is set.
    constexpr double kNoLoopBeats = 100000.0;
    constexpr double kBytesPerMegabyte = 1048576.0;
    // An assumed average ratio to the uncompressed size. The real one depends on the audio, so it
    // serves only the estimate.
    constexpr double kFlacSizeFactor = 0.6;

    struct ChoiceText
    {
        const char* text;
        const char* tooltip;
    };

    // Indexed by ChoiceButton, so the entries must keep the enum's order. A new button needs an
    // entry here, a case in both switches and a place within its row's bounds in kRows.
    const ChoiceText kChoiceTexts[ExportSettingsComp::numChoiceButtons] = {
        { "WAV", "Uncompressed WAV - universal, largest files." },
        { "FLAC", "Lossless FLAC - identical audio, roughly half the size. 16/24-bit only." },
        { "16-bit", "CD depth. Smallest; fine for finished mixes." },
        { "24-bit", "Production standard - use this unless you have a reason not to." },
        { "32 float", "32-bit float (WAV only): survives any level without clipping." },
        { "44.1k", "44.1 kHz - CD / streaming standard." },
        { "48k", "48 kHz - video / most DAW projects." },
        { "96k", "96 kHz - hi-res; double the file size." },
        { "Loop region", "Render exactly the loop region." },
        { "Selection", "Render only the span your selected notes cover." },
        { "All content", "Render from bar 1 to the last note (rounded up to a bar)." },
    };

    /** The buttons of each row, first and one past the last. */
    constexpr std::pair<int, int> kRows[] = {
        { ExportSettingsComp::wavButton, ExportSettingsComp::depth16Button },
        { ExportSettingsComp::depth16Button, ExportSettingsComp::rate44Button },
        { ExportSettingsComp::rate44Button, ExportSettingsComp::loopButton },
        { ExportSettingsComp::loopButton, ExportSettingsComp::numChoiceButtons },
    };

    // One caption for each row from the top. The fifth has no entry in kRows: it belongs to the
    // slider, whose kTailY continues the row pitch, 8 + 4 * 36 = 152.
    const char* const kCaptions[] = { "Format", "Depth", "Rate", "Range", "Tail" };
}

ExportSettingsComp::ExportSettingsComp (AudioExportCommands& owner)
    : commands (owner)
{
    setSize (kWidth, kHeight);
    auto& settings = commands.audioExportSettings;

    for (int i = 0; i < numChoiceButtons; ++i)
    {
        auto& button = choices[(size_t) i];
        button.setButtonText (kChoiceTexts[i].text);
        button.setTooltip (kChoiceTexts[i].tooltip);
        addAndMakeVisible (button);
        // The index is captured by value because the loop variable is gone by the time of a click.
        // Each click changes the settings first and then calls describeRender(), which moves the
        // highlight within the row.
        button.onClick = [this, i]
        {
            auto& s = commands.audioExportSettings;
            switch (i)
            {
                case wavButton:        s.format = AudioExportFormat::Wav; break;
                case flacButton:
                    s.format = AudioExportFormat::Flac;
                    // FLAC cannot carry 32-bit float, so that depth drops to 24 here. Depths of 16
                    // and 24 are kept. Going back to WAV does not bring 32 back.
                    if (s.bitDepth == AudioExportSettings::kFloatBitDepth)
                        s.bitDepth = AudioExportSettings::kMaxFlacBitDepth;
                    break;
                case depth16Button:    s.bitDepth = 16; break;
                case depth24Button:    s.bitDepth = 24; break;
                case depth32Button:
                    s.bitDepth = AudioExportSettings::kFloatBitDepth;
                    // The counterpart of the FLAC case: float depth always goes with WAV, so the
                    // two buttons never leave FLAC and 32 stored together.
                    s.format = AudioExportFormat::Wav;
                    break;
                case rate44Button:     s.sampleRate = 44100.0; break;
                case rate48Button:     s.sampleRate = 48000.0; break;
                case rate96Button:     s.sampleRate = 96000.0; break;
                case loopButton:       s.range = AudioExportRange::LoopRegion; break;
                case selectionButton:  s.range = AudioExportRange::Selection; break;
                case allContentButton: s.range = AudioExportRange::AllContent; break;
                default: break;
            }
            describeRender();
        };
    }

    normalizeToggle.setTooltip ("After rendering, scale the whole file so its loudest peak sits at -1 dBFS. Great for consistent "
                                "one-shots; leave off to keep the synth's true level.");
    // Loaded without notification, since showing a stored choice is not a change by the user.
    normalizeToggle.setToggleState (settings.normalize, juce::dontSendNotification);
    // Normalising alters neither the length, the size nor a highlight, so this handler skips
    // describeRender().
    normalizeToggle.onClick = [this] { commands.audioExportSettings.normalize = normalizeToggle.getToggleState(); };
    addAndMakeVisible (normalizeToggle);

    effectsToggle.setTooltip ("Render through the FX chain and master fader, so the file sounds like what you hear. Turn off for a "
                              "dry stem at the synth's own level, to process elsewhere.");
    effectsToggle.setToggleState (settings.includeEffects, juce::dontSendNotification);
    effectsToggle.onClick = [this]
    {
        commands.audioExportSettings.includeEffects = effectsToggle.getToggleState();
        describeRender();
    };
    addAndMakeVisible (effectsToggle);

    tailSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    tailSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, kTailTextWidth, kTailTextHeight);
    // The range is set before the value, so the stored tail is fitted to these limits and
    // half-second steps.
    tailSlider.setRange (0.0, AudioExportSettings::kMaxTailSeconds, AudioExportSettings::kTailStepSeconds);
    tailSlider.setTextValueSuffix (" s");
    tailSlider.setValue (settings.tailSeconds, juce::dontSendNotification);
    tailSlider.setTooltip ("Extra seconds after the last note so reverb/delay tails ring out instead of being cut.");
    tailSlider.onValueChange = [this]
    {
        commands.audioExportSettings.tailSeconds = tailSlider.getValue();
        describeRender();
    };
    addAndMakeVisible (tailSlider);

    summary.setFont (makeUiFont (10.5f));
    summary.setColour (juce::Label::textColourId, kSummary);
    summary.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (summary);

    // A range that cannot be rendered now falls back to everything, and stays so in the choices.
    if (commands.getRoll().getLoopEndBeat() > kNoLoopBeats)
    {
        // Checked only while the card is built. A loop set or cleared while it is open does not
        // change this button.
        choices[loopButton].setEnabled (false);
        if (settings.range == AudioExportRange::LoopRegion)
            settings.range = AudioExportRange::AllContent;
    }

    double selectionStart = 0.0, selectionEnd = 0.0;
    // Only the answer matters here. The two beats are not used, as describeRender() asks for the
    // range itself.
    const bool hasSelection = commands.getRoll().getSelectionBeatRange (selectionStart, selectionEnd);
    choices[selectionButton].setEnabled (hasSelection);
    if (! hasSelection && settings.range == AudioExportRange::Selection)
        settings.range = AudioExportRange::AllContent;

    resized();
    // Comes after both fallbacks, so the first highlights and summary already show the range that
    // will be rendered.
    describeRender();
}

ExportSettingsComp::~ExportSettingsComp() = default;

// Derives a button's highlight from the settings. Exact comparison of the sample rates works
// because the buttons store these same literals; a rate other than these three would highlight no
// button in its row.
bool ExportSettingsComp::isChosen (int index) const
{
    const auto& s = commands.audioExportSettings;
    switch (index)
    {
        case wavButton:        return s.format == AudioExportFormat::Wav;
        case flacButton:       return s.format == AudioExportFormat::Flac;
        case depth16Button:    return s.bitDepth == 16;
        case depth24Button:    return s.bitDepth == 24;
        case depth32Button:    return s.bitDepth == AudioExportSettings::kFloatBitDepth;
        case rate44Button:     return s.sampleRate == 44100.0;
        case rate48Button:     return s.sampleRate == 48000.0;
        case rate96Button:     return s.sampleRate == 96000.0;
        // The range buttons that can be disabled must also be enabled to count as chosen, so a
        // greyed-out button is never highlighted.
        case loopButton:       return s.range == AudioExportRange::LoopRegion && choices[loopButton].isEnabled();
        case selectionButton:  return s.range == AudioExportRange::Selection && choices[selectionButton].isEnabled();
        case allContentButton: return s.range == AudioExportRange::AllContent;
        default:               return false;
    }
}

// Rebuilds everything that depends on the settings. It changes no setting itself, so it can be
// called at any time and as often as needed.
void ExportSettingsComp::describeRender()
{
    const auto& s = commands.audioExportSettings;
    for (int i = 0; i < numChoiceButtons; ++i)
        choices[(size_t) i].setColour (juce::TextButton::buttonColourId, isChosen (i) ? kChosen : kNotChosen);
    // Float depth is on offer for WAV only. The FLAC click has already lowered a depth of 32, so
    // the button is not disabled while it is the chosen one.
    choices[depth32Button].setEnabled (s.format == AudioExportFormat::Wav);

    double tempo = commands.getProcessor().getCurrentBpm();
    // Written as a negated comparison so that NaN is caught along with zero and negative tempos.
    // The tempo is a divisor below.
    if (! (tempo > 0.0))
        tempo = 120.0;
    // These values stand if getExportRange() leaves them as they are.
    double start = 0.0, end = 16.0;
    commands.getExportRange (s.range, start, end);
    // Beats divided by beats per second, plus the tail. For 16 beats at 120 BPM with a 2 s tail
    // that is 16 / 2 + 2 = 10 s.
    const double seconds = (end - start) / (tempo / 60.0) + s.tailSeconds;
    // Bytes for one sample of one channel: 2 for 16-bit, 3 for 24-bit and 4 for float.
    const int bytesPerSample = s.bitDepth == AudioExportSettings::kFloatBitDepth ? 4 : juce::jmax (2, s.bitDepth / 8);
    // The factor 2.0 stands for two channels. 10 s at 48000 Hz and 24 bits give 10 * 48000 * 2 * 3
    // = 2880000 bytes, about 2.75 MB, and with the FLAC factor about 1.65.
    double megabytes = seconds * s.sampleRate * 2.0 * bytesPerSample / kBytesPerMegabyte;
    if (s.format == AudioExportFormat::Flac)
        megabytes *= kFlacSizeFactor;

    // Fractions are cut off, not rounded, so 65.9 s reads as 1:05. The padding keeps the seconds
    // at two digits.
    const int wholeSeconds = (int) seconds;
    juce::String text;
    text << juce::String (end, 0) << " beats  |  " << wholeSeconds / 60 << ":" << juce::String (wholeSeconds % 60).paddedLeft ('0', 2)
         << "  |  ~" << juce::String (megabytes, 0) << " MB";
    if (s.format == AudioExportFormat::Flac)
        text << " (est.)";
    if (! s.includeEffects)
        text << "  |  dry";

    summary.setText (text, juce::dontSendNotification);
    repaint();
}

// Places the controls from the current width; the vertical positions are fixed.
void ExportSettingsComp::resized()
{
    const int w = getWidth();
    for (size_t row = 0; row < std::size (kRows); ++row)
    {
        int x = kRowX;
        int remaining = w - kRowInset;
        const int y = kFirstRowY + kRowPitch * (int) row;
        // Each button takes its full width until the row runs out. At the normal width of 430
        // there are 360 pixels to share, so three buttons start at 66, 158 and 250. At a width of
        // 200 there are 130: the first gets 86, the gap 6, the second the last 38 and the third
        // nothing.
        for (int i = kRows[row].first; i < kRows[row].second; ++i)
        {
            const int width = juce::jmin (kButtonWidth, remaining);
            choices[(size_t) i].setBounds (x, y, width, kRowHeight);
            remaining -= width;
            const int gap = juce::jmin (kButtonGap, remaining);
            remaining -= gap;
            x += width + gap;
        }
    }

    tailSlider.setBounds (kRowX, kTailY, juce::jmax (0, w - kTailInset), kRowHeight);
    normalizeToggle.setBounds (kToggleX, kNormalizeY, w - 2 * kToggleX, kToggleHeight);
    effectsToggle.setBounds (kToggleX, kEffectsY, w - 2 * kToggleX, kToggleHeight);
    summary.setBounds (kToggleX, kSummaryY, w - 2 * kToggleX, kSummaryHeight);
}

void ExportSettingsComp::paint (juce::Graphics& g)
{
    // Captions use the same pitch as the buttons. A caption starts 2 pixels lower but is 4 pixels
    // less high than its row, so both share one centre line.
    g.setColour (kCaption);
    g.setFont (makeUiFontSemiBold (11.0f));
    for (int row = 0; row < (int) std::size (kCaptions); ++row)
        g.drawText (kCaptions[row], 6, kRowPitch * row + 10, 56, 20, juce::Justification::centredLeft, true);
}
