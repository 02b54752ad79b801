// What the instrument page tests share: pages on real engines painted into images at the design
// size, synthesised mouse events in design units, and the few private readings the tests need.
#pragma once

#include "instrumentpanels/BuiltInSamplerPanel.h"
#include "instrumentpanels/BuiltInSynthPanel.h"
#include "instruments/BuiltInSampler.h"
#include "instruments/BuiltInSynth.h"
#include "settings/RedirectedFolders.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>
#include <memory>

class BuiltInSynthPanelTestAccess
{
public:
    static juce::Point<float> knobCentre (const BuiltInSynthPanel& p, int id) { return p.knobCentres[(size_t) id]; }
    static juce::Rectangle<float> macroGrip (const BuiltInSynthPanel& p, int k) { return p.macroGripRects[(size_t) k]; }
    static juce::Rectangle<float> pressureCard (const BuiltInSynthPanel& p) { return p.pressureCardRect; }
    static juce::String velocityTargetLine (const BuiltInSynthPanel& p) { return p.velocityTargetLine(); }
    static juce::Point<float> releaseHandle (const BuiltInSynthPanel& p) { return p.releaseHandle; }
    static juce::Rectangle<float> releaseArea (const BuiltInSynthPanel& p) { return p.releaseArea; }
    static const std::vector<BuiltInSynthPanel::RouteHandle>& routeHandles (const BuiltInSynthPanel& p) { return p.routeHandles; }
    /** Puts the tooltip on a clock that only the test moves. */
    static void useTestClock (BuiltInSynthPanel& p) { p.millisecondCounter = [] { return testNow; }; }
    inline static juce::uint32 testNow = 1000000;
};

class BuiltInSamplerPanelTestAccess
{
public:
    static juce::Rectangle<float> startMarker (const BuiltInSamplerPanel& p) { return p.startMarkerArea; }
    static juce::Rectangle<float> crossfadeHandle (const BuiltInSamplerPanel& p) { return p.crossfadeHandleArea; }
    static const std::vector<BuiltInSamplerPanel::SamplerKnobHit>& knobHits (const BuiltInSamplerPanel& p) { return p.knobHits; }
    static const std::vector<BuiltInSamplerPanel::SamplerButtonHit>& buttonHits (const BuiltInSamplerPanel& p) { return p.buttonHits; }
};

namespace paneltest
{
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> where, juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, where, now, clicks, false);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys shiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

/** Paints the component into an image of its own size, as a frame on screen would. */
inline juce::Image paintOnce (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paint (g);
    return image;
}

/** A press at `from`, drag events at each of `moves` (given relative to `from`), and a release. */
inline void drag (juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> moves,
                  juce::ModifierKeys mods = leftButton)
{
    c.mouseDown (mouseAt (c, from, mods));
    auto at = from;
    for (auto m : moves)
    {
        at = from + m;
        c.mouseDrag (mouseAt (c, at, mods));
    }
    c.mouseUp (mouseAt (c, at, mods));
}

inline void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = leftButton)
{
    c.mouseDown (mouseAt (c, at, mods));
    c.mouseUp (mouseAt (c, at, mods));
}

/** The id of the first item (at any depth) whose text is `text`, or 0. */
inline int findItemId (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return it.getItem().itemID;
    return 0;
}

/** A WAV file of a sine (or of `shape`) at 44.1 kHz, mono. */
inline juce::File writeWav (const juce::File& file, int frames, std::function<float (int)> shape = {})
{
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, shape ? shape (i) : 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / 44100.0));

    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
    }
    return file;
}

/** UI scale 100 % and the user's folders redirected into a temporary tree. */
class PanelFixture : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        auto& settings = UserSettings::instance();
        settings.uiScale = 100;
        settings.uiScalePlugin = -1;
        settings.synthSpaceLock = false;
    }
};

/** The synthesizer page on its own engine, at its design size, painted once. */
class SynthPageFixture : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        panel.setEngine (&synth);
        panel.setBounds (0, 0, (int) BuiltInSynthPanel::designWidth, (int) BuiltInSynthPanel::designHeight);
        paintOnce (panel);
    }

    BuiltInSynth synth;
    BuiltInSynthPanel panel;
};
} // namespace paneltest
