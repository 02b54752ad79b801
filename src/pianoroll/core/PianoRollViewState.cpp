// View-state accessors with side effects, the status line, the theme's grid look and the groove
// handed to the note store.
#include "pianoroll/core/PianoRollEditor.h"
#include "model/NoteSequence.h"

#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"

#include <algorithm>

namespace
{
// Compared with the theme background's brightness, which runs from 0 to 1. Exactly 0.5 still
// counts as dark.
constexpr float kLightThemeBrightness = 0.5f;
constexpr float kMidnightGridOpacity = 0.14f;
constexpr float kDarkGridOpacity = 0.15f;
} // namespace

// Stores the four values exactly as given, with no clamping here, and syncs only once all of them
// are in place.
void PianoRollEditor::setViewState (float newScrollBeat, float newScrollKey, float newHorizontalZoom, float newVerticalZoom)
{
    viewModel.scrollBeat = newScrollBeat;
    viewModel.scrollKey = newScrollKey;
    viewModel.horizontalZoom = newHorizontalZoom;
    viewModel.verticalZoom = newVerticalZoom;
    syncNotesFromModel();
}

void PianoRollEditor::showStatusText (const juce::String& text, int durationMs)
{
    hoverHints->statusText = text;
    // An absolute reading of the millisecond counter, not a remaining time, so a newer message
    // replaces both the text and the deadline of the one before.
    hoverHints->statusUntilMs = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (durationMs);
    repaint();
}

void PianoRollEditor::applyThemeGridLook()
{
    auto& themes = ThemeManager::instance();
    const auto& palette = themes.getCurrentTheme();
    const auto& settings = UserSettings::instance();

    // The opacity is settled in rising priority: dark default, then the palette's own value for a
    // light background or the Midnight value, and last the user's entry for this theme.
    float opacity = kDarkGridOpacity;

    if (juce::Colour (palette.background).getBrightness() > kLightThemeBrightness)
        opacity = palette.gridOpacity;
    else if (palette.name == "Midnight")
        opacity = kMidnightGridOpacity;

    if (const auto it = settings.themeGridOpacity.find (palette.name); it != settings.themeGridOpacity.end())
        opacity = it->second;

    gridState.gridOpacity = opacity;

    const auto tone = settings.themeGridTone.find (palette.name);
    // A theme without an entry sets the tone back to 0, otherwise the tone of the previously shown
    // theme would stay in force.
    themes.setGridTone (tone != settings.themeGridTone.end() ? std::clamp (tone->second, -1.0f, 1.0f) : 0.0f);
}

void PianoRollEditor::setGrooveSettings (const GrooveSettings& g)
{
    toolPreviews->liveGrooveSettings = g;

    // Amount, accent, tail and the template stay with the roll; playback needs only the feel.
    sequence->setPlaybackGroove ({ g.swing, g.tighten, g.stepsPerBeat, g.isActive() });
}

const GrooveSettings& PianoRollEditor::getGrooveSettings() const noexcept
{
    return toolPreviews->liveGrooveSettings;
}

// Overwrites only the four fields the sequence keeps. Amount, accent, tail and template hold
// whatever the roll had before, since setGrooveSettings never sends them to the sequence.
void PianoRollEditor::loadGrooveFromSequence()
{
    const auto groove = sequence->getPlaybackGroove();
    toolPreviews->liveGrooveSettings.enabled = groove.active;
    toolPreviews->liveGrooveSettings.swing = groove.swing;
    toolPreviews->liveGrooveSettings.tighten = groove.tighten;
    toolPreviews->liveGrooveSettings.stepsPerBeat = groove.stepsPerBeat;
}
