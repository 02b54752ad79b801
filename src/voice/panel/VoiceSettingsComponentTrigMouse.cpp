// Voice settings panel: presses and drops on the TRIG page's painted surface (the press starts
// here and goes on to the rest of the surface when no TRIG rule takes it). The pad grid selects
// and adds pads, the take strip redoes or auditions a take, the GUARD knob's right click measures a
// guard from two hits, SAVE KIT's right click saves a new kit, and audio dropped on a pad cell
// becomes that pad's sample.
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/panel/VoiceFileInputState.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "voice/VoiceEngine.h"

#include <algorithm>

namespace
{
constexpr int kAddedPadNote = 38;
constexpr int kPreviewSlot = GlimmerodeAudioProcessor::kNumPadSamples - 1;
} // namespace

void VoiceSettingsComponent::mouseDown (const juce::MouseEvent& e)
{
    // The GUARD knob and SAVE KIT tell the panel of their presses for their right-click menus;
    // nothing else of theirs is the panel's business.
    if (e.eventComponent == &padGuardKnob || e.eventComponent == &saveKitButton)
    {
        if (! e.mods.isPopupMenu())
            return;
        if (e.eventComponent == &padGuardKnob)
            showGuardMenu();
        else
            chooseKitToSave();
        return;
    }
    if (e.eventComponent != this)
        return;

    gateAreaDrag = fileInput->fileScrubDrag = false;
    if (activeTab == tabTrig && guidedTakeSection < 0 && pressPadGrid (e.getPosition()))
        return;
    pressSurface (e);
}

bool VoiceSettingsComponent::pressPadGrid (juce::Point<int> position)
{
    const int n = (int) pads.size();
    const bool hasReject = std::any_of (pads.begin(), pads.end(),
                                        [] (const TriggerPad& pad) { return pad.type == (int) TriggerPadType::reject; });
    if (n < TriggerPad::kMaxPads && padCellBounds[(size_t) n].contains (position))
    {
        addPad (false);
        return true;
    }
    if (! hasReject && n + 1 < TriggerPad::kMaxPads && padCellBounds[(size_t) n + 1].contains (position))
    {
        addPad (true);
        return true;
    }
    for (int m = 0; m < juce::jmin (n, TriggerPad::kMaxPads); ++m)
    {
        if (padCellBounds[(size_t) m].contains (position))
        {
            selectPad (m);
            return true;
        }
    }
    return false;
}

void VoiceSettingsComponent::addPad (bool reject)
{
    if ((int) pads.size() >= TriggerPad::kMaxPads)
        return;
    TriggerPad pad;
    if (reject)
    {
        pad.name = "Reject";
        pad.vel = false;
        pad.type = (int) TriggerPadType::reject;
    }
    else
    {
        pad.name = "Trigger " + juce::String (pads.size() + 1);
        pad.note = kAddedPadNote;
    }
    pads.push_back (std::move (pad));
    selectPad ((int) pads.size() - 1);
    syncTriggerKitToEngine();
    resized();
    repaint();
    if (reject)
        toast ("Reject pad added",
               "Teach it 12 takes of your NOISES - typing, breathing, clicks. When it matches one live, the system stays silent.");
}

juce::Rectangle<float> VoiceSettingsComponent::takeCellArea (int k) const
{
    if (k < 0 || k >= TriggerPad::kMaxTakes)
        return {};
    return takeSlotBounds[(size_t) k].toFloat();
}

bool VoiceSettingsComponent::pressTakeStrip (const juce::MouseEvent& e)
{
    if (takeStripBounds.isEmpty())
        return false;
    const auto* pad = getSelectedPad();
    const auto hit = std::find_if (takeSlotBounds.begin(), takeSlotBounds.end(),
                                   [&e] (const juce::Rectangle<int>& slot) { return slot.contains (e.getPosition()); });
    if (hit == takeSlotBounds.end())
        return false;
    const int k = (int) std::distance (takeSlotBounds.begin(), hit);
    if (pad == nullptr || k >= pad->takeCount)
        return false;
    if (e.mods.isPopupMenu())
        auditionTake (k);
    else
        redoTake (k);
    return true;
}

void VoiceSettingsComponent::redoTake (int k)
{
    redoTakeIndex = k;
    if (! takeCaptureArmed)
        armTakeCapture();
    toast ("Redo take " + juce::String (k + 1), "Play the sound once - it replaces just that take.");
    repaint();
}

void VoiceSettingsComponent::auditionTake (int k)
{
    const auto* pad = getSelectedPad();
    if (pad == nullptr || ! pad->takeAudioValid[(size_t) k] || pad->takeAudio[(size_t) k].getNumSamples() == 0)
        return;
    auto& processor = editor.getProcessor();
    processor.loadPadSample (kPreviewSlot, pad->takeAudio[(size_t) k]);
    processor.requestPadPreview (kPreviewSlot);
}

void VoiceSettingsComponent::armTakeCapture()
{
    takeCaptureArmed = true;
    if (! editor.previewMonitor)
    {
        editor.setVoiceInputEnabled (true);
        panelHoldsVoiceInput = true;
    }
    updateTakeCaptureButton();
}

juce::PopupMenu VoiceSettingsComponent::buildGuardMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (kGuardMenuMeasure, "Set from your two fastest hits...");
    return menu;
}

void VoiceSettingsComponent::showGuardMenu()
{
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    buildGuardMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&padGuardKnob),
                                    [safe] (int result)
                                    {
                                        if (safe != nullptr)
                                            safe->handleGuardMenuResult (result);
                                    });
}

void VoiceSettingsComponent::handleGuardMenuResult (int result)
{
    if (result != kGuardMenuMeasure)
        return;
    auto& eng = engine();
    // The result first, so that the engine never sees a request next to a stale result.
    eng.guardMeasureResult.store (-1.0f);
    eng.guardMeasureState.store (VoiceEngine::kGuardMeasureAsked);
    toast ("GUARD: play it", "Hit this pad TWICE, as fast as you would ever play.");
}

//==================================================================================================
bool VoiceSettingsComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (isVoiceInputAudioFile (path))
            return true;
    return false;
}

void VoiceSettingsComponent::filesDropped (const juce::StringArray& files, int x, int y)
{
    juce::File audio;
    for (const auto& path : files)
    {
        if (isVoiceInputAudioFile (path))
        {
            audio = juce::File (path);
            break;
        }
    }
    if (audio == juce::File())
        return;
    // A drop on a pad cell gives the pad its sample; anywhere else the file becomes the voice input.
    if (! dropSampleOnPad (audio, { x, y }))
        loadInputFile (audio);
}

bool VoiceSettingsComponent::dropSampleOnPad (const juce::File& file, juce::Point<int> position)
{
    if (activeTab != tabTrig)
        return false;
    for (int i = 0; i < juce::jmin ((int) pads.size(), TriggerPad::kMaxPads); ++i)
    {
        if (! padCellBounds[(size_t) i].contains (position))
            continue;
        selectPad (i);
        // A file that is refused leaves the pad naming the file it still plays, so that neither
        // its button nor a saved kit claims a sound the pad does not have.
        const auto previous = pads[(size_t) i].sample;
        pads[(size_t) i].sample = file;
        if (! loadPadSampleFile (i))
            pads[(size_t) i].sample = previous;
        refreshPadEditor();
        return true;
    }
    return false;
}
