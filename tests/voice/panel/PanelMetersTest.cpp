// The panel's live strips as a singer sees them: the gate meter under the cards (zones, level,
// ticks, handles, held peak and clip mark), the card-height grip and the ROUTES rows lighting
// under the mouse, the TRACK tab's waveform box, the bus status line's feedback and rate
// warnings, and the CAL page's vowel-hold grid.
#include "voice/panel/GlyphRecorder.h"
#include "voice/panel/PanelTestSupport.h"
#include "voice/panel/VoicePanelWatches.h"

#include "processor/VoiceBus.h"
#include "support/PicturesForPeople.h"
#include "theme/ThemeManager.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"

#include <cmath>
#include <cstring>
#include <set>

using namespace paneltest;

namespace
{
constexpr double kRate = 48000.0;

// Turns decibels into the linear amplitude that the gates and the recorder's peak are stored in: 0
// dB gives 1.0, -12 dB about 0.251 and -50 dB about 0.0032.
float linear (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

/** Two colours equal but for the blending's rounding. */
bool nearlyEqual (juce::Colour a, juce::Colour b)
{
    // The channels are bytes that widen to int before the subtraction, so a negative difference
    // does not wrap. Alpha is not compared.
    return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 && std::abs (a.getBlue() - b.getBlue()) <= 2;
}

/** The panel painted through a renderer that notes the texts it draws. */
struct PaintedPanel
{
    // The picture starts transparent and is filled with the window's background first, so
    // translucent parts of the panel blend with the colour they have on screen.
    explicit PaintedPanel (juce::Component& panel) : image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true), glyphs (image)
    {
        juce::Graphics g (glyphs);
        g.fillAll (juce::Colour (VoiceSettingsWindow::kBackground));
        panel.paintEntireComponent (g, true);
    }

    /** The texts inside an area, with their blanks dropped (blanks draw no glyph). */
    juce::String textIn (juce::Rectangle<int> area) const { return glyphs.textsIn (area.toFloat()).joinIntoString ("|"); }

    // Must stay declared before glyphs: members are built in declaration order, and the recorder
    // is constructed on this image.
    juce::Image image;
    GlyphRecorder glyphs;
};

class PanelMeters : public PanelFixture
{
protected:
    // Opens the panel with gate on at -50 dB and gate off at -55 dB, then plants a linear peak in
    // the recorder. The timer is ticked by hand because the panel takes the level over on a tick;
    // a store without one would not reach the meter.
    VoiceSettingsComponent& panelWithLevel (float level)
    {
        auto& p = openPanel();
        engine().gateOn.store (linear (-50.0f));
        engine().gateOff.store (linear (-55.0f));
        processor->getRecorder().peakHold.store (level);
        p.timerCallback();
        return p;
    }

    /** The pixel in the middle of the meter bar at a level. */
    static juce::Colour meterPixel (const juce::Image& image, VoiceSettingsComponent& p, float db)
    {
        // One pixel right of the level's position and one below the bar's centre, so the probe
        // lands just inside the zone that starts there.
        return image.getPixelAt ((int) std::floor (p.meterLevelX (db)) + 1, (int) p.gateMeterBar().getCentreY() + 1);
    }

    // Sends a plain move straight to the panel, without a drag event, even when a button was
    // pressed before.
    static void moveTo (VoiceSettingsComponent& p, juce::Point<int> at)
    {
        p.mouseMove (mouseAt (p, at.toFloat()));
    }

    // Views eight bytes of the bus's mapped memory as an atomic. The view must not be null, and
    // the offset must be a multiple of 8 to keep the atomic aligned.
    static std::atomic<std::int64_t>& word64 (const VoiceBus& bus, std::size_t offset)
    {
        return *reinterpret_cast<std::atomic<std::int64_t>*> (bus.getView() + offset);
    }

    // Plays the part of another process writing to the bus. The rate goes in before the activity
    // counter is raised, so a reader that sees the new activity also sees the new rate.
    static void publishWriterRate (const VoiceBus& bus, double rate)
    {
        std::int64_t bits = 0;
        // Copies the double's bit pattern; assigning the double to the integer would convert its
        // value instead.
        std::memcpy (&bits, &rate, sizeof (bits));
        word64 (bus, 16).store (bits);
        word64 (bus, VoiceBus::kWriterActivityOffset).fetch_add (1);
    }
};
} // namespace

TEST_F (PanelMeters, theGateMeterFillsTheZonesUpToTheLevelAndReadsTheHeldPeak)
{
    // -12 dB lies inside the green zone, between the probes at -15 and -9 dB, so the same zone is
    // checked both lit and unlit.
    auto& p = panelWithLevel (linear (-12.0f));
    ASSERT_FALSE (p.gateMeterArea.isEmpty());
    PaintedPanel painted (p);
    testpictures::keep (painted.image, "gate-meter");

    // The full field is the zone's undimmed colour, and lit tells whether the probe lies under the
    // level.
    struct Case { float db; juce::uint32 full; bool lit; };
    const Case cases[] = {
        { -45.0f, 0xFF475569, true },    // the lowest zone, under the level
        { -30.0f, 0xFF0E7490, true },
        { -15.0f, 0xFF22C55E, true },
        { -9.0f, 0xFF22C55E, false },    // above the level: only the zone's faint background
        { -4.5f, 0xFFEAB308, false },
        { -1.5f, 0xFFEF4444, false },
    };
    for (const auto& c : cases)
    {
        const auto pixel = meterPixel (painted.image, p, c.db);
        if (c.lit)
        {
            EXPECT_EQ (pixel, juce::Colour (c.full)) << c.db << " dB";
        }
        else
        {
            // The unlit colour is the zone at 16 % over the bar's near-black. For the red zone
            // that is about 43, 15 and 19 in red, green and blue. The blend may round differently
            // in the painter, hence the tolerance.
            EXPECT_TRUE (nearlyEqual (pixel, juce::Colour (0xFF05050A).overlaidWith (juce::Colour (c.full).withAlpha (0.16f))))
                << c.db << " dB: " << pixel.toDisplayString (true);
        }
    }

    // The rightmost 52 scaled pixels belong to the read-out. Cutting them off keeps its digits
    // from being taken for a tick label.
    const auto ticks = painted.textIn (p.gateMeterArea.withTrimmedRight (p.scaled (52)));
    EXPECT_TRUE (ticks.contains ("-18")) << ticks;
    EXPECT_TRUE (ticks.contains ("-6")) << ticks;
    const auto readout = painted.textIn (p.gateMeterArea.withLeft (p.gateMeterArea.getRight() - p.scaled (52)));
    EXPECT_TRUE (readout.startsWith ("-12")) << "the held peak with one decimal: " << readout;

    const int y = (int) p.gateMeterBar().getCentreY();
    const auto peak = painted.image.getPixelAt ((int) std::floor (p.meterLevelX (-12.0f)), y);
    // -10.5 dB is past the level, where only the faint zone background shows, so the bright line
    // must stand out from it clearly.
    const auto above = painted.image.getPixelAt ((int) std::floor (p.meterLevelX (-10.5f)), y);
    EXPECT_GT (peak.getBrightness(), above.getBrightness() + 0.3f) << "the white peak line at the held peak";
}

TEST_F (PanelMeters, aSilentInputReadsDashesAndAClippedTickRaisesTheClipMark)
{
    // A peak of 0 has no finite decibel value, which is why the read-out is expected to show
    // dashes and not a number.
    auto& p = panelWithLevel (0.0f);
    {
        PaintedPanel painted (p);
        EXPECT_EQ (painted.textIn (p.gateMeterArea.withLeft (p.gateMeterArea.getRight() - p.scaled (52))), "--");
        const auto bar = p.gateMeterBar();
        // Two pixels in from the bar's right end, on the strip's top row: the spot where the clip
        // mark appears in the second half of the test.
        EXPECT_NE (painted.image.getPixelAt ((int) bar.getRight() - 2, p.gateMeterArea.getY()), juce::Colour (0xFFEF4444));
    }

    // 1.0 is 0 dB, full scale. The tick after it hands the new peak to the same open panel, so the
    // mark has to appear without a rebuild.
    processor->getRecorder().peakHold.store (1.0f);
    p.timerCallback();
    PaintedPanel painted (p);
    const auto bar = p.gateMeterBar();
    EXPECT_EQ (painted.image.getPixelAt ((int) bar.getRight() - 2, p.gateMeterArea.getY()), juce::Colour (0xFFEF4444))
        << "the clip bar spans the strip's full height at the meter's right end";
    const auto readout = painted.textIn (p.gateMeterArea.withLeft (p.gateMeterArea.getRight() - p.scaled (52)));
    EXPECT_TRUE (readout.startsWith ("0")) << readout;
}

TEST_F (PanelMeters, aFullScaleSineAtTheInputReadsItsPeakWhereverThePanelShowsTheLevel)
{
    auto& p = openPanel();
    editor->previewMonitor = true;   // voice input counts as on: the guided setup arms nothing
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    p.gainKnob.setValue (0.0, juce::dontSendNotification);
    auto& rec = processor->getRecorder();
    rec.autoGain = false;
    // The recorder may already be running from opening the editor; it is prepared here only if
    // not. Either way it has to be host-fed, because the sine goes in through pushHostInput.
    if (! rec.isRunning())
    {
        ASSERT_TRUE (rec.prepare (kRate, false));
    }
    ASSERT_TRUE (rec.isHostFed());

    // The section is chosen before the step is toggled, since step 2 is counted within that
    // section. The take must be running before the sine arrives, or no level would be recorded for
    // it.
    p.guidedSection = CalibrationSection::volume;
    p.toggleCalibrationStep (2);   // the loud note records
    ASSERT_EQ (p.guidedTakeStep, 2);

    // A tenth of a second of a 440 Hz sine at 0 dBFS, in blocks as the host hands them over.
    std::vector<float> block (480);
    // Counts on across the blocks, so the sine has no phase jump at their edges. Ten blocks of 480
    // make 4800 samples, 44 whole cycles; sample 300 falls on a trough of -1 and sample 900 on a
    // crest of +1.
    int sample = 0;
    for (int b = 0; b < 10; ++b)
    {
        for (auto& x : block)
            x = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (sample++) / kRate);
        const float* channels[] = { block.data() };
        rec.pushHostInput (channels, 1, (int) block.size());
    }
    p.timerCallback();

    // The level is the input's decaying peak, so the sine reaches full scale and clips.
    EXPECT_EQ (p.gainWarningLevel, 90);
    EXPECT_EQ (p.inputAdviceLabel.getText(), juce::String ("Clipping - lower Gain by about 6 dB"));
    EXPECT_TRUE (p.fixGainButton.isVisible());
    // One tick during the take leaves one entry in the step's level history.
    ASSERT_EQ (p.calStepLevelCount[CalibrationSection::volume][2], 1);
    EXPECT_GE (p.calStepLevels[CalibrationSection::volume][2][0], 0.999f) << "the loud note's level history";

    PaintedPanel painted (p);
    const auto card = painted.textIn (p.cardAreas[1].withHeight (p.scaled (17)));
    // Blanks are dropped, so "0 dB" is found as "0dB". The minus sign is ruled out as well because
    // "-10dB" also contains "0dB".
    EXPECT_TRUE (card.contains ("0dB") && ! card.contains ("-")) << "the AUDIO card reads 0 dB: " << card;
    const auto readout = painted.textIn (p.gateMeterArea.withLeft (p.gateMeterArea.getRight() - p.scaled (52)));
    // A peak a hair under full scale may round to a zero with a minus sign, so both forms are
    // accepted.
    EXPECT_TRUE (readout.startsWith ("0") || readout.startsWith ("-0")) << "the held peak: " << readout;
}

TEST_F (PanelMeters, aGateHandleLightsUnderTheMouseAndWhileDragged)
{
    auto& p = panelWithLevel (0.0f);
    PaintedPanel before (p);   // the first paint places the handles
    const auto handle = p.gateOnHandleArea;
    ASSERT_FALSE (handle.isEmpty());
    // Adding a half before the floor rounds to the nearest pixel, which is the middle of the
    // handle's bar for the -50 dB gate set in panelWithLevel.
    const int x = (int) std::floor (p.meterLevelX (-50.0f) + 0.5f);
    const int y = (int) std::floor (p.gateMeterBar().getY()) - 1;   // the handle bar reaches 2 px above the meter
    const auto dim = before.image.getPixelAt (x, y);

    moveTo (p, handle.getCentre());
    PaintedPanel hovered (p);
    const auto lit = hovered.image.getPixelAt (x, y);
    EXPECT_GT (lit.getGreen(), dim.getGreen() + 60) << "the gate-on handle lights at 0.95 alpha";

    // A corner away from the handle: the pixel has to return to exactly the colour it had before
    // the hover.
    moveTo (p, { 2, 2 });
    EXPECT_EQ (PaintedPanel (p).image.getPixelAt (x, y), dim);

    // The press starts the handle's drag, and the move that follows takes the hover away, so only
    // the drag can keep it lit.
    p.mouseDown (mouseAt (p, handle.getCentre().toFloat(), leftButton));
    moveTo (p, { 2, 2 });
    EXPECT_EQ (PaintedPanel (p).image.getPixelAt (x, y), lit) << "a dragged handle stays lit away from the mouse";
    p.mouseUp (mouseAt (p, { 2.0f, 2.0f }, leftButton));
}

TEST_F (PanelMeters, theCardGripLightsUnderTheMouse)
{
    auto& p = openPanel();
    const auto grip = p.cardGripArea;
    ASSERT_FALSE (grip.isEmpty());
    const auto centre = grip.getCentre();
    // One pixel up and left of the centre, inside the small middle mark of the grip.
    const auto square = juce::Point<int> ((int) std::floor ((float) centre.x) - 1, (int) std::floor ((float) centre.y) - 1);
    EXPECT_EQ (paintPanel (p).getPixelAt (square.x, square.y), juce::Colour (0xFF555568));

    moveTo (p, centre);
    const auto hot = paintPanel (p);
    EXPECT_EQ (hot.getPixelAt (square.x, square.y), ThemeManager::instance().getAccentColour());
    EXPECT_EQ (hot.getPixelAt (grip.getX() + 2, grip.getY() + grip.getHeight() / 2), juce::Colour (0xFF3A3A48));
}

TEST_F (PanelMeters, aRouteRowLightsUnderTheMouse)
{
    auto& p = openPanel();
    // Two slots are set before the ROUTES tab is opened, so its second row, index 1, exists to be
    // hovered.
    editor->routeSlots = { 0, 1 };
    p.setActiveTab (VoiceSettingsComponent::tabRoutes);
    const auto row = p.routeRowAreas[1];
    ASSERT_FALSE (row.isEmpty());
    // A spot of the row's glass below its controls.
    const juce::Point<int> spot (row.getCentreX(), row.getBottom() - 1);
    const auto plain = paintPanel (p).getPixelAt (spot.x, spot.y);
    moveTo (p, row.getCentre());
    ASSERT_EQ (p.hoveredRouteRow, 1);
    // Only a difference is asked for, as the row's glass blends with whatever lies behind it.
    EXPECT_NE (paintPanel (p).getPixelAt (spot.x, spot.y), plain) << "the hovered row draws its hovered glass";
}

TEST_F (PanelMeters, theTrackWaveformBoxShowsTheRecentInput)
{
    auto& rec = processor->getRecorder();
    // The cut filters and the curve are turned off before preparing, so they do not shape the tone
    // on its way to the waveform.
    rec.hpfHz = 0.0f;
    rec.lpfHz = 0.0f;
    rec.curveEnabled = false;
    ASSERT_TRUE (rec.prepare (kRate, false));
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabTrack);
    const auto box = p.trackWaveformBox;
    ASSERT_FALSE (box.isEmpty());
    // Counts the different colours on every second pixel, 3 pixels in from the box's edge so that
    // the frame is left out. A drawn waveform adds shades that the box does not have in silence,
    // wherever its line happens to run.
    const auto countDistinct = [&box] (const juce::Image& image)
    {
        std::set<juce::uint32> colours;
        for (int x = box.getX() + 3; x < box.getRight() - 3; x += 2)
            for (int y = box.getY() + 3; y < box.getBottom() - 3; y += 2)
                colours.insert (image.getPixelAt (x, y).getARGB());
        return colours.size();
    };
    const auto silent = countDistinct (paintPanel (p));

    std::vector<float> tone (24000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (double) i / kRate);
    for (size_t start = 0; start < tone.size(); start += 512)
    {
        const float* channels[] = { tone.data() + start };
        rec.pushHostInput (channels, 1, 512);
    }
    p.timerCallback();
    EXPECT_GT (countDistinct (paintPanel (p)), silent + 3) << "the waveform of the tone fills the box";
}

TEST_F (PanelMeters, theBusLineWarnsOfFeedbackFirstAndOfAWriterAtAnotherRate)
{
    // The remainder wraps the index round, so it stays within the bus count whichever bus was
    // selected.
    const int index = (processor->getVoiceBus().getSelectedIndex() + 5) % VoiceBus::kNumBuses;
    processor->setVoiceBusIndex (index);
    processor->prepareToPlay (kRate, 256);
    const auto& bus = processor->getVoiceBus();
    // publishWriterRate writes straight into this view, so the test has to stop here if the bus is
    // not mapped.
    ASSERT_NE (bus.getView(), nullptr);
    auto& p = openPanel();

    publishWriterRate (bus, 44100.0);
    p.timerCallback();
    EXPECT_TRUE (p.watches->busRateMismatch);
    EXPECT_DOUBLE_EQ (p.watches->busWriterRate, 44100.0);

    // 0.5 Hz off the host's 48000: the mismatch found just before must be cleared, not kept.
    publishWriterRate (bus, 48000.5);
    p.timerCallback();
    EXPECT_FALSE (p.watches->busRateMismatch) << "within 1 Hz of the host";
    // Puts the mismatch back, as the status line below is read while it is in force.
    publishWriterRate (bus, 44100.0);
    p.timerCallback();

    if (! editor->isRunningAsPlugin())
        GTEST_SKIP() << "the bus status line is the plug-in's";
    ASSERT_FALSE (p.busStatusArea.isEmpty());
    // The expected text has no blanks because textIn drops them.
    EXPECT_EQ (PaintedPanel (p).textIn (p.busStatusArea), "FXat44?1k?hostat48?0k-pitchandtimingwillbewrong");
    // The rate mismatch is still in force, so this shows that feedback takes precedence. No tick
    // lies between the store and the paint: the line reads the flag as it is painted.
    engine().feedbackSuppressed.store (true);
    EXPECT_EQ (PaintedPanel (p).textIn (p.busStatusArea), "Feedbacksuppressed-pausesingingtoreset");
}

TEST_F (PanelMeters, theVowelHoldGridShowsBothHoldsOfEachVowelWithItsNameAndHint)
{
    // Holds are numbered as twice the vowel plus 0 for low or 1 for high. OH is vowel 1, so its
    // holds are 2 and 3.
    auto& p = openPanel();
    p.guidedSection = CalibrationSection::vowels;
    p.holdDone[2] = true;   // OH, low
    p.lastHold = 3;         // OH, high, selected
    p.setActiveTab (VoiceSettingsComponent::tabCal);
    ASSERT_FALSE (p.vowelHoldGrid.isEmpty());
    PaintedPanel painted (p);
    testpictures::keep (painted.image, "vowel-hold-grid");

    const int column = p.vowelHoldGrid.getWidth() / 5;
    const char* names[] = { "OO", "OH", "AH", "EH", "EE" };
    // Written without blanks, the way the recorder returns them.
    const char* hints[] = { "asinb-OO-t", "asinb-OA-t", "asinf-A-ther", "asinb-E-d", "asinb-EE-t" };
    for (int v = 0; v < 5; ++v)
    {
        const auto low = p.vowelHoldCircles[(size_t) (2 * v)], high = p.vowelHoldCircles[(size_t) (2 * v + 1)];
        ASSERT_FALSE (low.isEmpty()) << v;
        EXPECT_EQ (low.getCentreY(), high.getCentreY()) << "L and H side by side";
        EXPECT_LT (low.getCentreX(), high.getCentreX());
        EXPECT_EQ (painted.textIn (low.expanded (2)), "L") << v;
        EXPECT_EQ (painted.textIn (high.expanded (2)), "H") << v;
        // The strip of one vowel's column under its circles. It starts 2 pixels below them, so the
        // L and H are not among the texts read.
        const auto below = juce::Rectangle<int> (p.vowelHoldGrid.getX() + v * column, low.getBottom() + 2, column,
                                                 p.vowelHoldGrid.getBottom() - low.getBottom());
        const auto texts = painted.glyphs.textsIn (below.toFloat());
        EXPECT_TRUE (texts.contains (names[v])) << texts.joinIntoString ("|");
        // The runs are joined first because a hint may be drawn in several pieces, while the
        // vowel's name has to be a piece of its own.
        EXPECT_TRUE (texts.joinIntoString ("").contains (hints[v])) << texts.joinIntoString ("|");
    }

    const auto accent = ThemeManager::instance().getAccentColour();
    const auto done = p.vowelHoldCircles[2];
    // Near the circle's top edge, where the fill shows and the letter in the middle does not cover
    // it.
    EXPECT_EQ (painted.image.getPixelAt (done.getCentreX(), done.getY() + 2), accent) << "a done hold is filled with accent";
    // Hold 4 is AH low, neither done nor selected. A pixel inside its outline must equal one 6
    // pixels above the circle, so nothing fills it.
    const auto open = p.vowelHoldCircles[4];
    EXPECT_EQ (painted.image.getPixelAt (open.getCentreX(), open.getY() + 3), painted.image.getPixelAt (open.getCentreX(), open.getY() - 6))
        << "a hold not done is only outlined";
    const auto selected = p.vowelHoldCircles[3];
    // Three pixels above the circle, outside its own outline, where only the ring of the selected
    // hold can add colour.
    const auto ring = painted.image.getPixelAt (selected.getCentreX(), selected.getY() - 3);
    EXPECT_GT (ring.getGreen(), 60) << "the selected hold has an accent ring";
}

TEST (SegmentedSwitch, segmentsAreWholePixelsAndTheLastTakesTheRemainder)
{
    struct Case
    {
        juce::Rectangle<int> area;
        int index, count;
        juce::Rectangle<int> expected;
    };
    // The width is divided rounding down and the last segment gets what is left: 83 in two gives
    // 41 and 42, and 10 in three gives 3, 3 and 4, with the last starting at 6.
    const Case cases[] = {
        { { 10, 4, 64, 22 }, 0, 2, { 10, 4, 32, 22 } },
        { { 10, 4, 64, 22 }, 1, 2, { 42, 4, 32, 22 } },
        { { 0, 0, 83, 27 }, 0, 2, { 0, 0, 41, 27 } },
        { { 0, 0, 83, 27 }, 1, 2, { 41, 0, 42, 27 } },
        { { 0, 0, 10, 5 }, 2, 3, { 6, 0, 4, 5 } },
        { { 0, 0, 10, 5 }, 0, 0, { 0, 0, 10, 5 } },   // no segments count as one
    };
    for (const auto& c : cases)
        EXPECT_EQ (VoiceSettingsComponent::segmentBounds (c.area, c.index, c.count), c.expected) << c.area.toString() << " " << c.index;
}
