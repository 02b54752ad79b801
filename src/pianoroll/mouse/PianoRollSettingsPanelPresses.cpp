// Mouse handling: the presses of the settings panels (Help, Set Pitch, Stretch, Playback Settings,
// Tuning Snap, Preferences, Camera), the UI scale change they share with the Design panel, and
// the applies and closes of the panels with number fields.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/PanelLayout.h"
#include "platform/UrlOpener.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace
{
constexpr int kUiScaleChoices[] = { 100, 125, 150, 175, 200 };
constexpr int kMinUiScale = 100, kMaxUiScale = 200;
constexpr float kMinWindowWidth = 600.0f, kMinWindowHeight = 400.0f;
constexpr int kMaxEditorWidth = 2000, kMaxEditorHeight = 1200;
constexpr float kCameraSliderInset = 8.0f;
constexpr int kStatusMs = 4000;
constexpr const char* kPrivacyPage = "https://glimmerode.app/privacy";

/** The numeric field of a panel: made once, digits and "." only, at most 7 characters. */
void ensureNumberEditor (juce::Component& parent, std::unique_ptr<juce::TextEditor>& field, const juce::String& name, double value)
{
    if (field == nullptr)
    {
        field = std::make_unique<juce::TextEditor> (name);
        field->setInputRestrictions (7, "0123456789.");
        field->setJustification (juce::Justification::centred);
        field->setFont (juce::Font (15.0f));
        field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0f172a));
        field->setColour (juce::TextEditor::textColourId, juce::Colours::white);
        field->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff334155));
        parent.addAndMakeVisible (*field);
    }
    field->setText (juce::String (value, 2), false);
}

void dropField (juce::Component& parent, std::unique_ptr<juce::TextEditor>& field)
{
    if (field != nullptr)
        parent.removeChildComponent (field.get());
    field.reset();
}

float cameraSliderValue (juce::Rectangle<float> slider, float x)
{
    return juce::jlimit (0.0f, 1.0f, (x - (slider.getX() + kCameraSliderInset)) / (slider.getWidth() - 2.0f * kCameraSliderInset));
}
} // namespace

bool PianoRollEditor::pressSettingsPanel (const juce::MouseEvent& e)
{
    const auto at = e.position;

    if (helpPanelOpen && pressHelpPanel (at))
        return true;

    if (setPitchPanelOpen)
        pressSetPitchPanel (at);
    else if (stretchPanelOpen)
        pressButtonPanel (layoutStretchPanel(), at, [this] (int button) { applyStretchPanel (button < 0 ? 0 : button); });
    else if (playbackSettingsPanelOpen)
        pressButtonPanel (layoutPlaybackSettingsPanel(), at, [this] (int button) { applyPlaybackSettings (button < 0 ? 0 : button); });
    else if (tuningSnapPanelOpen)
        pressTuningSnapPanel (at);
    else if (pressMpeDefaultsPanel (e) || pressRecordingPanel (e))
        return true;
    else if (preferencesPanelOpen)
        pressPreferencesPanel (at);
    else if (cameraPanelOpen)
        pressCameraPanel (at);
    else
        return false;

    return true;
}

//==================================================================================================
bool PianoRollEditor::pressHelpPanel (juce::Point<float> at)
{
    const auto l = layoutHelpPanel();
    if (! l.panel.contains (at))
        return false;

    if (l.close.contains (at))
        helpPanelOpen = false;
    else if (const int tab = PanelLayout::indexContaining (l.tabs, at); tab >= 0)
        helpTab = tab;
    else if (l.startup.contains (at))
        UserSettings::instance().setShowQuickStartOnOpen (! UserSettings::instance().getShowQuickStartOnOpen());
    else if (l.themePair.contains (at))
    {
        // The pair offers the other brightness: a dark background switches to the light palette.
        const int palette = currentThemeBackground().getBrightness() < 0.5f ? 1 : 0;
        ThemeManager::instance().copyThemeToCustom (palette);
        ThemeManager::instance().setCurrentTheme (palette);
        repaint();
        if (auto* top = getTopLevelComponent())
            top->repaint();
        return true;
    }
    else if (l.rendererLink.contains (at))
        helpTroubleshootOpen = ! helpTroubleshootOpen;
    else if (l.rendererRow.contains (at))
        switchRenderer();
    else if (const int i = PanelLayout::indexContaining (l.scales, at); i >= 0)
        applyUiScale (kUiScaleChoices[i]);
    else
        return true;

    repaint();
    return true;
}

void PianoRollEditor::pressButtonPanel (const ButtonPanelLayout& layout, juce::Point<float> at, const std::function<void (int)>& act)
{
    if (! layout.panel.contains (at) || layout.close.contains (at))
        act (-1);
    else if (const int i = PanelLayout::indexContaining (layout.buttons, at); i >= 0)
        act (i);
}

void PianoRollEditor::pressPreferencesPanel (juce::Point<float> at)
{
    auto l = layoutPreferencesPanel();
    auto& settings = UserSettings::instance();

    if (! l.panel.contains (at) || l.close.contains (at))
    {
        preferencesPanelOpen = false;
        prefsScroll = 0.0f;
        repaint();
        return;
    }

    if (prefsContentHeight > 0.0f && l.track.contains (at))
    {
        if (! l.thumb.contains (at))
        {
            const float travel = std::max (1.0f, l.track.getHeight() - l.thumb.getHeight());
            prefsScroll = juce::jlimit (0.0f, prefsContentHeight,
                                        (at.y - l.thumb.getHeight() / 2.0f - l.track.getY()) / travel * prefsContentHeight);
            l = layoutPreferencesPanel();
        }
        prefsThumbGrab = juce::jlimit (0.0f, l.thumb.getHeight(), at.y - l.thumb.getY());
        prefsThumbDragging = true;
        repaint();
        return;
    }

    if (! l.content.contains (at))
        return;

    if (const int i = PanelLayout::indexContaining (l.rightClick, at); i >= 0)
        settings.setRightClickMode (i);
    else if (const int scale = PanelLayout::indexContaining (l.scales, at); scale >= 0)
    {
        applyUiScale (kUiScaleChoices[scale]);
        return;
    }
    else if (l.speedSlider.contains (at))
    {
        prefsSpeedDragging = true;
        settings.setTrackpadScrollSpeed (1.0f + 4.0f * PanelLayout::sliderValueAt (l.speedSlider, at.x));
    }
    else if (l.autoExpand.contains (at))
    {
        settings.setAutoExpandTimeline (! settings.getAutoExpandTimeline());
        if (! settings.getAutoExpandTimeline())
            timelineBeats = storedTimelineBeats = kMinTimelineBeats;
    }
    else if (l.hideGhosts.contains (at))
        settings.setHideGhostsDuringPlayback (! settings.getHideGhostsDuringPlayback());
    else if (l.viewBeforeBarOne.contains (at))
    {
        settings.setViewBeforeBarOne (! settings.viewBeforeBarOne);
        if (! settings.viewBeforeBarOne)
            scrollBeat = std::max (0.0f, scrollBeat);
    }
    else if (l.privacyLink.contains (at))
    {
        openUrlInBrowser (kPrivacyPage);
        return;
    }
    else if (l.usageData.contains (at))
        settings.setUsageTelemetryEnabled (! settings.getUsageTelemetryEnabled());
    else if (l.fullscreen.contains (at))
    {
        if (onFullscreenToggle)
            onFullscreenToggle();
    }
    else if (l.renderer.contains (at))
        switchRenderer();
    else if (const int source = PanelLayout::indexContaining (l.assignWidth, at); source >= 0)
        settings.setAssignWidthSource (source);
    else
        return;

    repaint();
}

void PianoRollEditor::pressCameraPanel (juce::Point<float> at)
{
    const auto l = layoutCameraPanel();
    auto& settings = UserSettings::instance();

    if (! l.panel.contains (at) || l.close.contains (at))
        cameraPanelOpen = false;
    else if (l.rightClickFollow.contains (at))
        settings.setCameraRightClickFollow (! settings.getCameraRightClickFollow());
    else if (l.smoothSlider.contains (at))
    {
        cameraSmoothDragging = true;
        settings.setCameraFollowSmoothing (cameraSliderValue (l.smoothSlider, at.x));
    }
    else if (l.shakeSlider.contains (at))
    {
        cameraShakeDragging = true;
        settings.setCameraShakeAmount (cameraSliderValue (l.shakeSlider, at.x));
    }
    else
        return;

    repaint();
}

//==================================================================================================
void PianoRollEditor::switchRenderer()
{
    auto& settings = UserSettings::instance();
    const bool old = settings.getUseSoftwareRenderer();
    settings.setUseSoftwareRenderer (! old);

    if (auto* top = getTopLevelComponent())
        if (auto* peer = top->getPeer())
            peer->setCurrentRenderingEngine (old ? 1 : 0);
}

void PianoRollEditor::applyUiScale (int percent)
{
    auto& settings = UserSettings::instance();
    const int n = juce::jlimit (kMinUiScale, kMaxUiScale, percent);
    const int old = settings.getUiScalePercent();
    if (n == old)
        return;

    settings.setUiScale (n);
    updateHeaderLayout();
    const float s = static_cast<float> (n) / 100.0f;

    if (auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent()))
        window->setResizeLimits (static_cast<int> (kMinWindowWidth * s), static_cast<int> (kMinWindowHeight * s),
                                 std::max (kMaxEditorWidth, static_cast<int> (1200.0f * s)),
                                 std::max (kMaxEditorHeight, static_cast<int> (800.0f * s)));

    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (editor == nullptr)
        return;

    if (! (onUiScaleRescale && onUiScaleRescale()) && ! isTopLevelWindowFullScreen (editor))
    {
        const int w = juce::jlimit (static_cast<int> (kMinWindowWidth * s), kMaxEditorWidth, editor->getWidth() * n / old);
        const int h = juce::jlimit (static_cast<int> (kMinWindowHeight * s), kMaxEditorHeight, editor->getHeight() * n / old);
        editor->setSize (w, h);
    }

    editor->resized();
    editor->repaint();
}

//==================================================================================================
void PianoRollEditor::openStretchPanel (double tempo)
{
    ensureNumberEditor (*this, stretchFromField, "from", tempo);
    ensureNumberEditor (*this, stretchToField, "to", tempo);
    stretchPanelOpen = true;
    repaint();
}

void PianoRollEditor::applyStretchPanel (int mode)
{
    if (mode != 0 && stretchFromField != nullptr && stretchToField != nullptr)
    {
        const double recorded = stretchFromField->getText().getDoubleValue();
        const double performed = stretchToField->getText().getDoubleValue();

        if (recorded >= 1.0 && performed >= 1.0)
        {
            if (onStretchMidi)
                onStretchMidi (recorded, performed, mode == 2);
        }
        else
        {
            showStatusText ("Stretch needs two tempos above 1 BPM", kStatusMs);
        }
    }

    stretchPanelOpen = false;
    dropField (*this, stretchFromField);
    dropField (*this, stretchToField);
    repaint();
}

void PianoRollEditor::openPlaybackSettingsPanel()
{
    ensureNumberEditor (*this, playbackBarField, "bar", loopStartBar);
    ensureNumberEditor (*this, playbackLoopField, "loop", loopCount);
    playbackSettingsPanelOpen = true;
    repaint();
}

void PianoRollEditor::applyPlaybackSettings (int mode)
{
    if (mode == 1 && playbackBarField != nullptr && playbackLoopField != nullptr)
    {
        const double bar = playbackBarField->getText().getDoubleValue();
        if (bar >= 1.0)
            loopStartBar = bar;

        const auto loopText = playbackLoopField->getText().trim();
        const double count = loopText.getDoubleValue();
        loopCount = loopText.isEmpty() || count < 1.0 ? 0 : static_cast<int> (count);
    }

    playbackSettingsPanelOpen = false;
    dropField (*this, playbackBarField);
    dropField (*this, playbackLoopField);
    repaint();
}

