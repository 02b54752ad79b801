// The header's transport group: Mic, Record, Play and Sound. They draw only their icons; the
// editor paints the group's panel behind them. State comes from fields the editor writes, actions
// leave through the function objects it fills. Message thread.
#pragma once

#include "editor/HeaderPanelButtons.h"

class MicButton : public HeaderButtonBase
{
public:
    MicButton();
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    bool voiceInputOn = false;
    bool recordTakesOnPlay = false;
    std::function<void()> onClick;
    std::function<void()> onRightClick;
};

class RecordButton : public HeaderButtonBase
{
public:
    RecordButton();
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    bool armed = false;
    bool recordingLive = false;
    std::function<void()> onClick;
    std::function<void()> onRightClick;
    float pulsePhase = 0.0f;   // radians, advanced by the editor's tick while recording is live
};

class PlayButton : public HeaderButtonBase
{
public:
    PlayButton();
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    bool playing = false;
    /** False while no audio device runs (stand-alone): nothing can play, so the button shows no
        playing state and no play-coloured hover, and carries a red no-audio dot, which stays
        visible when the header has no room for the transport chip. */
    bool audioRunning = true;
    std::function<void()> onClick;
};

class SoundButton : public HeaderButtonBase
{
public:
    SoundButton();
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    bool soundOn = true;
    bool audible = false;   // the output carries sound now
    std::function<void()> onClick;
};
