// Piano roll: what the editor's top-bar menus open or reset in the roll (panels, the image overlay,
// the timeline length, the armed controller lanes).
#include "pianoroll/core/PianoRollEditor.h"

bool PianoRollEditor::hasOverlayImage() const noexcept
{
    return backgroundImageShown && backgroundImage.isValid();
}

void PianoRollEditor::clearOverlayImage()
{
    backgroundImageShown = false;
    backgroundImage = {};
    backgroundImageFrames.clear();
    backgroundImageFrameIndex = 0;
    repaint();
}

void PianoRollEditor::openHelpPanel()
{
    helpPanelOpen = true;
    // The panel fades in on the roll's animation timer.
    if (! isTimerRunning())
        startTimer (kTimerPeriodMs);
    repaint();
}

void PianoRollEditor::openShortcutEditor()
{
    shortcutOverlayOpen = true;
    repaint();
}

void PianoRollEditor::openDesignPanel()
{
    designPanelOpen = true;
    repaint();
}

void PianoRollEditor::openPreferencesPanel()
{
    preferencesPanelOpen = true;
    repaint();
}

void PianoRollEditor::openCameraPanel()
{
    cameraPanelOpen = true;
    repaint();
}

namespace
{
// The Stretch panel's body is centred in the roll; its two tempo fields sit in rows 106 and 164 px
// below its top, under their labels.
constexpr int kStretchBodyWidth = 360, kStretchBodyHeight = 300, kStretchContentInset = 24;
constexpr int kStretchFieldWidth = 312, kStretchFieldHeight = 30, kStretchLabelHeight = 20;
constexpr int kStretchFromRowY = 106, kStretchToRowY = 164;
constexpr double kMinStretchTempo = 1.0;
constexpr int kStretchStatusMs = 4000;

void placeTempoField (juce::Component& roll, std::unique_ptr<juce::TextEditor>& field, const char* name, double tempo, int rowY)
{
    if (field == nullptr)
    {
        field = std::make_unique<juce::TextEditor> (name);
        field->setInputRestrictions (10, "0123456789.");
        field->setJustification (juce::Justification::centredLeft);
        roll.addAndMakeVisible (*field);
    }
    field->setText (juce::String (tempo, 2), juce::dontSendNotification);
    const auto body = roll.getLocalBounds().withSizeKeepingCentre (kStretchBodyWidth, kStretchBodyHeight);
    field->setBounds (body.getX() + kStretchContentInset, body.getY() + rowY + kStretchLabelHeight, kStretchFieldWidth,
                      kStretchFieldHeight);
}
}

void PianoRollEditor::openStretchPanel (double tempo)
{
    stretchPanelOpen = true;
    placeTempoField (*this, stretchFromField, "from", tempo, kStretchFromRowY);
    placeTempoField (*this, stretchToField, "to", tempo, kStretchToRowY);
    repaint();
}

void PianoRollEditor::applyStretchPanel (int mode)
{
    if (mode != 0 && stretchFromField != nullptr && stretchToField != nullptr && onStretchMidi)
    {
        const double recorded = stretchFromField->getText().getDoubleValue();
        const double performed = stretchToField->getText().getDoubleValue();
        if (recorded >= kMinStretchTempo && performed >= kMinStretchTempo)
            onStretchMidi (recorded, performed, mode == 2);
        else
            showStatusText ("Stretch needs two tempos above 1 BPM", kStretchStatusMs);
    }

    stretchPanelOpen = false;
    for (auto* field : { &stretchFromField, &stretchToField })
    {
        if (*field != nullptr)
            removeChildComponent (field->get());
        field->reset();
    }
    repaint();
}

bool PianoRollEditor::isPanelOpen (MenuPanel panel) const noexcept
{
    switch (panel)
    {
        case MenuPanel::help:        return helpPanelOpen;
        case MenuPanel::shortcuts:   return shortcutOverlayOpen;
        case MenuPanel::design:      return designPanelOpen;
        case MenuPanel::preferences: return preferencesPanelOpen;
        case MenuPanel::camera:      return cameraPanelOpen;
        case MenuPanel::stretch:     return stretchPanelOpen;
    }
    return false;
}

void PianoRollEditor::resetTimelineLength()
{
    timelineBeats = kMinTimelineBeats;
    storedTimelineBeats = kMinTimelineBeats;
    repaint();
}

int PianoRollEditor::getTimelineBeats() const noexcept
{
    return timelineBeats;
}

bool PianoRollEditor::isLaneRecordArmed (int laneId) const
{
    const auto entry = recordArmedLanes.find (laneId);
    return entry != recordArmedLanes.end() && entry->second;
}

void PianoRollEditor::toggleLaneRecordArm (int laneId)
{
    auto& armed = recordArmedLanes[laneId];
    armed = ! armed;
}
