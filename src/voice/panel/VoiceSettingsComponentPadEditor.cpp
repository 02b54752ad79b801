// Voice settings panel: the TRIG page's pad editor (name, note, velocity, guard, type, cut-self,
// sample, delete, clear) and the kit choosers; each edit that changes matching rebuilds the kit.
#include "voice/panel/VoiceSettingsComponent.h"

#include "files/FileChoosers.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "voice/pads/PadSampleFile.h"
#include "voice/profiles/VoiceProfileFiles.h"

namespace
{
// The pad controls write their value into the pad that getSelectedPad() returns, then call
// syncTriggerKitToEngine(), so the pad in memory changes before the engine is told. Samples take a
// second route: loadPadSampleFile() decodes the file a pad names and hands the audio to the
// processor under the pad's position, which is why deleting a pad reloads the later slots. The
// file dialogs run asynchronously; activeChooser keeps them alive, and their callbacks reach the
// panel through a safe pointer because it may close first.
constexpr double kFallbackRate = 44100.0;
}

void VoiceSettingsComponent::buildPadEditorHandlers()
{
    padNameEditor.onTextChange = [this]
    {
        if (auto* pad = getSelectedPad())
            pad->name = padNameEditor.getText();
        syncTriggerKitToEngine();
        repaint();
    };
    padNoteBox.onChange = [this]
    {
        // Item ids are the MIDI notes themselves, and id 0 is the combo box's "nothing selected",
        // which must not be stored as a note.
        if (auto* pad = getSelectedPad(); pad != nullptr && padNoteBox.getSelectedId() > 0)
            pad->note = padNoteBox.getSelectedId();
        syncTriggerKitToEngine();
        repaint();
    };
    padVelocityToggle.onClick = [this]
    {
        if (auto* pad = getSelectedPad())
            pad->vel = padVelocityToggle.getToggleState();
        syncTriggerKitToEngine();
    };
    padGuardKnob.onValueChange = [this]
    {
        if (auto* pad = getSelectedPad())
            pad->guardMs = (float) padGuardKnob.getValue();
        syncTriggerKitToEngine();
    };
    padTypeBox.onChange = [this]
    {
        auto* pad = getSelectedPad();
        // Item ids are the stored type plus one, so id 3 stores type 2. Picking the type the pad
        // already has returns early, which keeps a guard the user set by hand from falling back to
        // the type's default.
        if (pad == nullptr || padTypeBox.getSelectedId() <= 0 || padTypeBox.getSelectedId() - 1 == pad->type)
            return;
        pad->type = padTypeBox.getSelectedId() - 1;
        // Automatic has no default of its own here, so switching to it keeps the guard as it
        // stands.
        if (pad->type != (int) TriggerPadType::automatic)
        {
            pad->guardMs = defaultGuardMsForType ((TriggerPadType) pad->type);
            // Without notification the knob's own handler stays quiet, and the kit is published
            // once, below, rather than twice.
            padGuardKnob.setValue (pad->guardMs, juce::dontSendNotification);
        }
        syncTriggerKitToEngine();
    };
    padCutSelfToggle.onClick = [this]
    {
        if (auto* pad = getSelectedPad())
            pad->cutSelf = padCutSelfToggle.getToggleState();
        syncTriggerKitToEngine();
    };
    deletePadButton.onClick = [this]
    {
        // The last pad cannot be removed; refreshPadEditor() disables the button by the same rule.
        if (pads.size() < 2)
            return;
        // Uses the same clamping as getSelectedPad(), so the pad removed is the one the editor
        // shows: a negative selection means pad 0. The index is kept because selectPad() may
        // change the selection before the samples are reloaded.
        const int removed = juce::jlimit (0, (int) pads.size() - 1, selectedPad);
        pads.erase (pads.begin() + removed);
        // Keeps the selection inside the shortened list: with four pads and the last one (3)
        // deleted, the selection becomes 2.
        selectPad (selectedPad < 0 ? 0 : juce::jmin (selectedPad, (int) pads.size() - 1));
        syncTriggerKitToEngine();
        // Sample slots go by position: the later pads moved down one, so their sounds move too.
        reloadPadSamplesFrom (removed);
        resized();
    };
    addTriggerButton.onClick = [this] { addPad (false); };
    clearTakesButton.onClick = [this] { clearPadTakes(); };
    takeCaptureButton.onClick = [this]
    {
        if (takeCaptureArmed)
            disarmTakeCapture();
        else
            armTakeCapture();
        repaint();
    };
    padGuardKnob.addMouseListener (this, false);
    saveKitButton.addMouseListener (this, false);
    padSampleButton.onClick = [this]
    {
        // launchAsync returns at once, so the chooser has to live in a member; a local one would
        // be destroyed with its dialog still open.
        activeChooser = makeAssignSampleChooser (juce::File());
        juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
        activeChooser->launchAsync (ChooserModes::open,
                                    [safe] (const juce::FileChooser& chooser)
                                    {
                                        const auto file = chooser.getResult();
                                        // A cancelled dialog yields an empty File, which fails
                                        // existsAsFile() and leaves the pad as it was.
                                        if (safe == nullptr || ! file.existsAsFile())
                                            return;
                                        // The pad is looked up when the dialog ends, not when it
                                        // opens, since the list may have changed in between and a
                                        // stored pointer could dangle.
                                        if (auto* pad = safe->getSelectedPad())
                                        {
                                            // As for a drop: a refused file leaves the pad naming its sound.
                                            const auto previous = pad->sample;
                                            // Has to be set before loading, because
                                            // loadPadSampleFile() takes the path from the pad.
                                            pad->sample = file;
                                            if (! safe->loadPadSampleFile (safe->selectedPad))
                                                pad->sample = previous;
                                        }
                                        safe->refreshPadEditor();
                                    });
    };
    saveKitButton.onClick = [this] { saveKit(); };
    loadKitButton.onClick = [this] { chooseKitToLoad(); };
}

// Puts the selected pad back to its untaught state: counts, similarity limit, template, per-take
// measurements and take audio. Its name, note, type, guard and sample stay. The kit is published
// even when there is no pad to clear.
void VoiceSettingsComponent::clearPadTakes()
{
    if (auto* pad = getSelectedPad())
    {
        pad->takeCount = pad->tmplN = 0;
        pad->simLo = TriggerPad::kUntaughtSimilarity;
        pad->tmpl.fill (0.0f);
        pad->takeDb.fill (0.0f);
        pad->takeDbE.fill (0.0f);
        pad->takeBr.fill (0.0f);
        for (auto& take : pad->takeAudio)
            take.setSize (0, 0);
        pad->takeAudioValid.fill (false);
    }
    syncTriggerKitToEngine();
    redoTakeIndex = -1;
    repaint();
}

// Refills the processor's sample slots from a position up to the fixed maximum, so slots past the
// end of the list are emptied too. After deleting pad 2 of five, slots 2 and 3 load the shifted
// pads' files and slot 4 onwards gets an empty buffer. A pad without a loadable file also has its
// slot emptied.
void VoiceSettingsComponent::reloadPadSamplesFrom (int first)
{
    auto& processor = editor.getProcessor();
    for (int i = juce::jmax (0, first); i < TriggerPad::kMaxPads; ++i)
        if (i >= (int) pads.size() || ! loadPadSampleFile (i))
            processor.loadPadSample (i, juce::AudioBuffer<float>());
}

// Returns true only once the audio has gone to the processor. A bad index, a pad with no file and
// a missing file fail silently; a file that cannot be decoded also shows a message.
bool VoiceSettingsComponent::loadPadSampleFile (int index)
{
    if (index < 0 || index >= (int) pads.size())
        return false;
    auto& pad = pads[(size_t) index];
    if (pad.sample.getFullPathName().isEmpty() || ! pad.sample.existsAsFile())
        return false;

    // The processor reports a rate of 0 until the host has prepared it, so a fixed rate stands in
    // until then.
    const double rate = editor.getProcessor().getSampleRate();
    juce::AudioBuffer<float> sample;
    if (juce::String refusal; ! readPadSampleFile (pad.sample, rate > 0.0 ? rate : kFallbackRate, sample, pad.samplePeaks, refusal))
    {
        toast ("Sample not loaded", pad.sample.getFileName() + " could not be read as audio. " + refusal + ". The pad keeps its sound.");
        return false;
    }
    // refreshPadEditor() shows the sample's name only when this flag is set.
    pad.hasSamplePeaks = true;
    editor.getProcessor().loadPadSample (index, sample);
    repaint();
    return true;
}

juce::File VoiceSettingsComponent::kitsFolder()
{
    return voiceProfilesFolder().getChildFile ("Kits");
}

void VoiceSettingsComponent::saveKit()
{
    // A kit never saved has no parent folder, so its first save always asks for a file.
    if (! kitFile.getParentDirectory().isDirectory())
        chooseKitToSave();
    else
        saveKitTo (kitFile);
}

void VoiceSettingsComponent::chooseKitToSave()
{
    const auto folder = kitsFolder();
    // The folder may not exist before the first kit is saved, and the dialog is meant to open
    // inside it.
    folder.createDirectory();
    activeChooser = makeSaveKitChooser (folder.getChildFile ("Kit.glkit"));
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    // No overwrite question: saving over the open kit is what SAVE KIT does anyway.
    activeChooser->launchAsync (ChooserModes::save,
                                [safe] (const juce::FileChooser& chooser)
                                {
                                    if (safe != nullptr)
                                        safe->saveKitToChosenFile (chooser);
                                });
}

void VoiceSettingsComponent::chooseKitToLoad()
{
    activeChooser = makeLoadKitChooser (kitsFolder());
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    activeChooser->launchAsync (ChooserModes::open,
                                [safe] (const juce::FileChooser& chooser)
                                {
                                    if (safe != nullptr)
                                        safe->loadKitFile (chooser);
                                });
}

void VoiceSettingsComponent::saveKitToChosenFile (const juce::FileChooser& chooser)
{
    const auto chosen = chooser.getResult();
    // An empty path means the dialog was cancelled.
    if (chosen.getFullPathName().isEmpty())
        return;
    saveKitAs (chosen);
}

void VoiceSettingsComponent::loadKitFile (const juce::FileChooser& chooser)
{
    loadKitFrom (chooser.getResult());
}
