// Both pages painted as a musician sees them while playing: notes sounding with expression, routes
// on the knobs, a tooltip; the sampler with a looping sample and its crossfade. The live parts
// must show up in the picture. With GLIMMERODE_PANEL_PNG_DIR set the pictures are written there
// as PNG files to be looked at.
#include "PanelTestSupport.h"
#include "support/PicturesForPeople.h"

#include "instruments/SynthModRoute.h"

#include <cstdlib>

using namespace paneltest;

namespace
{
using testpictures::keep;

/** Renders a few blocks of notes with pressure, slide and pan on member channels. */
void playChord (BuiltInSynth& synth)
{
    // Leaves the notes held: no note-off is sent, so the voices are still sounding when the page
    // is painted afterwards. Sound settings must be made before the call to shape what is rendered
    // here.
    synth.prepare (44100.0);
    juce::MidiBuffer midi;
    const int notes[] = { 48, 55, 64, 67 };
    for (int i = 0; i < 4; ++i)
    {
        // Channels 2 to 5, one per note, so each voice has its own expression. Channel 1 is left
        // free as the master channel of an MPE lower zone.
        const int channel = 2 + i;
        // The values rise with i to tell the voices apart: pressure 30, 55, 80, 105 and velocity
        // 50, 70, 90, 110. All stay within the MIDI limit of 127. At equal sample positions the
        // buffer keeps the order of insertion, so the expression arrives before its note starts.
        midi.addEvent (juce::MidiMessage::channelPressureChange (channel, 30 + 25 * i), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 74, 20 + 30 * i), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 10, 20 + 28 * i), 0);
        midi.addEvent (juce::MidiMessage::noteOn (channel, notes[i], (juce::uint8) (50 + 20 * i)), 0);
    }
    juce::AudioBuffer<float> buffer (2, 512);
    // 20 blocks of 512 frames are 10240 frames, about 0.23 s at 44.1 kHz.
    for (int block = 0; block < 20; ++block)
    {
        synth.renderBlock (buffer, midi);
        // Without this the same note-ons would be sent again in every block.
        midi.clear();
    }
}

// Counts the pixels whose red, green and blue each lie within the tolerance; alpha is ignored. The
// area is in image pixels, not design units. With white and the default of 10, a pixel counts when
// all three channels are 245 or more.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 10)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }
    }
    return count;
}
} // namespace

class PanelPictures : public PanelFixture {};

TEST_F (PanelPictures, aPlayingSynthShowsItsVoicesRoutesAndTooltip)
{
    BuiltInSynth synth;
    synth.setUnison (5);
    synth.setDetune (40.0);
    synth.setWaveform (1);
    synth.setFilterCutoff (1200.0);
    synth.setFilterResonance (0.45);
    synth.setFilterDrive (0.3);
    synth.setSustain (0.6);
    synth.setAttack (0.08);
    synth.setDecay (0.4);
    synth.setRelease (0.6);
    synth.setPressureCurve (1.8);
    synth.addModRoute (modSourceMacro1, modTargetCutoff, 0.5, false);
    synth.addModRoute (modSourcePressure, modTargetCutoff, -0.6, true);
    synth.addModRoute (modSourceVelocity, modTargetLevel, 0.8, false);
    synth.setMacro (0, 0.4);
    // Comes after all settings and routes, so the chord is rendered with them and the page finds
    // voices in mid-note.
    playChord (synth);

    BuiltInSynthPanel panel;
    panel.setEngine (&synth);
    panel.setBounds (0, 0, 960, 756);
    paintOnce (panel);

    const auto cutoff = BuiltInSynthPanelTestAccess::knobCentre (panel, BuiltInSynthPanel::knobCutoff);
    // The clock is replaced before the mouse moves, so the hover begins and ends on the same
    // clock. Moving it by the tooltip delay then replaces a real wait. The counter is static and
    // keeps its advanced value for later tests, so only differences between readings matter.
    BuiltInSynthPanelTestAccess::useTestClock (panel);
    panel.mouseMove (mouseAt (panel, cutoff));
    BuiltInSynthPanelTestAccess::testNow += BuiltInSynthPanel::tooltipDelayMs;
    const auto image = paintOnce (panel);
    keep (image, "synth_playing");

    const auto pressureCard = BuiltInSynthPanelTestAccess::pressureCard (panel).toNearestInt();
    EXPECT_GT (pixelsNear (image, pressureCard, juce::Colours::white), 8) << "a white dot per voice on the pressure card";
    // These pixel coordinates fit the 960 x 756 page only; another page size needs another area.
    EXPECT_GT (pixelsNear (image, juce::Rectangle<int> (20, 340, 440, 150), juce::Colour (0xFFFBBF24), 30), 20)
        << "the envelope and its live position";
    EXPECT_FALSE (panel.getTooltipBounds().isEmpty());

    // The same page twice as large, as on a high-density screen.
    panel.setBounds (0, 0, 1920, 1512);
    // Nothing is checked at this size; the picture is only there to be looked at.
    keep (paintOnce (panel), "synth_playing_2x");
}

TEST_F (PanelPictures, aDraggedCableLightsTheTargetsItCanReach)
{
    BuiltInSynth synth;
    BuiltInSynthPanel panel;
    panel.setEngine (&synth);
    panel.setBounds (0, 0, 960, 756);
    paintOnce (panel);

    const auto grip = BuiltInSynthPanelTestAccess::macroGrip (panel, 1).getCentre();
    const auto drive = BuiltInSynthPanelTestAccess::knobCentre (panel, BuiltInSynthPanel::knobDrive);
    panel.mouseDown (mouseAt (panel, grip, leftButton));
    // Ends about 7 units off the knob's centre, so the target has to be found near the knob and
    // not just at its exact middle.
    panel.mouseDrag (mouseAt (panel, drive + juce::Point<float> (6.0f, 4.0f), leftButton));
    // Painted between press and release, since the cable is only being dragged while the button is
    // down.
    const auto image = paintOnce (panel);
    keep (image, "synth_cable");
    EXPECT_GT (pixelsNear (image, juce::Rectangle<float> (60.0f, 60.0f).withCentre (drive).toNearestInt(), juce::Colour (0xFFEC4899), 40), 40)
        << "the target ring under the cable's end is bright";
    panel.mouseUp (mouseAt (panel, drive, leftButton));
}

TEST_F (PanelPictures, aLoopingSampleShowsItsMarkersZoneAndHandle)
{
    BuiltInSampler sampler;
    // A 196 Hz tone of about 0.68 s that starts at a level of 0.8 and falls by a factor of e every
    // 9000 frames, so the waveform has a visible decay.
    const auto file = writeWav (root.getChildFile ("Pluck.wav"), 30000, [] (int i)
    { return 0.8f * std::exp (-i / 9000.0f) * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 196.0 * i / 44100.0); });
    // Stops the test on failure because the current sample is dereferenced below.
    ASSERT_TRUE (sampler.loadSampleFile (file.getFullPathName()).wasOk());
    sampler.setLoopMode (1);
    // The positions nest: the loop of 14000 frames lies inside the play range 1500 to 28000, and
    // the crossfade of 3000 fits into the loop as well as between the play start and the loop
    // start.
    sampler.setLoopPoints (12000, 26000);
    sampler.getCurrentSample()->crossfadeLength = 3000;
    // The length above is a plain field, so the crossfade is built explicitly, after both the loop
    // points and the length are set.
    sampler.getCurrentSample()->buildLoopCrossfade();
    sampler.setPlayRange (1500, 28000);
    sampler.setFilterType (3);
    sampler.setFilterResonance (0.6);
    sampler.setFilterCutoff (2500.0);

    BuiltInSamplerPanel panel;
    panel.setEngine (&sampler);
    panel.setBounds (0, 0, 960, 600);
    paintOnce (panel);
    panel.mouseMove (mouseAt (panel, { 716.5f, 474.0f }));
    const auto image = paintOnce (panel);
    keep (image, "sampler_loop");

    // The two colours cannot be confused: with a tolerance of 20, green runs from 48 to 88 for the
    // marker and from 138 to 178 for the handle.
    EXPECT_GT (pixelsNear (image, { 10, 44, 940, 100 }, juce::Colour (0xFFEF4444), 20), 50) << "the end marker";
    EXPECT_GT (pixelsNear (image, { 10, 44, 940, 100 }, juce::Colour (0xFFF59E0B), 20), 20) << "the crossfade handle";
    // Only after the last paint, as the page draws from this sampler.
    sampler.releaseSampleSlots();
}
