#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/DiagnosticLog.h"

namespace
{
    constexpr juce::uint32 kBackgroundColour = 0xFF1A1B22;
    constexpr juce::uint32 kTitleColour = 0xFFE5E7EB;
    constexpr float kTitleHeight = 32.0f;
}

GlimmerodeAudioProcessorEditor::GlimmerodeAudioProcessorEditor (GlimmerodeAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      glimmerodeProcessor (owner)
{
    pianoRoll = std::make_unique<PianoRollEditor> (owner.getNoteSequence());
    pianoRoll->setProcessor (&owner);
    addAndMakeVisible (*pianoRoll);

    setResizable (true, true);
    setResizeLimits (kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    setSize (kDefaultWidth, kDefaultHeight);
    startTimer (kTimerIntervalMs);
}

GlimmerodeAudioProcessorEditor::~GlimmerodeAudioProcessorEditor()
{
    stopTimer();
    pianoRoll.reset();
}

void GlimmerodeAudioProcessorEditor::resized()
{
    if (pianoRoll != nullptr)
        pianoRoll->setBounds (getLocalBounds());
}

void GlimmerodeAudioProcessorEditor::timerCallback()
{
    // Work the audio thread hands back: learned cue keys first, then the trigger snapshots it no
    // longer reads, hosted-parameter values that arrived off the message thread, and retired notes.
    glimmerodeProcessor.applyLearnedTriggerNote();
    glimmerodeProcessor.releaseRetiredTriggerCues();
    glimmerodeProcessor.releaseRetiredTriggerModRoutes();
    glimmerodeProcessor.applyPendingHostedParameters();
    glimmerodeProcessor.getNoteSequence().housekeep();

    // The Desktop marker files are looked for once a second, not on every tick.
    const auto now = juce::Time::getMillisecondCounter();
    if (lastLogPollMs == 0 || now - lastLogPollMs >= kLogPollIntervalMs)
    {
        lastLogPollMs = now;
        pollMpeRecordLogMarkers (DiagnosticLog::instance());
        DiagnosticLog::instance().flush();
    }

    // The roll copies the notes itself when it paints; it only needs a repaint once they moved.
    const auto version = glimmerodeProcessor.getNoteSequence().getNotesVersion();
    if (version != lastSeenNotesVersion && pianoRoll != nullptr)
    {
        lastSeenNotesVersion = version;
        pianoRoll->repaint();
    }
}

void GlimmerodeAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
    g.setColour (juce::Colour (kTitleColour));
    g.setFont (kTitleHeight);
    g.drawText (glimmerodeProcessor.getName(), getLocalBounds(), juce::Justification::centred);
}
