// Side panels: the Recording panel's layout (one function that the painter and the presses share)
// and its presses. The switches mirror at once into the processor's recorder, which the audio block
// reads; the preferences are saved through the settings.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/panels/PanelLayout.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"

#include <algorithm>

namespace
{
constexpr float kPanelWidth = 340.0f, kPanelHeight = 560.0f;
constexpr float kTitleHeight = 46.0f, kPad = 16.0f, kCloseSide = 20.0f;
constexpr float kLabelHeight = 16.0f, kRowHeight = 24.0f, kSectionGap = 10.0f, kChipGap = 6.0f;
constexpr float kSliderLabelWidth = 86.0f, kSliderHeight = 12.0f, kSliderRowHeight = 22.0f;
constexpr float kToggleRowHeight = 22.0f, kStepperSide = 24.0f, kStepperValueWidth = 60.0f;
constexpr float kButtonHeight = 28.0f, kButtonWidth = 110.0f;
constexpr float kSliderGrowX = 2.0f, kSliderGrowY = 5.0f;
constexpr int kOffsetStepMs = 5, kOffsetLimitMs = 150;
constexpr std::array<int, 4> kBendRanges { 0, 24, 48, 96 };

} // namespace

PianoRollEditor::RecordingPanelLayout PianoRollEditor::layoutRecordingPanel() const
{
    RecordingPanelLayout l;
    const float s = currentUiScaleFactor();
    const float w = kPanelWidth * s, h = std::min (kPanelHeight * s, static_cast<float> (getHeight()));

    auto origin = recordingPanelPos;
    if (origin.x < 0.0f || origin.y < 0.0f)
        origin = { (static_cast<float> (getWidth()) - w) / 2.0f, (static_cast<float> (getHeight()) - h) / 2.0f };

    l.panel = { origin.x, origin.y, w, h };
    l.titleBar = l.panel.withHeight (kTitleHeight * s);
    l.close = juce::Rectangle<float> (kCloseSide * s, kCloseSide * s)
                  .withCentre ({ l.panel.getRight() - kPad * s, l.titleBar.getCentreY() });

    float y = l.titleBar.getBottom();
    const auto nextRow = [&] (float height)
    {
        y += kLabelHeight * s;
        const juce::Rectangle<float> row (l.panel.getX() + kPad * s, y, w - 2.0f * kPad * s, height * s);
        y = row.getBottom() + kSectionGap * s;
        return row;
    };

    l.bendChoices = PanelLayout::chipRow<4> (nextRow (kRowHeight), kChipGap * s);
    const auto expression = PanelLayout::chipRow<4> (nextRow (kRowHeight), kChipGap * s);   // "Pitch" first, always on
    l.pitchChip = expression[0];
    std::copy (expression.begin() + 1, expression.end(), l.expressionToggles.begin());
    l.captureChoices = PanelLayout::chipRow<2> (nextRow (kRowHeight), kChipGap * s);
    l.simplifyChoices = PanelLayout::chipRow<3> (nextRow (kRowHeight), kChipGap * s);

    const auto strengths = nextRow (2.0f * kSliderRowHeight);
    for (size_t i = 0; i < l.strengthSliders.size(); ++i)
    {
        const auto row = strengths.withY (strengths.getY() + static_cast<float> (i) * kSliderRowHeight * s).withHeight (kSliderRowHeight * s);
        l.strengthSliders[i] = row.withTrimmedLeft (kSliderLabelWidth * s).withSizeKeepingCentre (row.getWidth() - kSliderLabelWidth * s, kSliderHeight * s);
    }

    const auto toggles = nextRow (3.0f * kToggleRowHeight);
    for (size_t i = 0; i < l.toggles.size(); ++i)
        l.toggles[i] = toggles.withY (toggles.getY() + static_cast<float> (i) * kToggleRowHeight * s).withHeight (kToggleRowHeight * s);

    const auto offset = nextRow (kRowHeight);
    l.offsetMinus = offset.withX (offset.getRight() - (2.0f * kStepperSide + kStepperValueWidth) * s).withWidth (kStepperSide * s);
    l.offsetPlus = offset.withX (offset.getRight() - kStepperSide * s).withWidth (kStepperSide * s);
    l.countIn = nextRow (kToggleRowHeight);

    const float buttonsY = l.panel.getBottom() - (kPad + kButtonHeight) * s;
    l.midiSettings = { l.panel.getX() + kPad * s, buttonsY, kButtonWidth * s, kButtonHeight * s };
    l.done = { l.panel.getRight() - (kPad + kButtonWidth) * s, buttonsY, kButtonWidth * s, kButtonHeight * s };
    return l;
}

void PianoRollEditor::paintRecordingPanel (juce::Graphics& g)
{
    if (! recordingPanelOpen)
    {
        recordingPanelBounds = {};
        recordingPanelControlBounds.clear();
        return;
    }

    // Until the panel's own look is drawn: its frame and controls as plain boxes, from the same
    // layout the presses test.
    const auto l = layoutRecordingPanel();
    recordingPanelBounds = l.panel;
    recordingPanelControlBounds = l.controls();

    g.setColour (juce::Colour (0xf00e1220));
    g.fillRect (l.panel);
    g.setColour (juce::Colour (0xff334155));
    g.drawRect (l.panel);
    for (const auto& r : recordingPanelControlBounds)
        g.drawRect (r);
    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (14.0f));
    g.drawText ("Recording", l.titleBar.reduced (kPad, 0.0f), juce::Justification::centredLeft, false);
}

std::vector<juce::Rectangle<float>> PianoRollEditor::RecordingPanelLayout::controls() const
{
    std::vector<juce::Rectangle<float>> all { close, done, midiSettings, offsetMinus, offsetPlus, countIn, pitchChip };
    all.insert (all.end(), bendChoices.begin(), bendChoices.end());
    all.insert (all.end(), expressionToggles.begin(), expressionToggles.end());
    all.insert (all.end(), captureChoices.begin(), captureChoices.end());
    all.insert (all.end(), simplifyChoices.begin(), simplifyChoices.end());
    all.insert (all.end(), strengthSliders.begin(), strengthSliders.end());
    all.insert (all.end(), toggles.begin(), toggles.end());
    return all;
}

//==================================================================================================
void PianoRollEditor::closeRecordingPanel()
{
    recordingPanelOpen = false;
    recordingPanelDragging = false;
    recordingActiveSlider = -1;
    repaint();
}

bool PianoRollEditor::pressRecordingPanel (const juce::MouseEvent& e)
{
    if (! recordingPanelOpen)
        return false;

    const auto at = e.position;
    const auto l = layoutRecordingPanel();
    auto& settings = UserSettings::instance();
    auto* recorder = processor != nullptr ? &processor->midiRecorder : nullptr;

    const auto indexIn = [&] (const auto& rects) { return PanelLayout::indexContaining (rects, at); };

    if (! l.panel.contains (at) || l.close.contains (at) || l.done.contains (at))
    {
        closeRecordingPanel();
        return true;
    }

    if (l.titleBar.contains (at))
    {
        recordingPanelDragging = true;
        recordingDragOffset = at - l.panel.getPosition();
        return true;
    }

    if (const int i = indexIn (l.bendChoices); i >= 0)
    {
        if (processor != nullptr)
        {
            processor->mpePitchBendRange.store (kBendRanges[(size_t) i]);
            repaint();
        }
        return true;
    }

    if (const int i = indexIn (l.expressionToggles); i >= 0)
    {
        bool* flag = i == 0 ? &recordSwitches.pressure : i == 1 ? &recordSwitches.slide : &recordPan;
        *flag = ! *flag;
        if (recorder != nullptr)
            (i == 0 ? recorder->recordPressure : i == 1 ? recorder->recordSlide : recorder->recordPan).store (*flag);
        repaint();
        return true;
    }

    if (const int i = indexIn (l.captureChoices); i >= 0)
    {
        settings.setMpeHighSampleRecording (i == 1);
        if (recorder != nullptr)
            recorder->recordHighResolution.store (i == 1);
        repaint();
        return true;
    }

    if (const int i = indexIn (l.simplifyChoices); i >= 0)
    {
        settings.setRecordSimplifyMode (i);
        repaint();
        return true;
    }

    for (int i = 0; i < static_cast<int> (l.strengthSliders.size()); ++i)
    {
        const auto slider = l.strengthSliders[(size_t) i];
        if (! slider.expanded (kSliderGrowX, kSliderGrowY).contains (at))
            continue;

        const float v = PanelLayout::sliderValueAt (slider, at.x);
        i == 0 ? settings.setRecordSimplifyStrength (v, false) : settings.setRecordSimplifyStrengthExpr (v, false);
        recordingActiveSlider = i;
        repaint();
        return true;
    }

    if (l.midiSettings.contains (at))
    {
        closeRecordingPanel();
        if (onMidiSettings)
            onMidiSettings();
        return true;
    }

    if (const int i = indexIn (l.toggles); i >= 0)
    {
        if (i == 0)
            settings.setRecordRawAndSimplified (! settings.getRecordRawAndSimplified());
        else if (i == 1)
            settings.setRecordCaptureLfos (! settings.getRecordCaptureLfos());
        else
            settings.setPreserveFineTuning (! settings.getPreserveFineTuning());
        repaint();
        return true;
    }

    if (l.offsetMinus.contains (at) || l.offsetPlus.contains (at))
    {
        const int step = l.offsetMinus.contains (at) ? -kOffsetStepMs : kOffsetStepMs;
        const int offset = std::clamp (settings.getRecordOffsetMs() + step, -kOffsetLimitMs, kOffsetLimitMs);
        settings.setRecordOffsetMs (offset);
        if (processor != nullptr)
            processor->recordOffsetMs.store (offset);
        repaint();
        return true;
    }

    if (l.countIn.contains (at))
    {
        settings.setRecordCountIn (! settings.getRecordCountIn());
        repaint();
    }

    return true;
}
