// Voice settings panel: the row of live cards above the tabs. The splitter grips between them, each
// card's frame with its heading, activity dot and live value, the input filters' handles on the
// FREQ view, and the PITCH card's wheel of the twelve pitch classes with a needle that follows the
// voice.
#include "voice/panel/VoiceSettingsComponent.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/PitchText.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"

#include <cmath>

namespace
{
// The limit is inclusive: a voice exactly 12 cents off its class still counts as in tune.
constexpr float kInTuneCents = 12.0f;
// The needle covers this share of the remaining distance on each paint, so its speed follows the
// repaint rate and not the clock. A gap of 1 semitone shrinks to 0.65 after one paint and to about
// 0.42 after two.
constexpr float kWheelFollow = 0.35f;
constexpr float kCardRollZoom = 14.0f;
const juce::Colour kGripHot (0xFF3A3A48), kGripCold (0xFF1C1C26), kGripDot (0xFF555568);
const juce::Colour kBandTop (0xFF16161E), kBandBottom (0xFF101018), kBandLine (0xFF252530);
const juce::Colour kDotOff (0xFF2A2A36), kTitle (0xFFA0AEC0), kValueOff (0xFF555568);
const juce::Colour kSectorIn (0xFF1C2430), kSectorOut (0xFF12151C), kNeedleGood (0xFF22C55E), kNeedleOff (0xFFEAB308);
const char* const kClassNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** The smoothed pitch while there is one, else the frame's own. */
float livePitch (const VoiceEngine& engine)
{
    // A result of zero or below means there is no pitch to show, so callers test for > 0 before
    // using it.
    const float smoothed = engine.smoothedPitch.load();
    return smoothed > 0.0f ? smoothed : engine.rawPitch.load();
}

/** The nearest pitch class of u (0..12) and the cents off it. */
std::pair<int, int> nearestClass (float u)
{
    // The cents are taken from the rounded value before it wraps, which keeps them within 50
    // either way. For u = 11.7 the rounded value is 12, so the class is 0 (C) and the cents are
    // -30, not +1170.
    const float rounded = std::round (u);   // half away from zero
    return { ((int) rounded) % 12, juce::roundToInt ((u - rounded) * 100.0f) };
}
} // namespace

juce::String pitchReadout (float pitch)
{
    // Written as a negated comparison so that a NaN pitch also gives the dashes.
    if (! (pitch > 0.0f))
        return "--";
    // Rounding to the nearest note makes the cents signed: 60.3 is note 60 with +30c, and 59.8 is
    // note 60 with -20c, whose minus sign comes from the number itself.
    const int note = juce::roundToInt (pitch);
    const int cents = juce::roundToInt ((pitch - (float) note) * 100.0f);
    // A note outside 0..127 has no name here, so only the cents part, if there is one, remains.
    auto text = juce::isPositiveAndBelow (note, 128) ? noteNameForPitch (note) : juce::String();
    if (cents > 0)
        text << " +" << cents << "c";
    else if (cents < 0)
        text << " " << cents << "c";
    return text;
}

void VoiceSettingsComponent::paintCards (juce::Graphics& g)
{
    if (cardAreas[1].isEmpty())
        return;
    const auto accent = ThemeManager::instance().getAccentColour();

    for (int i = 0; i < 2; ++i)
    {
        // Slots 4 and 5 of cardAreas hold the grips, and i is also the splitter number that the
        // hover and drag fields are compared with.
        const auto grip = cardAreas[(size_t) (i == 0 ? 4 : 5)];
        if (grip.isEmpty())
            continue;
        // The drag test keeps a grip lit while it is being pulled, even when the hover no longer
        // names it.
        const bool hot = hoveredSplitter == i || splitterDrag == i;
        const auto centre = grip.getCentre().toFloat();
        g.setColour (hot ? kGripHot : kGripCold);
        g.fillRect (centre.x - 0.5f, (float) (grip.getY() + scaled (4)), 1.0f, (float) std::max (0, grip.getHeight() - scaled (8)));
        g.setColour (hot ? accent : kGripDot);
        for (int k = -1; k <= 1; ++k)
            g.fillRect (std::floor (centre.x) - 1.5f, std::floor (centre.y) - 1.5f + 6.0f * (float) k, 3.0f, 3.0f);
    }

    auto& rec = recorder();
    const bool inputLive = rec.isRunning() || rec.filePlaying.load();
    const float level = rec.peakHold.load();
    // The test keeps log10 away from zero, and the floor for silence is -100 dB. A level of 0.5
    // gives about -6 dB.
    const float levelDb = level > 1e-5f ? std::max (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
    // The threshold sits just above the -100 floor, so a running but silent input shows dashes
    // instead of a number.
    const bool audioLive = inputLive && levelDb > -99.0f;
    paintCardFrame (g, cardAreas[1], "Audio", audioLive ? juce::String (juce::roundToInt (levelDb)) + " dB" : juce::String ("--"),
                    activeTab == tabInput, audioLive);
    drawInsetWell (g, audioContent.toFloat(), juce::Colour());
    // These areas are reset before either view is drawn, so that none from an earlier paint
    // outlives a change of view.
    lowCutHandleArea = highCutHandleArea = {};
    freqViewArea = {};
    {
        // The saved state ends with this block and takes the clip with it; otherwise the Vowel and
        // Pitch cards would be clipped to the audio view.
        juce::Graphics::ScopedSaveState saved (g);
        const auto view = audioContent.withSizeKeepingCentre (juce::jmax (0, audioContent.getWidth() - 4),
                                                              juce::jmax (0, audioContent.getHeight() - 4));
        g.reduceClipRegion (view);
        if (audioCardShowsSpectrum)
            paintSpectrum (g, view.toFloat());
        else
            paintWaveform (g, view.toFloat());
    }

    // With an empty value paintCardFrame stops after the title, so the live flag has no effect for
    // this card.
    paintCardFrame (g, cardAreas[2], "Vowel", {}, activeTab == tabRoutes, false);

    // Read once so that the text and the live colour agree. The wheel loads the pitch again for
    // itself and may see a newer one.
    const float p = livePitch (engine());
    paintCardFrame (g, cardAreas[3], "Pitch", pitchReadout (p), activeTab == tabTune || activeTab == tabOut, p > 0.0f);
    drawInsetWell (g, pitchContent.toFloat(), juce::Colour());
    if (pitchCardShowsWheel)
        paintPitchWheel (g, pitchContent.toFloat().reduced (2.0f));
    else
        paintPitchRoll (g, pitchContent.toFloat().reduced (1.0f), kCardRollZoom, cardRollCentre, false, learnLit, true);
}

// Lays the heading out from left to right: dot, title, value. The title takes its width first and
// the value gets what is left. The two flags are independent: active lights the dot, live colours
// the value.
void VoiceSettingsComponent::paintCardFrame (juce::Graphics& g, juce::Rectangle<int> card, const juce::String& title,
                                             const juce::String& value, bool active, bool live)
{
    if (card.isEmpty())
        return;
    const auto accent = ThemeManager::instance().getAccentColour();
    drawGlassButton (g, card.toFloat(), false, false, juce::Colour());

    const int b = std::max (scaled (17), 0);
    g.setGradientFill (juce::ColourGradient (kBandTop, 0.0f, (float) card.getY(), kBandBottom, 0.0f, (float) (card.getY() + b), false));
    g.fillRect (card.getX() + 1, card.getY() + 1, std::max (card.getWidth() - 2, 0), std::max (b - 2, 0));
    g.setColour (kBandLine);
    g.fillRect ((float) card.getX() + 1.0f, (float) (card.getY() + b), (float) card.getWidth() - 2.0f, 1.0f);

    const int t = scaled (6), v = scaled (5);
    const juce::Rectangle<float> dot ((float) (card.getX() + t), (float) card.getY() + (float) b / 2.0f - (float) v / 2.0f, (float) v, (float) v);
    if (active)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0x40));
        g.fillEllipse (dot.expanded (2.0f));
    }
    g.setColour (active ? accent : kDotOff);
    g.fillEllipse (dot);

    const auto font = makeUiFontSemiBold (9.0f);
    g.setFont (font);
    g.setColour (kTitle);
    // On a narrow card the title's offset shrinks to the width between the paddings.
    const int titleLeft = card.getX() + t + std::min (card.getWidth() - 2 * t, scaled (11));
    const int right = card.getRight();
    const int titleWidth = std::min ((int) std::ceil (font.getStringWidthFloat (title)) + scaled (4), std::max (right - titleLeft, 0));
    g.drawText (title, titleLeft, card.getY(), titleWidth, b, juce::Justification::centredLeft, true);
    if (value.isEmpty())
        return;
    // The gap closes when the title has used up the space, so the value's left edge does not pass
    // the card's right edge and its width ends at zero.
    const int valueLeft = titleLeft + titleWidth + std::min (std::max (right - titleLeft - titleWidth, 0), scaled (4));
    g.setColour (live ? accent : kValueOff);
    g.drawText (value, valueLeft, card.getY(), std::max (right - valueLeft, 0), b, juce::Justification::centredLeft, true);
}

void VoiceSettingsComponent::paintPitchWheel (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float radius = std::min (area.getWidth(), area.getHeight()) / 2.0f - 2.0f;
    // A wheel this small is not drawn, and wheelAngle keeps its last value.
    if (radius < 12.0f)
        return;
    const auto centre = area.getCentre();
    const float inner = 0.62f * radius, labelRadius = 0.81f * radius;
    const auto& eng = engine();
    const int mask = eng.tuneScaleMask.load(), root = eng.tuneKeyRoot.load();
    const float twoPi = juce::MathConstants<float>::twoPi;

    for (int k = 0; k < 12; ++k)
    {
        // The mask counts from the key root, with bit 0 as the root itself. The extra + 12 is
        // needed because % keeps the sign in C++: for root 2 (D) and k = 1 (C#), -1 becomes 11,
        // the bit of the major seventh.
        const bool inScale = ((mask >> (((k - root) % 12 + 12) % 12)) & 1) != 0;
        // Angles run clockwise from the top, and each sector reaches 15 degrees to both sides of
        // its class, so C straddles twelve o'clock.
        const float from = ((float) k - 0.5f) / 12.0f * twoPi, to = ((float) k + 0.5f) / 12.0f * twoPi;
        juce::Path sector;
        sector.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        // The inner arc runs backwards and continues the same sub-path, so the outline closes into
        // a ring segment and not a pie slice.
        sector.addCentredArc (centre.x, centre.y, inner, inner, 0.0f, to, from, false);
        sector.closeSubPath();
        g.setColour (inScale ? kSectorIn : kSectorOut);
        g.fillPath (sector);
        const float angle = (float) k / 12.0f * twoPi;
        g.setFont (makeUiFontSemiBold (inScale ? 9.0f : 8.0f));
        g.setColour (inScale ? kTitle : kValueOff);
        // Sine for x and minus cosine for y put angle 0 at the top, as y grows downwards. D# (k =
        // 3) lands at 90 degrees, on the right.
        g.drawText (kClassNames[k], juce::Rectangle<float> (centre.x + std::sin (angle) * labelRadius - 9.0f, centre.y - std::cos (angle) * labelRadius - 5.5f, 18.0f, 11.0f),
                    juce::Justification::centred, false);
    }

    const float p = livePitch (eng);
    if (! (p > 0.0f))
    {
        // A negative angle means there is no needle. The next voiced paint then starts at the new
        // pitch instead of sweeping over from the old one.
        wheelAngle = -1.0f;
        g.setFont (makeUiFontSemiBold (11.0f));
        g.setColour (kValueOff);
        g.drawText ("--", area, juce::Justification::centred, false);
        return;
    }

    // Pitch counts semitones with C at multiples of 12, so 69.2 becomes 9.2, just above A.
    const float u = std::fmod (p, 12.0f);
    if (wheelAngle < 0.0f)
    {
        wheelAngle = u;
    }
    else
    {
        // Takes the shorter way round the circle. From 11.5 to 0.5 the difference is -11, which
        // becomes +1, so the needle moves on to 11.85 and passes C instead of running back through
        // the whole wheel.
        float d = u - wheelAngle;
        if (d > 6.0f)
            d -= 12.0f;
        if (d < -6.0f)
            d += 12.0f;
        // Adding 12 before the fmod keeps the result from going negative, which would read as no
        // needle.
        wheelAngle = std::fmod (d * kWheelFollow + wheelAngle + 12.0f, 12.0f);
    }
    // The class and cents come from the pitch itself, not from the eased needle, so the lit sector
    // and the text can be ahead of the needle.
    const auto [k, cents] = nearestClass (u);
    const bool inTune = std::abs ((float) cents) <= kInTuneCents;
    const auto accent = ThemeManager::instance().getAccentColour();

    {
        const float from = ((float) k - 0.5f) / 12.0f * twoPi, to = ((float) k + 0.5f) / 12.0f * twoPi;
        juce::Path sector;
        sector.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        sector.addCentredArc (centre.x, centre.y, inner, inner, 0.0f, to, from, false);
        sector.closeSubPath();
        g.setColour (accent.withAlpha (inTune ? 0.3f : 0.14f));
        g.fillPath (sector);
    }

    const auto needleColour = inTune ? kNeedleGood : kNeedleOff;
    const float angle = wheelAngle / 12.0f * twoPi;
    g.setColour (needleColour);
    // The needle only crosses the ring, which leaves the middle free for the note name and the
    // cents.
    g.drawLine (centre.x + std::sin (angle) * (inner - 2.0f), centre.y - std::cos (angle) * (inner - 2.0f),
                centre.x + std::sin (angle) * (radius + 1.0f), centre.y - std::cos (angle) * (radius + 1.0f), 2.0f);

    g.setFont (makeUiFontSemiBold (15.0f));
    g.setColour (juce::Colours::white);
    g.drawText (kClassNames[k], juce::Rectangle<float> (area.getX(), area.getY() + (area.getHeight() - 17.0f) / 2.0f, area.getWidth(), 17.0f),
                juce::Justification::centred, false);
    g.setFont (makeUiFontSemiBold (9.0f));
    g.setColour (needleColour);
    // Unlike pitchReadout, this also shows an exact hit, as 0c.
    g.drawText ((cents > 0 ? "+" : "") + juce::String (cents) + "c",
                juce::Rectangle<float> (area.getX(), area.getY() + (area.getHeight() - 15.0f) / 2.0f + 14.0f, area.getWidth(), 15.0f),
                juce::Justification::centred, false);
}
