// The editor's audio export: the Export Audio card and its choices, the offline render it starts
// (progress card, render thread), and what a finished render shows (result window, Save Audio As).
// The editor owns one of these for its life and forwards its commands to it; the render state that
// the render thread shares lives here, and the destructor undoes a render in progress the way the
// editor's teardown must. Message thread only, except where a member says otherwise.
#pragma once

#include "files/FileChooserLauncher.h"
#include "files/UserMessages.h"
#include "files/audio/AudioExportResultComp.h"
#include "files/audio/AudioExportSettings.h"
#include "files/audio/HouseModal.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class GlimmerodeAudioProcessor;
class PianoRollEditor;

class AudioExportCommands
{
public:
    static constexpr const char* kExportAudioTitle = "Export Audio";

    /** `editor` is the component that the cards cover and that a render disables. */
    AudioExportCommands (GlimmerodeAudioProcessor& owner, PianoRollEditor& pianoRoll, juce::Component& editor,
                         FileChooserLauncher& chooserLauncher, UserMessages& userMessages);
    /** Runs shutDown. */
    ~AudioExportCommands();

    /** The editor's teardown: cancels a running render, waits for its thread and, when a render
        was in progress, gives the processor its output and live blocks back. A result still on its
        way then finds no owner and deletes its file. */
    void shutDown();

    /** Opens the Export Audio card, or refuses while a render runs or no instrument can play. */
    void exportAudioFile();
    /** The span in beats that a render of this range covers. */
    void getExportRange (AudioExportRange range, double& startBeat, double& endBeat) const;
    /** The card's answer: it goes away (later, as it answers from its own handlers); a confirmed
        card starts the render. */
    void onExportSettingsClosed (bool confirmed);
    /** Starts the render with the current choices, or refuses (render running, instrument loading
        or missing). */
    void startAudioExportRender();
    /** The progress card's answer: asks the render to stop and takes the card away. */
    void cancelAudioRender();
    /** A render has ended: the live state comes back and the outcome is shown. */
    void finishAudioExport (bool rendered, const juce::File& file, double seconds, const juce::String& description,
                            bool wasOutputEnabled);
    /** "SAVE AS...": a save chooser ("*.wav" or "*.flac"); the answer goes to saveRenderedAudioTo. */
    void saveRenderedAudioAs (const juce::File& rendered, bool isFlac);
    /** Copies the render onto the chosen file (with the render's extension); a failure is reported.
        Nothing for an empty choice. */
    bool saveRenderedAudioTo (const juce::File& rendered, const juce::File& chosen, const juce::String& extension);

    GlimmerodeAudioProcessor& getProcessor() const noexcept { return processor; }
    PianoRollEditor& getRoll() const noexcept { return roll; }
    HouseModal* getExportSettingsModal() const noexcept { return exportSettingsModal.get(); }
    HouseModal* getAudioRenderModal() const noexcept { return audioRenderModal.get(); }

    /** The choices of the card, kept for the editor's life. */
    AudioExportSettings audioExportSettings;

    // Render state. The render thread writes the progress, the event count and the peak, and reads
    // the cancel request; the count and the peak are read only after its result has arrived.
    bool audioRenderInProgress = false;
    std::atomic<bool> audioRenderCancelRequested { false };
    std::atomic<float> audioRenderProgress { 0.0f };
    std::int32_t renderedMidiEventCount = 0;
    float renderedPeak = 0.0f;
    bool outputEnabledBeforeRender = true;
    // A hosted instrument is prepared for the render's rate here, on the message thread, before the
    // render thread starts, and prepared back for these live settings once the render is over: its
    // host's graph prepares the plug-in on the message thread only (from another thread it queues
    // the work, which would then run while the render thread is already playing the plug-in).
    bool hostPreparedForRender = false;
    double hostLiveSampleRate = 0.0;
    int hostLiveBlockSize = 0;

    /** The hosted plug-in's editor of the Synth page, disabled while a render runs; may be null. */
    juce::Component* hostedPluginEditor = nullptr;
    /** Shows the result of a successful render; installed with the framework's alert window, which
        owns the component until it is closed. */
    std::function<void (std::unique_ptr<AudioExportResultComp> result)> showResultWindow;

private:
    void showModal (std::unique_ptr<HouseModal>& slot, std::unique_ptr<HouseModal> modal);
    void dismissModal (std::unique_ptr<HouseModal>& slot);
    void setEditorInputEnabled (bool enabled);
    bool instrumentCanPlay() const;
    void prepareHostForLiveUse();

    GlimmerodeAudioProcessor& processor;
    PianoRollEditor& roll;
    juce::Component& editorComponent;
    FileChooserLauncher& launcher;
    UserMessages& messages;

    std::unique_ptr<HouseModal> exportSettingsModal, audioRenderModal;
    std::vector<juce::Component::SafePointer<juce::Component>> disabledByRender;
    std::thread audioRenderThread;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioExportCommands)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioExportCommands)
};

/** Shows the result component in the framework's alert window ("Export Audio", one "Close" button),
    modal with keyboard focus; the window deletes itself and the component when it is closed. */
void showResultInAlertWindow (std::unique_ptr<AudioExportResultComp> result);
