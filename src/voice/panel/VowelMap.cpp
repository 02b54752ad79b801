// The VOWEL card's map: painting the vowel plot with its layers and the three layer toggles.
#include "voice/panel/VowelMap.h"

#include "theme/DrawingHelpers.h"
#include "theme/UiFonts.h"
#include "voice/VoiceEngine.h"

namespace
{
// Paints the vowel plot straight from the engine's atomics, with no copy of its own apart from a
// ring buffer of recent tuned positions. A timer asks for a repaint every 50 ms while the map is
// showing. A paint adds the current position to the trail, draws the layers from back to front and
// stores the toggle rectangles. A click is tested against those stored rectangles and flips a flag
// in the engine, which the next paint reads back.
constexpr int kRepaintMs = 50;
constexpr float kMargin = 6.0f, kToggleStrip = 14.0f;
const juce::Colour kGrid (0x22334155), kAxisOff (0x73555568), kJawOn (0xFFF97316), kTongueOn (0xFFA78BFA);
const juce::Colour kCentreDot (0x8894A3B8), kCentreName (0x9CE2E8F0), kMeasured (0xFF06B6D4), kRawLine (0x8038BDF8);
const juce::Colour kTemplate (0xFFF59E0B), kOutDot (0xFF22C55E);
// The two name lists follow different engine orders: index 1 is "ee" among the centres but "OH"
// among the matched vowels. An index from one must not be used with the other.
const char* const kCentreNames[] = { "oo", "ee", "eh", "ah", "oh" };
const char* const kMatchedNames[] = { "OO", "OH", "AH", "EH", "EE" };

// The card is narrow at the panel's default width (a legend box of about 16 px for "MEAS"): a
// label that does not fit is squeezed sideways down to this share of its width rather than losing
// its last letters.
constexpr float kLabelSqueezeLimit = 0.5f;

void drawWholeLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification justification)
{
    g.drawFittedText (text, box.toNearestInt(), justification, 1, kLabelSqueezeLimit);
}
} // namespace

VoiceVowelMap::VoiceVowelMap()
{
    setInterceptsMouseClicks (true, false);
    // Slots not yet written are drawn as well, so they start in the middle of the plot until
    // kTrailLength paints have replaced them.
    trail.fill ({ 0.5f, 0.5f });
    startTimer (kRepaintMs);
}

juce::String VoiceVowelMap::matchedVowelName (int index)
{
    if (index < 0)
        return {};
    return kMatchedNames[juce::jmin (index, 4)];
}

void VoiceVowelMap::timerCallback()
{
    // Trail points are added by painting, so the trail also stands still while the map is hidden.
    if (isShowing())
        repaint();
}

void VoiceVowelMap::mouseDown (const juce::MouseEvent& e)
{
    if (engine == nullptr)
        return;
    // The order must match the columns that paint() stores in toggleAreas: OUT, MEAS, TMPL. The
    // third flag flips even while its label reads "no cal".
    std::atomic<bool>* toggles[] = { &engine->mapShowOut, &engine->mapShowMeas, &engine->mapShowTmpl };
    for (int i = 0; i < 3; ++i)
    {
        if (toggleAreas[(size_t) i].contains (e.getPosition()))
        {
            toggles[i]->store (! toggles[i]->load());
            repaint();
            return;
        }
    }
}

void VoiceVowelMap::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float plotWidth = juce::jmax (0.0f, w - 2.0f * kMargin);
    // The extra 13 px keep the plot clear of the toggle strip. At a height of 120 the plot is 120
    // - 12 - 13 = 95 px high and ends at y = 101, while the strip starts at 106.
    const float plotHeight = juce::jmax (0.0f, juce::jmax (0.0f, h - 2.0f * kMargin) - 13.0f);
    const float bottom = kMargin + plotHeight;
    // Maps 0..1 positions to pixels, with jaw running rightwards and tongue upwards, hence the
    // subtraction from the bottom. It does not clamp; callers that need the point inside the plot
    // limit the values first.
    auto at = [&] (float jaw, float tongue) { return juce::Point<float> (kMargin + plotWidth * jaw, bottom - plotHeight * tongue); };

    drawInsetWell (g, getLocalBounds().toFloat(), juce::Colour());
    g.setColour (kGrid);
    for (int i = 1; i <= 3; ++i)
    {
        // Truncating to a whole pixel keeps the 1 px lines sharp. For a width of 212 the first
        // vertical line is at 200 / 4 + 6 = 56.
        if (plotHeight > 0.0f)
            g.fillRect ((float) (int) (plotWidth * (float) i / 4.0f + kMargin), kMargin, 1.0f, plotHeight);
        if (plotWidth > 0.0f)
            g.fillRect (kMargin, (float) (int) (plotHeight * (float) i / 4.0f + kMargin), plotWidth, 1.0f);
    }
    if (engine == nullptr)
        return;
    const auto& eng = *engine;

    g.setFont (makeUiFontSemiBold (8.0f));
    g.setColour (eng.jawRouteOn.load() ? kJawOn : kAxisOff);
    drawWholeLabel (g, "JAW >", { 8.0f, (float) (int) bottom - 10.0f, 40.0f, 10.0f }, juce::Justification::centredLeft);
    g.setColour (eng.tongueRouteOn.load() ? kTongueOn : kAxisOff);
    drawWholeLabel (g, "TNG ^", { (float) (int) (kMargin + plotWidth) - 42.0f, 6.0f, 40.0f, 10.0f }, juce::Justification::centredRight);

    g.setFont (makeUiFontSemiBold (9.0f));
    for (int i = 0; i < VoiceEngine::kNumVowelCentres; ++i)
    {
        const auto p = at (eng.vowelCentreJaw[(size_t) i].load(), eng.vowelCentreTongue[(size_t) i].load());
        g.setColour (kCentreDot);
        g.fillRect (p.x - 1.5f, p.y - 1.5f, 3.0f, 3.0f);
        // The name goes above its dot unless that would come too near the top edge: a dot at y =
        // 20 gives 6, below the limit of 8, so its name moves down to y = 24.
        const int ty = p.y - 14.0f < 8.0f ? (int) p.y + 4 : (int) p.y - 14;
        g.setColour (kCentreName);
        g.drawText (kCentreNames[i], (int) p.x - 10, ty, 20, 10, juce::Justification::centred, false);
    }

    const juce::Point<float> tuned (eng.tunedVowelJaw.load(), eng.tunedVowelTongue.load());
    // The trail advances even with MEAS off, so it is up to date when the layer is switched on.
    trail[(size_t) (trailCount % kTrailLength)] = tuned;
    ++trailCount;

    const bool showOut = eng.mapShowOut.load(), showMeas = eng.mapShowMeas.load(), showTmpl = eng.mapShowTmpl.load();
    const int matched = eng.matchedVowel.load();
    const auto tunedPoint = at (tuned.x, tuned.y);
    if (showMeas)
    {
        for (int k = 1; k < kTrailLength; ++k)
        {
            // Steps back k paints from the newest point. The added length keeps the index positive
            // early on: after the first paint, k = 1 gives -1, which becomes slot 23.
            const auto t = trail[(size_t) (((trailCount - 1 - k) % kTrailLength + kTrailLength) % kTrailLength)];
            const auto p = at (t.x, t.y);
            // Older points fade evenly, from about 0.43 alpha at k = 1 to about 0.02 at k = 23.
            g.setColour (kMeasured.withAlpha ((1.0f - (float) k / (float) kTrailLength) * 0.45f));
            g.fillRect (p.x - 1.5f, p.y - 1.5f, 3.0f, 3.0f);
        }
        const float rawJaw = eng.rawVowelJaw.load(), rawTongue = eng.rawVowelTongue.load();
        // The line from the raw to the tuned position appears only when vowel tune moved it by
        // more than 0.01 on either axis.
        if (eng.vowelTune.load() > 0.001f && (std::abs (rawJaw - tuned.x) > 0.01f || std::abs (rawTongue - tuned.y) > 0.01f))
        {
            const auto raw = at (rawJaw, rawTongue);
            g.setColour (kRawLine);
            g.drawLine ({ raw, tunedPoint }, 1.0f);
            g.fillEllipse (raw.x - 2.5f, raw.y - 2.5f, 5.0f, 5.0f);
        }
    }
    if (showTmpl && matched >= 0)
    {
        const auto p = at (juce::jlimit (0.0f, 1.0f, eng.matchedVowelJaw.load()), juce::jlimit (0.0f, 1.0f, eng.matchedVowelTongue.load()));
        // Closeness sets the ring's strength between 0.35 and 0.9 alpha; a closeness of 0.5 gives
        // 0.625.
        const auto colour = kTemplate.withAlpha (0.35f + 0.55f * juce::jlimit (0.0f, 1.0f, eng.matchedVowelCloseness.load()));
        g.setColour (colour);
        g.drawEllipse (p.x - 5.0f, p.y - 5.0f, 10.0f, 10.0f, 1.4f);
        g.setFont (makeUiFontSemiBold (8.5f));
        g.drawText (matchedVowelName (matched), (int) p.x - 14, (int) p.y + 6, 28, 10, juce::Justification::centred, false);
    }
    if (showMeas)
    {
        // The cast selects the overload that takes alpha as 0..255; 0x73 is 115, about 45 %.
        g.setColour (kMeasured.withAlpha ((juce::uint8) 0x73));
        g.fillEllipse (tunedPoint.x - 3.0f, tunedPoint.y - 3.0f, 6.0f, 6.0f);
    }
    if (showOut)
    {
        const auto p = at (juce::jlimit (0.0f, 1.0f, eng.routeOutput[(size_t) VoiceEngine::routeJaw].load()),
                           juce::jlimit (0.0f, 1.0f, eng.routeOutput[(size_t) VoiceEngine::routeTongue].load()));
        // The dark and white discs under the green one set the dot off from whatever lies beneath
        // it.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8C));
        g.fillEllipse (p.x - 6.0f, p.y - 6.0f, 12.0f, 12.0f);
        g.setColour (juce::Colours::white);
        g.fillEllipse (p.x - 4.5f, p.y - 4.5f, 9.0f, 9.0f);
        g.setColour (kOutDot);
        g.fillEllipse (p.x - 3.0f, p.y - 3.0f, 6.0f, 6.0f);
    }

    g.setFont (makeUiFontSemiBold (8.0f));
    const float stripHeight = juce::jmax (0.0f, juce::jmin (h, kToggleStrip)), stripTop = h - stripHeight;
    const float column = juce::jmax (0.0f, w - 6.0f) / 3.0f;
    const juce::Colour toggleColours[] = { kOutDot, kMeasured, kTemplate };
    const bool shown[] = { showOut, showMeas, showTmpl && matched >= 0 };
    for (int i = 0; i < 3; ++i)
    {
        const float x = 3.0f + (float) i * column;
        // Stored for mouseDown(), so the clickable areas follow the size last painted. At a width
        // of 300 a column is 98 px and the areas start at 3, 101 and 199.
        toggleAreas[(size_t) i] = juce::Rectangle<float> (x, stripTop, column, stripHeight).toNearestInt();
        const bool lit = shown[i];
        g.setColour (toggleColours[i].withAlpha (lit ? 1.0f : 0.25f));
        g.fillEllipse (x, stripTop + stripHeight / 2.0f - 2.5f, 5.0f, 5.0f);
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.8f : 0.28f));
        const juce::String label = i == 0 ? "OUT" : i == 1 ? "MEAS" : (matched >= 0 ? "TMPL" : "no cal");
        drawWholeLabel (g, label, { x + 8.0f, stripTop, juce::jmax (0.0f, column - 8.0f), stripHeight }, juce::Justification::centredLeft);
    }

    // Drawn last and under no toggle, so the tuned position stays visible with every layer off.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
    g.drawEllipse (tunedPoint.x - 3.5f, tunedPoint.y - 3.5f, 7.0f, 7.0f, 1.0f);
}
