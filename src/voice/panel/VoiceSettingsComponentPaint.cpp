// Voice settings panel: painting of what is not a child component, from the rectangles the
// layout stored: the header pills, the card frames, the gate strip with its gate markers, the page
// frame with its captions and headings, the CAL section cards, the TRIG pad cells, the OUT capture
// matrix, the TUNE key chips and roll box, and the ROUTES rows. The live views inside the cards,
// the meters' levels and the guided setup's read-outs join it with those features.
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/panel/VoicePanelWatches.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/PitchText.h"
#include "voice/VoiceCalibration.h"
#include "voice/VoiceEngine.h"
#include "voice/VoiceProfile.h"

#include <algorithm>
#include <cmath>

namespace
{
// Indexed by route number, not by row position, so a route keeps its colour when its row moves in
// the list. paintRouteRows clamps that number to kNumRoutes - 1, so this table needs at least
// kNumRoutes entries; the array has no declared size that would enforce it.
const juce::Colour kRouteColours[] = { juce::Colour (0xFF22C55E), juce::Colour (0xFF38BDF8), juce::Colour (0xFFF97316),
                                       juce::Colour (0xFFA78BFA), juce::Colour (0xFFEAB308), juce::Colour (0xFF06B6D4),
                                       juce::Colour (0xFFEF4444), juce::Colour (0xFFEC4899), juce::Colour (0xFF14B8A6),
                                       juce::Colour (0xFFF43F5E), juce::Colour (0xFFFBBF24) };
const juce::Colour kLightText (0xFFCBD5E1), kDimText (0xFF555568), kSlate (0xFF64748B);
const juce::Colour kGateOnColour (0xFF22C55E), kGateOffColour (0xFFEAB308), kRecordRed (0xFFEF4444);
const juce::Colour kSeparator (0x14FFFFFF);
// The bottom of the dB scale. The lowest meter zone starts at the same -60, and the overlay's
// level bar maps (db + 60) / 60, so a change here has to be carried to both.
constexpr float kGateFloorDb = -60.0f;

// Turns a linear amplitude into decibels: 1.0 gives 0 dB, 0.5 about -6.02 and 0.001 gives -60.
// Zero and negative input skip the logarithm, which would yield minus infinity or NaN. The top is
// not clamped, so input above 1.0 returns a positive value and callers limit it where that
// matters.
float levelDb (float v)
{
    return v > 0.0f ? juce::jmax (kGateFloorDb, 20.0f * std::log10 (v)) : kGateFloorDb;
}

// dotX is the distance from the pill's left edge to the centre of the dot, while textX is where
// the label starts. An off pill keeps its dot and label in grey, so the layout doesn't shift when
// it toggles.
void drawPill (juce::Graphics& g, juce::Rectangle<int> pill, bool on, juce::Colour colour, const juce::String& text, int dotX, int textX)
{
    if (pill.isEmpty())
        return;
    const auto r = pill.toFloat();
    drawGlassButton (g, r, on, false, colour);
    if (on)
    {
        // The cast picks the 0-255 overload of withAlpha; a plain int would be ambiguous with the
        // float overload that takes 0 to 1. Here 0x2E is 46 of 255, about 18 percent.
        g.setColour (colour.withAlpha ((juce::uint8) 0x2E));
        g.fillRoundedRectangle (r.reduced (1.0f), 2.0f);
    }
    g.setColour (on ? colour : juce::Colour (0xFF3A3A48));
    g.fillEllipse ((float) (pill.getX() + dotX - 4), r.getCentreY() - 4.0f, 8.0f, 8.0f);
    g.setColour (on ? kLightText : kDimText);
    g.setFont (makeUiFontSemiBold (8.5f));
    g.drawText (text, pill.withTrimmedLeft (textX), juce::Justification::centredLeft, true);
}

/** The calibration's capture strip: "takes" while the room is measured, "hold n/4" with four dots
    while the vowels are held. Nothing while the calibration is idle or the strip has no room. */
void paintCalibrationCaptureStrip (juce::Graphics& g, const VoiceCalibration& calibration, juce::Rectangle<int> strip)
{
    // Read once, so the early return and the choice of wording below agree even if the mode
    // changes during the paint.
    const int mode = calibration.mode.load();
    if (strip.isEmpty() || (mode != VoiceCalibration::kRoom && mode != VoiceCalibration::kVoice))
        return;

    const bool holds = mode == VoiceCalibration::kVoice;
    const int done = holds ? juce::jlimit (0, 4, calibration.currentTake.load()) : 0;
    const float alpha = holds ? 0.75f : 0.35f;
    const auto area = strip.toFloat();
    // Four dots, 8 pixels wide at a 12-pixel step, take 3 * 12 + 8 = 44 pixels, so the last one
    // ends exactly on the strip's right edge. The label is right-aligned 6 pixels before the
    // first.
    const float dotsLeft = area.getRight() - 44.0f;

    g.setFont (makeUiFontSemiBold (9.5f));
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.drawText (holds ? "hold " + juce::String (done + 1) + "/4" : juce::String ("takes"),
                area.withRight (dotsLeft - 6.0f), juce::Justification::centredRight, false);

    for (int k = 0; k < 4; ++k)
    {
        const juce::Rectangle<float> dot (dotsLeft + 12.0f * (float) k, area.getCentreY() - 4.0f, 8.0f, 8.0f);
        // Dots below the finished count are green and the one at that index gets the ring. With
        // done = 2, dots 0 and 1 are filled, dot 2 is ringed and the label reads "hold 3/4". While
        // the room is measured the four dots stay grey.
        g.setColour (holds && k < done ? juce::Colour (0xFF22C55E) : juce::Colour (0xFF3A3A48));
        g.fillRoundedRectangle (dot, 2.0f);

        if (holds && k == done)
        {
            // The ring brightens while the calibration hears the voice, so the singer can tell a
            // hold being heard from one still awaited.
            g.setColour (juce::Colours::white.withAlpha (calibration.hearing.load() ? 0.95f : 0.4f));
            g.drawRoundedRectangle (dot.expanded (1.5f), 2.5f, 1.0f);
        }
    }
}
} // namespace

// Splits the area into equal whole-pixel segments and gives the division's remainder to the last
// one, so the segments meet without gaps and end on the area's right edge. A width of 100 with
// three segments gives 33, 33 and 34. A count of zero is treated as one to avoid dividing by zero.
juce::Rectangle<int> VoiceSettingsComponent::segmentBounds (juce::Rectangle<int> area, int index, int count)
{
    const int width = juce::jmax (0, area.getWidth() / juce::jmax (count, 1));
    const int x = area.getX() + index * width;
    const int right = index >= count - 1 ? area.getRight() : x + width;
    return { x, area.getY(), juce::jmax (0, right - x), area.getHeight() };
}

// Draws one shared glass frame, then each label in the rectangle that segmentBounds gives for its
// index. A selectedIndex outside the labels highlights no segment.
void VoiceSettingsComponent::drawSegmentedSwitch (juce::Graphics& g, juce::Rectangle<int> area, const juce::StringArray& labels,
                                                  int selectedIndex, juce::Colour colour)
{
    drawGlassButton (g, area.toFloat(), false, false, juce::Colour());
    for (int segment = 0; segment < labels.size(); ++segment)
    {
        const auto part = segmentBounds (area, segment, labels.size()).toFloat();
        if (segment == selectedIndex)
        {
            g.setColour (colour.withAlpha ((juce::uint8) 0x42));
            g.fillRoundedRectangle (part.reduced (1.5f), 2.0f);
            g.setColour (colour.withAlpha ((juce::uint8) 0xB2));
            g.drawRoundedRectangle (part.reduced (1.5f), 2.0f, 1.0f);
        }
        // The divider sits on a segment's left edge, so the first segment is skipped; otherwise a
        // line would run along the outer frame.
        if (segment > 0)
        {
            g.setColour (juce::Colour (0xFF252530));
            g.fillRect (part.getX(), part.getY() + 2.0f, 1.0f, part.getHeight() - 4.0f);
        }
        g.setColour (segment == selectedIndex ? kLightText : kDimText);
        g.setFont (makeUiFontSemiBold (8.5f));
        g.drawText (labels[segment], part, juce::Justification::centred, true);
    }
}

void VoiceSettingsComponent::paintHeaderStrip (juce::Graphics& g)
{
    // The switch's rectangle stands for the whole strip: when it is empty, the MONITOR and RECORD
    // pills are not painted either.
    if (sourceSwitchArea.isEmpty())
        return;
    const auto accent = ThemeManager::instance().getAccentColour();
    drawSegmentedSwitch (g, sourceSwitchArea, { "MIC", "FILE" }, recorder().fileMode.load() ? 1 : 0, accent);
    drawPill (g, monitorPillArea, editor.previewMonitor, accent, "MONITOR", scaled (13), scaled (20));
    drawPill (g, recordPillArea, editor.voiceRecordArmed, kRecordRed, "RECORD", scaled (13), scaled (20));
}

// Draws back to front, so the order of calls is the stacking order: cards and the page frame go
// first, since captions, matrix, headings and page contents lie on top of them. Empty rectangles
// mark parts that the current layout leaves out, so most blocks test for that before drawing.
void VoiceSettingsComponent::paint (juce::Graphics& g)
{
    const auto accent = ThemeManager::instance().getAccentColour();

    paintHeaderStrip (g);
    paintCards (g);

    if (! pageArea.isEmpty())
        drawGlassButton (g, pageArea.toFloat(), true, false, accent.withAlpha (0.45f));

    for (const auto& caption : captionList)
        drawCentredHeading (g, caption.area, caption.text, 1.0f);

    if (activeTab == tabOut)
        paintOutMatrix (g);

    for (const auto& heading : headingList)
        drawSectionHeading (g, heading.area.withHeight (scaled (13)), heading.text, 1.0f);

    if (activeTab == tabCal)
        paintCalPage (g);
    if (activeTab == tabTrig)
        paintTriggerPage (g);

    if (! trackWaveformBox.isEmpty())
    {
        drawInsetWell (g, trackWaveformBox.toFloat(), juce::Colour());
        // The saved state ends with this block, which restores the clip region. Without it the
        // waveform's clip would also cut off the bus line, grip and meter painted below.
        juce::Graphics::ScopedSaveState saved (g);
        const auto inner = trackWaveformBox.reduced (2);
        g.reduceClipRegion (inner);
        paintWaveform (g, inner.toFloat());
    }

    if (! busStatusArea.isEmpty())
    {
        // The dot reports just whether audio is arriving. The text starts with the same colour but
        // may switch to a warning colour below, so a green dot can stand beside a red message.
        const auto dot = watches->busArriving ? kGateOnColour : kGateOffColour;
        g.setColour (dot);
        g.fillRect (busStatusArea.getX() + 4 - 2, busStatusArea.getY() + busStatusArea.getHeight() / 2 - 2, 5, 5);
        const auto bus = voiceBusLetter (editor.getVoiceBusIndex());
        juce::String message;
        juce::Colour colour = dot;
        // The branches are in order of priority, and the first that holds hides the rest:
        // feedback, version mismatch, a shared bus, then a rate mismatch. The plain receiving or
        // add-the-plugin hint appears when none of them applies. Rates are shown in thousands with
        // one decimal, so 44100 reads "44.1k".
        if (engine().feedbackSuppressed.load())
            message = "Feedback suppressed - pause singing to reset", colour = kRecordRed;
        else if (watches->busForeign)
            message = "Glimmerode / FX version mismatch - update BOTH plugins", colour = kRecordRed;
        else if (watches->busTakeover)
            message = "Two Glimmerodes reading bus " + bus + " - each gets half the audio. Use one bus per instance", colour = kRecordRed;
        else if (watches->busRateMismatch)
            message = "FX at " + juce::String (watches->busWriterRate / 1000.0, 1) + "k, host at "
                      + juce::String (editor.getProcessor().getSampleRateValue() / 1000.0, 1) + "k - pitch and timing will be wrong",
            colour = kGateOffColour;
        else
            message = watches->busArriving ? "Receiving from Glimmerode FX" : "Add Glimmerode FX on bus " + bus;
        g.setColour (colour);
        g.setFont (makeUiFontSemiBold (9.0f));
        g.drawText (message, busStatusArea.withTrimmedLeft (scaled (12)), juce::Justification::centredLeft, true);
    }

    if (! cardGripArea.isEmpty())
    {
        // The drag flag keeps the grip lit when the pointer slips off its thin rectangle in the
        // middle of a drag.
        const bool hot = gripHovered || gripDrag;
        const auto centre = cardGripArea.getCentre().toFloat();
        g.setColour (juce::Colour (hot ? 0xFF3A3A48 : 0xFF1C1C26));
        g.fillRect ((float) cardGripArea.getX(), cardGripArea.getY() + (float) cardGripArea.getHeight() / 2.0f - 0.5f,
                    (float) cardGripArea.getWidth(), 1.0f);
        g.setColour (hot ? ThemeManager::instance().getAccentColour() : kDimText);
        // Three 3-pixel squares at offsets of -6, 0 and +6 from the centre. The centre is floored
        // first, so the spacing stays the same whether the grip's size is odd or even.
        for (int k = -1; k <= 1; ++k)
            g.fillRect (std::floor (centre.x) - 1.5f + 6.0f * (float) k, std::floor (centre.y) - 1.5f, 3.0f, 3.0f);
    }

    paintGateMeter (g);
    paintCalibrationCaptureStrip (g, editor.getVoiceCalibration(), calCaptureStrip);
    paintFileOverview (g);

    if (activeTab == tabTune)
        paintKeyChips (g);
    if (activeTab == tabRoutes)
        paintRouteRows (g);

    g.setColour (kSeparator);
    // Rules are drawn across the full width, 3 pixels above these two controls, and follow their
    // live bounds rather than a stored rectangle. The casts give the braced list a single element
    // type, which the range-based loop needs.
    for (const juce::Component* c : { static_cast<const juce::Component*> (&voicePresetBox), static_cast<const juce::Component*> (&inputDeviceButton) })
        if (! c->getBounds().isEmpty())
            g.fillRect (0, c->getY() - 3, getWidth(), 1);
}

// Handle 1 is the on gate and other values mean the off gate. A dragged handle stays hot wherever
// the pointer goes. Otherwise the pointer must be over the panel and inside the handle's
// rectangle, widened sideways by 3 scaled pixels so that a thin line is easier to catch.
bool VoiceSettingsComponent::isGateHandleHot (int handle) const
{
    const auto hit = handle == 1 ? gateOnHandleArea : gateOffHandleArea;
    return gateHandleDrag == handle || (mouseOverPanel && hit.expanded (scaled (3), 0).contains (panelMousePosition));
}

// Paints the strip in layers: well and bar, gate handles, dim zones, live level, tick marks, gate
// flags, then the held peak and its number. It also has a side effect, since it stores the
// handles' hit rectangles, so the mouse code depends on a paint having run after a gate or the
// layout changes.
void VoiceSettingsComponent::paintGateMeter (juce::Graphics& g)
{
    if (gateMeterArea.isEmpty())
        return;

    // Zones from the noise floor to full scale: (from dB, to dB, colour).
    struct MeterZone
    {
        float from, to;
        juce::uint32 colour;
    };
    // Each zone starts where the one before it ends, and together they span -60 to 0 dB. Keep them
    // contiguous and in rising order, or the dim background and the level bar will show gaps or
    // overlaps.
    static constexpr MeterZone zones[] = { { -60.0f, -40.0f, 0xFF475569 }, { -40.0f, -18.0f, 0xFF0E7490 }, { -18.0f, -6.0f, 0xFF22C55E },
                                           { -6.0f, -3.0f, 0xFFEAB308 }, { -3.0f, 0.0f, 0xFFEF4444 } };

    const auto accent = ThemeManager::instance().getAccentColour();
    drawInsetWell (g, gateMeterArea.toFloat(), juce::Colour());
    const auto meter = gateMeterBar();
    g.setColour (juce::Colour (0xFF05050A));
    g.fillRoundedRectangle (meter, 1.5f);

    // The zones, ticks, gates, level and peak go through this one mapping from dB to x, which is
    // what keeps them aligned with each other.
    const auto x = [this] (float db) { return meterLevelX (db); };
    const float onDb = levelDb (engine().gateOn.load()), offDb = levelDb (engine().gateOff.load());

    // The handles' hit rectangles follow the gates on every paint; presses are tested against them.
    gateOnHandleArea = { (int) x (onDb) - scaled (3), (int) meter.getY(), scaled (6), (int) meter.getHeight() };
    gateOffHandleArea = { (int) x (offDb) - scaled (3), (int) meter.getY(), scaled (6), (int) meter.getHeight() };
    for (const auto& [db, colour, handle] : { std::tuple<float, juce::Colour, int> { onDb, kGateOnColour, 1 },
                                              std::tuple<float, juce::Colour, int> { offDb, kGateOffColour, 2 } })
    {
        // isGateHandleHot reads the rectangles stored just above, so they have to be set before
        // this loop; otherwise the highlight would follow the gate's previous position.
        const bool hot = isGateHandleHot (handle);
        g.setColour (colour.withAlpha (hot ? 0.95f : 0.28f));
        g.fillRect (x (db) - 0.5f, meter.getY() - 2.0f, hot ? 2.0f : 1.0f, meter.getHeight() + 4.0f);
    }

    for (const auto& zone : zones)
    {
        // A faint wash of the whole scale, so the zones stay readable above the current level. The
        // level is drawn over it in full colour.
        g.setColour (juce::Colour (zone.colour).withAlpha (0.16f));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x (zone.from), meter.getY(), x (zone.to), meter.getBottom()));
    }

    {
        // The zone fills are square-cornered, so they are clipped to the bar's rounded outline.
        // The scope ends the clip before the flags and the clip marker, which may reach outside
        // the bar.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path rounded;
        rounded.addRoundedRectangle (meter, 1.5f);
        g.reduceClipRegion (rounded);
        const float level = levelDb (watches->meterLevel);
        for (const auto& zone : zones)
        {
            // Each zone is filled up to the level or its own end, whichever is lower. At -10 dB
            // the first two zones are full, the third runs from -18 to -10 and the last two are
            // skipped. At the -60 floor nothing is drawn.
            const float to = juce::jmin (zone.to, level);
            if (zone.from >= to)
                continue;
            g.setColour (juce::Colour (zone.colour));
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x (zone.from), meter.getY(), x (to), meter.getBottom()));
        }
        g.setColour (juce::Colour (0x14FFFFFF));
        g.fillRect (meter.getX(), meter.getY(), meter.getWidth(), 1.0f);
    }

    g.setFont (makeUiFont (8.0f));
    for (const float db : { -40.0f, -24.0f, -18.0f, -12.0f, -6.0f })
    {
        g.setColour (juce::Colours::white.withAlpha (0.22f));
        g.fillRect (x (db), meter.getY(), 1.0f, meter.getHeight());
        // Comparing floats exactly works here because db comes straight from the literals in the
        // loop's list and is never computed.
        if (db == -18.0f || db == -6.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.45f));
            g.drawText (juce::String ((int) db), (int) x (db) + 2, (int) meter.getY(), 20, (int) meter.getHeight(),
                        juce::Justification::centredLeft, false);
        }
    }

    for (const auto& [db, colour, pointsRight] : { std::tuple<float, juce::Colour, bool> { offDb, kGateOffColour, false },
                                                   std::tuple<float, juce::Colour, bool> { onDb, accent, true } })
    {
        // A gate at or next to the floor gets no flag. A threshold of zero comes out of levelDb as
        // -60 and would otherwise put a marker on the bar's left edge.
        if (db <= -59.5f)
            continue;
        const float at = x (db);
        // The flag's size is 55 percent of the bar's height but at most 4 pixels: a bar 6 pixels
        // high gives 3.3. The off flag points left and the on flag right, so the two can be told
        // apart even when the gates sit close together.
        const float t = juce::jmin (0.55f * meter.getHeight(), 4.0f);
        g.setColour (colour.withAlpha ((juce::uint8) 0xF2));
        g.fillRect (at - 0.5f, meter.getY(), 1.0f, meter.getHeight());
        juce::Path flag;
        flag.addTriangle (at, meter.getY(), at + (pointsRight ? t : -t), meter.getY(), at, meter.getY() + t);
        g.fillPath (flag);
    }

    const float heldPeak = watches->clipHeldPeak;
    const float peakDb = levelDb (heldPeak);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.fillRect (x (peakDb) - 0.5f, meter.getY(), 1.0f, meter.getHeight());

    // Uses the same 52 scaled pixels that gateMeterBar trims from the right. Change both together,
    // or the number will overlap the bar.
    const auto readout = gateMeterArea.withLeft (gateMeterArea.getRight() - scaled (52)).reduced (3, 0);
    // The tests run from loudest to quietest, so the first match wins and the lower bounds of the
    // top three colours are inclusive. A peak of 0.5 is about -6.02 dB, just under the yellow
    // limit, and shows green.
    const auto readoutColour = peakDb >= -3.0f ? 0xFFEF4444u : peakDb >= -6.0f ? 0xFFEAB308u : peakDb >= -18.0f ? 0xFF22C55Eu
                             : peakDb > -40.0f ? 0xFF38BDF8u : 0xFF94A3B8u;
    g.setFont (makeUiFontSemiBold (9.0f));
    g.setColour (juce::Colour (readoutColour));
    // Silence is tested on the linear peak because the dB value stops at -60 and can't tell
    // silence from a very quiet signal. A peak of 0.0001 therefore reads "-60.0", while 0.00001 or
    // less reads "--".
    g.drawText (heldPeak <= 1.0e-5f ? juce::String ("--") : juce::String (peakDb, 1), readout, juce::Justification::centredRight, false);

    if (watches->clipTicks > 0)
    {
        g.setColour (kRecordRed);
        // The clip marker spans the height of the whole strip rather than the bar, so it stands
        // out from the red top zone, which fills only the bar.
        g.fillRect (meter.getRight() - 3.0f, (float) gateMeterArea.getY(), 3.0f, (float) gateMeterArea.getHeight());
    }
}

// Derives the drawn bar from the strip by taking off the read-out's column and a small margin. It
// is computed on demand, so it can't fall out of step with gateMeterArea.
juce::Rectangle<float> VoiceSettingsComponent::gateMeterBar() const
{
    return gateMeterArea.withTrimmedRight (scaled (52)).toFloat().reduced (2.0f, 2.5f);
}

void VoiceSettingsComponent::paintOutMatrix (juce::Graphics& g)
{
    // The first box stands for the whole matrix: if the layout gave it no room, none of the cells
    // are drawn.
    if (outMatrixBoxes[0].isEmpty())
        return;

    const auto accent = ThemeManager::instance().getAccentColour();
    const char* const names[] = { "Notes", "Expression", "Trigger hits" };
    // The names, the flags and outMatrixBoxes are parallel lists read with the same index. A new
    // capture kind needs an entry in each of them at the same position.
    const std::pair<bool, bool> captureFlags[] = { { editor.monNotes, editor.recNotes },
                                            { editor.monExpr, editor.recExpr },
                                            { editor.monTrigs, editor.recTrigs } };
    for (size_t i = 0; i < outMatrixBoxes.size(); ++i)
    {
        const auto box = outMatrixBoxes[i];
        const auto [monitor, record] = captureFlags[i];
        const bool any = monitor || record;
        g.setColour (any ? accent.withAlpha (0.16f) : juce::Colour (0x10FFFFFF));
        g.fillRoundedRectangle (box.toFloat(), 4.0f);
        g.setColour (any ? accent.withAlpha (0.55f) : juce::Colour (0xFF2A3240));
        g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 4.0f, 1.0f);

        // removeFromTop cuts the name's row off inner, so the state word drawn afterwards gets
        // what is left. Swapping the two drawText calls would swap their places.
        auto inner = box.reduced (scaled (6), scaled (2));
        g.setFont (makeUiFont (9.0f));
        g.setColour (juce::Colours::white.withAlpha (0.45f));
        g.drawText (names[i], inner.removeFromTop (scaled (10)), juce::Justification::centredLeft, true);
        g.setFont (makeUiFontSemiBold (10.0f));
        g.setColour (any ? juce::Colours::white : juce::Colours::white.withAlpha (0.4f));
        g.drawText (monitor && record ? "Both" : monitor ? "Monitor" : record ? "Record" : "Off", inner, juce::Justification::centredLeft,
                    true);
    }
}

// Draws two independent parts, each skipped when its rectangle is empty: the key detection row,
// which shows either the listening message or the result chips, and the pitch roll box with its
// labels.
void VoiceSettingsComponent::paintKeyChips (juce::Graphics& g)
{
    const auto accent = ThemeManager::instance().getAccentColour();
    if (! keyDetectRow.isEmpty())
    {
        if (keyDetect.listening)
        {
            const int n = keyDetect.notesHeard;
            g.setFont (makeUiFont (10.0f));
            g.setColour (juce::Colour (0xFF8B97A8));
            g.drawText ("Listening - " + juce::String (n) + (n == 1 ? " note" : " notes") + " heard. Press again when done.",
                        keyDetectRow.withTrimmedLeft (scaled (44)), juce::Justification::centredLeft, true);
        }
        else
        {
            // Limited by both the number of results and the number of chip rectangles, so extra
            // results are dropped rather than read past the array. The first result gets the
            // stronger fill, outline and text.
            for (int i = 0; i < juce::jmin (keyDetect.resultCount, (int) keyChipAreas.size()); ++i)
            {
                const auto chip = keyChipAreas[(size_t) i].toFloat();
                g.setColour (accent.withAlpha (i == 0 ? 0.2f : 0.1f));
                g.fillRoundedRectangle (chip, 4.0f);
                g.setColour (accent.withAlpha (i == 0 ? 0.7f : 0.3f));
                g.drawRoundedRectangle (chip.reduced (0.5f), 4.0f, 1.0f);
                g.setFont (makeUiFontSemiBold (10.0f));
                g.setColour (i == 0 ? juce::Colours::white : juce::Colours::white.withAlpha (0.75f));
                g.drawText (keyResultName (i), chip, juce::Justification::centred, true);
            }
        }
    }

    if (! tuneRollBox.isEmpty())
    {
        // The roll lights green while correction pulls the voice, and then shows the corrected pitch.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (tuneRollBox);
        const auto box = tuneRollBox.toFloat();
        drawInsetWell (g, box, learnLit ? accent : juce::Colour());
        if (learnLit)
        {
            g.setColour (kGateOnColour);
            // The outline is inset by half its 1.5-pixel thickness so that the clip to the box
            // doesn't shave its outer edge. The limits at zero keep a tiny box from producing a
            // negative size.
            g.drawRoundedRectangle (box.getX() + 0.75f, box.getY() + 0.75f, std::max (0.0f, box.getWidth() - 1.5f),
                                    std::max (0.0f, box.getHeight() - 1.5f), 3.0f, 1.5f);
            g.setFont (makeUiFontSemiBold (8.0f));
            g.drawText ("TUNE", (int) (box.getX() + box.getWidth() / 2.0f) - 16, (int) box.getY() + 1, 32, 9, juce::Justification::centred, true);
        }
        // The roll goes down before the zoom text and the target note, which are drawn over it.
        paintPitchRoll (g, box.reduced (1.0f), tuneRollZoom, tuneRollCentre, true, learnLit, false);
        g.setFont (makeUiFont (9.0f));
        g.setColour (juce::Colour (0xFF475569));
        g.drawText (formatRollZoom (tuneRollZoom) + " st  (scroll to zoom)", tuneRollBox.getRight() - 112, tuneRollBox.getY() + 1, 108, 10,
                    juce::Justification::centredRight, true);
        // A negative value means there is no corrected note to show. The value is loaded once, so
        // the test and the printed name refer to the same note.
        if (const int target = engine().displayTunedNote.load(); target >= 0)
        {
            g.setFont (makeUiFontSemiBold (12.0f));
            g.setColour (kGateOnColour);
            // The escaped bytes are the UTF-8 form of a right arrow. They go through
            // CharPointer_UTF8 because juce::String expects plain ASCII from an ordinary char
            // literal.
            g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92 ")) + noteNameForPitch (target),
                        tuneRollBox.getRight() - 74, tuneRollBox.getBottom() - 16, 70, 14, juce::Justification::centredRight, true);
        }
    }
}

// Two indices run through this method and must not be mixed. Position is the row's place in the
// list and selects the stored rectangles and the hover state; r is the route number held in that
// slot and selects the colour, the engine's values and the selected and sweeping states.
void VoiceSettingsComponent::paintRouteRows (juce::Graphics& g)
{
    const auto& slots = editor.routeSlots;
    if (slots.empty())
    {
        if (! emptyRouteMessageArea.isEmpty())
        {
            g.setFont (makeUiFont (11.0f));
            g.setColour (kSlate);
            g.drawFittedText ("No routes yet. Add one to send part of your voice - loudness, pitch, vowel - to a synth parameter.",
                              emptyRouteMessageArea.reduced (scaled (4), 0), juce::Justification::centredLeft, 2);
        }
        return;
    }

    juce::Graphics::ScopedSaveState state (g);
    // Clips the rows to the scrolling list, so a half-scrolled row doesn't paint over its
    // neighbours. With an empty viewport no extra clip is applied.
    if (! routeListViewport.isEmpty())
        g.reduceClipRegion (routeListViewport);

    const auto& eng = engine();
    for (int position = 0; position < juce::jmin ((int) slots.size(), kNumRoutes); ++position)
    {
        const auto row = routeRowAreas[(size_t) position];
        if (row.isEmpty())
            continue;

        // The clamp keeps a slot value outside the valid range from indexing past the colour table
        // and the engine's route arrays.
        const int r = juce::jlimit (0, kNumRoutes - 1, slots[(size_t) position]);
        const auto colour = kRouteColours[r];
        const bool selected = r == selectedRoute;
        drawGlassButton (g, row.toFloat(), selected, position == hoveredRouteRow, colour.withAlpha ((juce::uint8) 0xD9));
        if (selected)
        {
            g.setColour (colour.withAlpha (0.1f));
            g.fillRoundedRectangle (row.toFloat().reduced (1.0f), 2.0f);
        }

        g.setColour (colour.withAlpha (selected ? 0.95f : 0.35f));
        g.fillRoundedRectangle ((float) row.getX() + 2.0f, (float) row.getY() + 2.0f, (float) scaled (3), (float) row.getHeight() - 4.0f, 1.0f);

        const auto bar = routeValueBars[(size_t) position];
        if (r == sweepingRoute)
        {
            g.setColour (kGateOffColour);
            g.drawRoundedRectangle (row.toFloat().reduced (0.5f), 2.0f, 1.5f);
        }

        const auto glyph = routeMenuGlyphs[(size_t) position].toFloat();
        if (! glyph.isEmpty())
        {
            // The spacing of the three menu dots follows the glyph's height but is at least 4
            // pixels, so the 3-pixel squares can't merge. A height of 24 gives 5.28; a height of
            // 16 would give 3.52 and is raised to 4.
            const float d = juce::jmax (0.22f * glyph.getHeight(), 4.0f);
            g.setColour (kLightText.withAlpha ((juce::uint8) 0xCC));
            for (const float dy : { -d, 0.0f, d })
                g.fillRect (glyph.getCentreX() - 1.5f, glyph.getCentreY() + dy - 1.5f, 3.0f, 3.0f);
        }

        const auto arrow = routeInvertBoxes[(size_t) position].toFloat();
        if (! arrow.isEmpty())
        {
            const bool inverted = eng.routeInvert[(size_t) r].load();
            const float y = arrow.getCentreY(), left = arrow.getX() + 2.0f, right = arrow.getRight() - 2.0f;
            // The head sits at the left end when inverted and at the right end otherwise, and back
            // points from the tip into the shaft. An inverted arrow has its tip at left and its
            // barbs 3.5 pixels to the right of it.
            const float tip = inverted ? left : right, back = inverted ? 3.5f : -3.5f;
            juce::Path path;
            path.startNewSubPath (left, y);
            path.lineTo (right, y);
            path.startNewSubPath (tip + back, y - 3.0f);
            path.lineTo (tip, y);
            path.lineTo (tip + back, y + 3.0f);
            g.setColour (inverted ? colour : juce::Colour (0xBFCBD5E1));
            g.strokePath (path, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        if (bar.getWidth() >= 8)
        {
            drawInsetWell (g, bar.toFloat(), colour.withAlpha ((juce::uint8) 0x59));
            const float w = juce::jmax ((float) bar.getWidth() - 4.0f, 0.0f), t = juce::jmax ((float) bar.getHeight() - 3.0f, 0.0f);
            const float x0 = (float) bar.getX() + 2.0f, y0 = (float) bar.getY() + 1.5f;
            // A route that is off still shows its moving values, dimmed to 35 percent, rather than
            // an empty bar.
            const float a = eng.isRouteOn (r) ? 1.0f : 0.35f;
            const float input = juce::jlimit (0.0f, 1.0f, eng.routeInput[(size_t) r].load());
            // The engine's output values are read just for route numbers below
            // kNumRoutesWithOutput; the test guards the array access. Other routes use zero, which
            // leaves the output strip without width.
            const float output = r < VoiceEngine::kNumRoutesWithOutput ? juce::jlimit (0.0f, 1.0f, eng.routeOutput[(size_t) r].load()) : 0.0f;
            // Input is a faint bar of full height, and output is a bright strip over its lower
            // half. With 100 usable pixels, an input of 0.8 and an output of 0.4, the faint bar is
            // 80 wide and the bright one 40.
            g.setColour (colour.withAlpha (0.28f * a));
            g.fillRoundedRectangle (x0, y0, input * w, t, 1.0f);
            g.setColour (colour.withAlpha (a));
            g.fillRoundedRectangle (x0, y0 + t * 0.5f, output * w, t * 0.5f, 1.0f);
        }

        // Tested again here, after the value bar, so that the word lies on top of the fills; the
        // row's outline was drawn earlier.
        if (r == sweepingRoute && ! bar.isEmpty())
        {
            g.setColour (kGateOffColour);
            g.setFont (makeUiFontSemiBold (8.0f));
            g.drawText ("SWEEP", bar, juce::Justification::centred, true);
        }
    }
}

void VoiceSettingsComponent::paintCalPage (juce::Graphics& g)
{
    paintGuidedSetup (g);
    paintVowelHoldGrid (g);
}

// Covers the page area with a solid panel while the room or the vowels are being captured, and
// draws nothing in other modes. The content rectangle is used up from the top, so each
// removeFromTop or removeFromRight fixes where the later parts land, and their order is the
// layout.
void VoiceSettingsComponent::paintCalibrationOverlay (juce::Graphics& g)
{
    const auto& calibration = editor.getVoiceCalibration();
    const int mode = calibration.mode.load();
    if ((mode != VoiceCalibration::kRoom && mode != VoiceCalibration::kVoice) || pageArea.isEmpty())
        return;

    const juce::Colour green (0xFF22C55E), unlit (0xFF3A3A48), cardFill (0xFF0F1A2B);
    const auto panel = pageArea.reduced (scaled (10));
    g.setColour (juce::Colour (0xFF0B1322));
    g.fillRoundedRectangle (panel.toFloat(), 3.0f);
    g.setColour (juce::Colour (0xFF252530));
    g.drawRoundedRectangle (panel.toFloat().reduced (0.5f), 3.0f, 1.0f);

    auto content = panel.reduced (10, 6);
    // Taken before rows are cut from content, so the height thresholds below compare with the full
    // inner height and not with what happens to remain.
    const int innerHeight = content.getHeight();
    const bool noInput = calStallTicks > 6;
    // A stalled input overrides the hearing flag, so a flag left set when audio stops can't keep
    // the display on "CAPTURING".
    const bool holding = calibration.hearing.load() && ! noInput;
    const int done = juce::jlimit (0, VoiceCalibration::kHoldsPerVowel, calibration.currentTake.load());
    const auto ringAlpha = holding ? 0.95f : 0.4f;

    auto header = content.removeFromTop (std::min (16, content.getHeight()));
    if (mode == VoiceCalibration::kVoice)
    {
        // The header is consumed from the right: squares, a gap, then the hold count. The prompt
        // is drawn last in whatever width is left. The 40 pixels fit four 7-pixel squares at an
        // 11-pixel step, 3 * 11 + 7.
        const auto squares = header.removeFromRight (std::min (40, header.getWidth()));
        for (int k = 0; k < VoiceCalibration::kHoldsPerVowel; ++k)
        {
            const juce::Rectangle<float> square ((float) (squares.getX() + 11 * k), (float) squares.getCentreY() - 3.5f, 7.0f, 7.0f);
            g.setColour (k < done ? green : unlit);
            g.fillRoundedRectangle (square, 1.5f);
            if (k == done)
            {
                g.setColour (juce::Colours::white.withAlpha (ringAlpha));
                g.drawRoundedRectangle (square.withSizeKeepingCentre (10.0f, 10.0f), 2.0f, 1.0f);
            }
        }
        header.removeFromRight (std::min (6, header.getWidth()));
        g.setFont (makeUiFontSemiBold (10.0f));
        g.setColour (juce::Colours::white.withAlpha (0.75f));
        g.drawText ("hold " + juce::String (done + 1) + " of " + juce::String (VoiceCalibration::kHoldsPerVowel),
                    header.removeFromRight (std::min (58, header.getWidth())), juce::Justification::centredRight, false);
    }
    g.setFont (makeUiFontSemiBold (14.0f));
    g.setColour (noInput ? kRecordRed : juce::Colours::white);
    g.drawText (noInput ? juce::String ("No input - check the mic below") : calibration.stepPrompt(), header,
                juce::Justification::centredLeft, false);

    // The instruction line is the first part dropped when the panel is short, then the level row
    // below 57. At exactly 70 the header, this line and the level row take 16 + 13 + 16 and leave
    // 25 pixels; at 57, without this line, 25 remain again. Both are enough for the cards' second
    // text line, which needs 24.
    if (innerHeight >= 70)
    {
        g.setFont (makeUiFont (10.0f));
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.drawText (noInput ? juce::String ("Calibration needs the mic running to hear you") : calibration.stepInstruction(),
                    content.removeFromTop (std::min (13, content.getHeight())), juce::Justification::centredLeft, false);
    }
    if (innerHeight >= 57)
    {
        content.removeFromTop (std::min (2, content.getHeight()));
        auto row = content.removeFromTop (std::min (11, content.getHeight()));
        g.setColour (holding ? green : juce::Colour (0xFF475569));
        g.fillRect ((float) row.getX(), (float) row.getCentreY() - 3.5f, 7.0f, 7.0f);
        auto word = row.removeFromLeft (std::min (80, row.getWidth()));
        g.setFont (makeUiFontSemiBold (9.0f));
        g.setColour (holding ? green : kSlate);
        g.drawText (holding ? "CAPTURING" : "waiting", word.withTrimmedLeft (std::min (11, word.getWidth())), juce::Justification::centredLeft,
                    false);
        // The word's 80 pixels have been cut from the row, so what remains is the level bar's
        // track.
        const auto bar = row.toFloat();
        g.setColour (cardFill);
        g.fillRoundedRectangle (bar, 2.0f);
        const float db = levelDb (calibration.lastLevel.load());
        g.setColour (holding ? green : juce::Colour (0xFF38BDF8));
        // Maps -60..0 dB to an empty..full bar, so -30 dB fills half. The clamp is needed because
        // levelDb returns positive values for input above full scale.
        g.fillRoundedRectangle (bar.withWidth (juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f) * bar.getWidth()), 2.0f);
        content.removeFromTop (std::min (3, content.getHeight()));
    }

    // The vowels before the current one are finished: the analysis thread no longer writes their
    // records, so they are read here without a race. Later ones cannot be captured yet.
    const int current = mode == VoiceCalibration::kVoice ? juce::jlimit (0, VoiceProfile::numVowels - 1, calibration.currentVowel.load()) : -1;
    const int columnWidth = content.getWidth() / VoiceProfile::numVowels;
    const int cardWidth = std::max (columnWidth - 4, 0);
    const int cardHeight = std::max (std::min (26, content.getHeight()), 0);
    const int nameHeight = std::min (std::max (cardHeight - 2, 0), 12);
    const auto nameFont = makeUiFontSemiBold (10.0f);
    for (int v = 0; v < VoiceProfile::numVowels; ++v)
    {
        const juce::Rectangle<int> card (content.getX() + 2 + v * columnWidth, content.getY(), cardWidth, cardHeight);
        const auto& record = calibration.profile.vowels[(size_t) v];
        // The v < current test has to stay first: short-circuiting then keeps the loop from
        // reading the fields of a record that may still be written. A finished vowel with no
        // takes, or with either value not positive, shows as not captured.
        const bool captured = v < current && record.reps > 0 && record.f1 > 0.0f && record.f2 > 0.0f;
        const bool isCurrent = v == current;
        g.setColour (cardFill);
        g.fillRoundedRectangle (card.toFloat(), 3.0f);
        if (isCurrent)
        {
            g.setColour (juce::Colour (0x3322C55E));
            // The card itself is the progress bar: a translucent green fill grows from its left
            // edge. Progress is limited to 0..1 so that it can't spill into the next card.
            g.fillRoundedRectangle (card.toFloat().withWidth (juce::jlimit (0.0f, 1.0f, calibration.progress.load()) * (float) cardWidth), 3.0f);
            g.setColour (juce::Colour (0x8022C55E));
            g.drawRoundedRectangle (card.toFloat().reduced (0.5f), 3.0f, 1.0f);
        }
        const juce::String name (VoiceProfile::vowelName (v));
        const auto nameRow = card.withHeight (nameHeight).withTrimmedLeft (4);
        g.setFont (nameFont);
        g.setColour (captured ? green : isCurrent ? juce::Colours::white : kSlate);
        g.drawText (name, nameRow, juce::Justification::centredLeft, false);

        // A captured vowel shows its recorded takes, capped at the number of squares; the current
        // one shows the takes finished so far; later ones show none.
        const int count = captured ? std::min (record.reps, VoiceCalibration::kHoldsPerVowel) : isCurrent ? done : 0;
        // The squares follow the measured width of the name, so nameFont must be the font that the
        // name was drawn with.
        const float squaresLeft = (float) nameRow.getX() + nameFont.getStringWidthFloat (name) + 4.0f;
        for (int k = 0; k < VoiceCalibration::kHoldsPerVowel; ++k)
        {
            const juce::Rectangle<float> square (squaresLeft + 9.0f * (float) k, (float) nameRow.getCentreY() - 3.0f, 6.0f, 6.0f);
            g.setColour (k < count ? green : unlit);
            g.fillRoundedRectangle (square, 1.5f);
            if (isCurrent && k == done)
            {
                g.setColour (juce::Colours::white.withAlpha (ringAlpha));
                g.drawRoundedRectangle (square.withSizeKeepingCentre (9.0f, 9.0f), 2.0f, 1.0f);
            }
        }
        // The second line starts 13 pixels down, so cards lower than 24 pixels show just the name
        // and squares. Both numbers are cut to whole values, so 512.9 reads "512".
        if (cardHeight >= 24)
        {
            g.setFont (makeUiFont (9.0f));
            g.setColour (juce::Colours::white.withAlpha (captured ? 0.7f : 0.28f));
            g.drawText (captured ? juce::String ((int) record.f1) + " / " + juce::String ((int) record.f2) : juce::String ("--"),
                        card.withTrimmedTop (13), juce::Justification::centred, false);
        }
    }
}
