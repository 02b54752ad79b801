// The card views on a real panel: the FREQ bands of a tone fed through the recorder, the filter
// response and handles, the hovered band's readout, the WAVE colours by gate state, the pitch roll's
// note bars, and the VOWEL card's map with its toggles.
#include "voice/panel/PanelTestSupport.h"
#include "support/PicturesForPeople.h"

#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"

#include <cmath>

using namespace paneltest;

namespace
{
// The tones below are derived from this rate: kRate / 42 is a sine whose period is exactly 42
// samples, so it falls the same way in each column of the wave view.
constexpr double kRate = 48000.0;

// Sound reaches the cards through the recorder, as host input would, while pitch and gate states
// are written straight into the engine. The painters are then called on images of a chosen size,
// which lets the tests work out beforehand the pixel where a band, a column or a note must appear.
class PanelCardViews : public PanelFixture
{
protected:
    /** A neutral input chain at 48 kHz fed `samples` of a sine of `hz` at amplitude `level`. */
    void feedTone (double hz, float level, int samples)
    {
        auto& rec = processor->getRecorder();
        // Both filters and the curve are switched off so that the tone arrives at the level asked
        // for. A test that wants a filter must set it after this call, because the call resets it.
        rec.hpfHz = 0.0f;
        rec.lpfHz = 0.0f;
        rec.curveEnabled = false;
        // A failing ASSERT leaves only this helper. The calling test goes on, with no tone in the
        // recorder.
        ASSERT_TRUE (rec.prepare (kRate, false));
        std::vector<float> tone ((size_t) samples);
        for (int i = 0; i < samples; ++i)
            tone[(size_t) i] = level * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / kRate);
        // Pushed in host-sized blocks, the last one shorter when needed: 24000 samples make 46
        // blocks of 512 and one of 448.
        for (int start = 0; start < samples; start += 512)
        {
            const float* channels[] = { tone.data() + start };
            rec.pushHostInput (channels, 1, std::min (512, samples - start));
        }
    }

    static juce::Image paintInto (int w, int h, std::function<void (juce::Graphics&, juce::Rectangle<float>)> painter)
    {
        // The image starts out fully transparent, so any pixel with alpha above 0 was drawn by the
        // painter. The tests rely on this to find the tops of bars.
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        painter (g, image.getBounds().toFloat());
        return image;
    }
};
} // namespace

// The bounds follow from a second-order section: 1/sqrt(2) = 0.707 at the cutoff, and a fall with
// the square of the distance beyond it. A decade below the low cut that is (20/200)^2 = 0.01, just
// inside the 0.011 limit.
TEST (PanelCardFilters, eachInputFilterPassesItsBandAndIsThreeDecibelsDownAtItsCutoff)
{
    struct Case { double frequency, cutoff; bool highPass; double low, high; };
    const Case cases[] = {
        { 200.0, 200.0, true, 0.70, 0.72 },     // the cutoff of a Q 0.7071 section
        { 2000.0, 200.0, true, 0.99, 1.01 },    // a decade above a low cut
        { 20.0, 200.0, true, 0.0, 0.011 },      // a decade below: about -40 dB
        { 3000.0, 3000.0, false, 0.70, 0.72 },
        { 300.0, 3000.0, false, 0.99, 1.01 },
        { 20000.0, 3000.0, false, 0.0, 0.05 },
    };
    for (const auto& c : cases)
    {
        const double m = VoiceSettingsComponent::filterMagnitudeAt (kRate, c.frequency, c.cutoff, c.highPass);
        EXPECT_GE (m, c.low) << c.frequency << " Hz, cutoff " << c.cutoff;
        EXPECT_LE (m, c.high) << c.frequency << " Hz, cutoff " << c.cutoff;
    }
}

TEST_F (PanelCardViews, aToneStandsInItsBandAndTheHoveredBandReadsItsFrequencyAndLevel)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    feedTone (1000.0, 0.05f, 4096);   // below full scale in every band, so heights compare
    p.freqButton.triggerClick();
    pumpMessages();
    ASSERT_TRUE (p.audioCardShowsSpectrum);

    const int w = 400, h = 100;
    const auto image = paintInto (w, h, [&] (juce::Graphics& g, juce::Rectangle<float> area) { p.paintSpectrum (g, area); });
    const auto barTop = [&] (int band)
    {
        // The middle of the band's column, clear of the gaps at its sides: at 400 px each band is
        // 10 px wide, so band 20 is read at x = 205. A column with nothing drawn returns h, the
        // lowest possible top.
        const int x = (int) (((float) band + 0.5f) * (float) w / 40.0f);
        for (int y = 0; y < h; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return y;
        return h;
    };
    // Band j spans 60 Hz x 233.3^(j/40) up: 1 kHz lies in band 20.
    int tallest = 0;
    // A smaller y is a taller bar. By the formula above, band 20 runs from about 916 Hz to 1050
    // Hz, and 1 kHz lies between them.
    for (int j = 1; j < 40; ++j)
        if (barTop (j) < barTop (tallest))
            tallest = j;
    EXPECT_EQ (tallest, 20);
    EXPECT_LT (barTop (20), h / 4) << "the tone stands high";
    EXPECT_TRUE (p.lowCutHandleArea.isEmpty() && p.highCutHandleArea.isEmpty()) << "both filters off: no handles";

    // Hovering band 20 on the panel's own FREQ view, then its readout.
    paintPanel (p);
    ASSERT_FALSE (p.freqViewArea.isEmpty());
    const int x = p.freqViewArea.getX() + (int) (20.5f * (float) p.freqViewArea.getWidth() / 40.0f);
    p.mouseMove (mouseAt (p, juce::Point<float> ((float) x, (float) p.freqViewArea.getCentreY()), {}));
    EXPECT_EQ (p.hoveredSpectrumBand, 20);
    // The smoothed levels move on with each paint, so one would not be enough; thirty give the
    // readout's value time to climb to the tone.
    for (int i = 0; i < 30; ++i)
        paintInto (w, h, [&] (juce::Graphics& g, juce::Rectangle<float> area) { p.paintSpectrum (g, area); });
    EXPECT_GT (p.spectrumSmoothedDb[20], -12.0f) << "the readout's level has followed the tone";
    EXPECT_LT (p.spectrumSmoothedDb[5], p.spectrumSmoothedDb[20] - 30.0f);
    p.mouseExit (mouseAt (p, juce::Point<float> (0.0f, 0.0f), {}));
    EXPECT_EQ (p.hoveredSpectrumBand, -1);
}

TEST_F (PanelCardViews, aLowCutUnderTwentyHertzHasNoHandleAndAnActiveOneDrawsItsCurve)
{
    auto& p = openPanel();
    feedTone (440.0, 0.0f, 2048);   // silence: no bars, only what the filters draw
    auto& rec = processor->getRecorder();
    const auto curvePixels = [&]
    {
        const auto image = paintInto (300, 80, [&] (juce::Graphics& g, juce::Rectangle<float> area) { p.paintSpectrum (g, area); });
        // Counts strong red with little blue, the warm colour of the response line and its handle,
        // so that grid lines or labels in other colours do not add to the number.
        int n = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 300; ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 0 && c.getRed() > 150 && c.getBlue() < 60)
                    ++n;
        return n;
    };
    // Set only now because feedTone() has just put the cut back to 0. The lambda paints anew on
    // each call, and that paint also brings the handle's area up to date.
    rec.hpfHz = 10.0f;
    EXPECT_EQ (curvePixels(), 0);
    EXPECT_TRUE (p.lowCutHandleArea.isEmpty());
    rec.hpfHz = 300.0f;
    // A line across the 300 px image colours at least one pixel in nearly each column, so 200 is
    // passed by the curve and could not be reached by a handle alone.
    EXPECT_GT (curvePixels(), 200) << "the response line and the handle";
    EXPECT_FALSE (p.lowCutHandleArea.isEmpty());
}

TEST_F (PanelCardViews, theWaveColumnsAreGreenWhileTheGateIsOpenAndGreyWhileClosed)
{
    auto& p = openPanel();
    // Even with one column per pixel, 200 columns would need 16800 samples; the 24000 fed here
    // fill the whole view.
    feedTone (kRate / 42.0, 0.3f, 24000);   // two cycles in each 84-sample column: every column spans +-0.3
    const auto centreColour = [&]
    {
        const auto image = paintInto (200, 100, [&] (juce::Graphics& g, juce::Rectangle<float> area) { p.paintWaveform (g, area); });
        return image.getPixelAt (100, 47);   // in the column's core, off the centre line and the gate dashes
    };
    // With no note events in the window, the colour of the columns depends on the held note alone.
    // An event would split the view into open and closed parts, and the sampled pixel could fall
    // in either.
    ASSERT_EQ (engine().noteEventCount.load(), 0) << "no gate events in the window";
    engine().heldNote = 60;
    const auto open = centreColour();
    engine().heldNote = -1;
    const auto closed = centreColour();
    EXPECT_GT (open.getGreen(), open.getRed() + 60) << "an open gate shows the level colour";
    EXPECT_LT (closed.getSaturation(), open.getSaturation()) << "a closed gate greys the column";
    EXPECT_LT (closed.getAlpha(), open.getAlpha());
}

TEST_F (PanelCardViews, aHeldPlainNoteDrawsOneBarOverItsColumns)
{
    auto& p = openPanel();
    auto& eng = engine();
    eng.bendPolicy = 1;
    for (int i = 0; i < 30; ++i)
    {
        // The trace is a ring: the running index modulo the capacity gives the slot. The index
        // moves on only after the slot's values are written, so a reader never counts a column
        // that is not yet filled.
        const int slot = eng.traceIndex.load() % VoiceEngine::kTraceCapacity;
        eng.traceInput[(size_t) slot] = 61.2f;
        eng.traceOutput[(size_t) slot] = 61.0f;
        eng.traceHeld[(size_t) slot] = 62.0f;   // note 61 sounds
        eng.traceIndex = eng.traceIndex.load() + 1;
    }
    // A negative centre means that none has been chosen yet. The painter takes it by reference and
    // sets it to the first pitch it finds, without gliding there.
    float centre = -1.0f;
    const int w = 100, h = 140;   // 14 semitones: 10 px per row
    const auto image = paintInto (w, h, [&] (juce::Graphics& g, juce::Rectangle<float> area)
                                  { p.paintPitchRoll (g, area, 14.0f, centre, false, false, true); });
    EXPECT_NEAR (centre, 61.2f, 0.01f) << "the centre snaps to the first pitch";

    // The bar covers the last 30 columns: x = 2 + (n - 30) .. 2 + n with n = w - 2 columns.
    const int y = juce::roundToInt ((float) h / 2.0f + 0.2f * 10.0f) + 1;   // inside note 61's row, clear of the dots
    // With w = 100 this is 2 + 98 - 30 = 70. The reference pixel is then at x = 80, the scan runs
    // from 72 to 97, and the pixel before the note is at 65.
    const int firstBar = 2 + (w - 2) - 30;
    const auto inside = image.getPixelAt (firstBar + 10, y);
    int edges = 0;
    for (int x = firstBar + 2; x < w - 2; ++x)
        edges += image.getPixelAt (x, y) != inside ? 1 : 0;
    EXPECT_EQ (edges, 0) << "one bar: no outline between the columns";
    EXPECT_NE (image.getPixelAt (firstBar - 5, y), inside) << "no bar before the note";
}

TEST (PanelVowelMap, theMatchedVowelIsNamedInTheEnginesOrder)
{
    const char* names[] = { "OO", "OH", "AH", "EH", "EE" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (VoiceVowelMap::matchedVowelName (i), names[i]);
    // An index past the end takes the last name, and -1, which stands for no match, gives an empty
    // text.
    EXPECT_EQ (VoiceVowelMap::matchedVowelName (7), "EE");
    EXPECT_EQ (VoiceVowelMap::matchedVowelName (-1), "");
}

TEST_F (PanelCardViews, theVowelMapsTogglesFlipTheirLayersOnlyOnceTheyArePainted)
{
    VoiceVowelMap map;
    map.setEngine (&engine());
    map.setBounds (0, 0, 150, 90);
    engine().mapShowTmpl = true;
    // Aimed at the bottom right of the map, the place of the third toggle. The toggles' areas are
    // set by paint(), so they are still empty here and the click must change nothing.
    map.mouseDown (mouseAt (map, juce::Point<float> (120.0f, 84.0f), leftButton));
    EXPECT_TRUE (engine().mapShowTmpl.load()) << "before the first paint a click hits nothing";

    juce::Image image (juce::Image::ARGB, 150, 90, true);
    {
        juce::Graphics g (image);
        map.paint (g);
    }
    ASSERT_FALSE (map.getToggleArea (2).isEmpty());
    EXPECT_EQ (map.getToggleArea (2).getBottom(), 90);
    map.mouseDown (mouseAt (map, map.getToggleArea (2).getCentre().toFloat(), leftButton));
    EXPECT_FALSE (engine().mapShowTmpl.load()) << "without calibration the third toggle still flips";
    map.mouseDown (mouseAt (map, map.getToggleArea (0).getCentre().toFloat(), leftButton));
    EXPECT_FALSE (engine().mapShowOut.load());
}

TEST_F (PanelCardViews, theLiveCardsPaintTogetherOnTheTuneTab)
{
    auto& p = openPanel();
    feedTone (kRate / 42.0, 0.2f, 24000);
    auto& eng = engine();
    for (int i = 0; i < 300; ++i)
    {
        const int slot = eng.traceIndex.load() % VoiceEngine::kTraceCapacity;
        // Half the trace wavers by 0.3 semitone around note 60 and stays on that note when
        // rounded; the other half sits at 64.2, a jump to note 64. The card thus has both a wobble
        // and a step to draw.
        const float pitch = i < 150 ? 60.0f + 0.3f * std::sin ((float) i * 0.2f) : 64.2f;
        eng.traceInput[(size_t) slot] = pitch;
        eng.traceOutput[(size_t) slot] = std::round (pitch);
        // The held trace stores the note plus one, so 61 stands for note 60 and 65 for note 64.
        eng.traceHeld[(size_t) slot] = std::round (pitch) + 1.0f;
        eng.traceIndex = eng.traceIndex.load() + 1;
    }
    eng.smoothedPitch = 64.2f;
    eng.rawPitch = 70.0f;   // the smoothed pitch leads while there is one
    p.freqButton.triggerClick();
    p.setActiveTab (VoiceSettingsComponent::tabTune);
    pumpMessages (30);
    const auto image = paintPanel (p);
    testpictures::keep (image, "cards-live-tune");
    // The centre is negative until a voice is heard, so a value above 60 shows that the roll has
    // found the pitch and moved up towards 64.2.
    EXPECT_GT (p.tuneRollCentre, 60.0f) << "the TUNE roll follows the voice";
    EXPECT_GT (p.cardRollCentre, 60.0f);
}
