/*
 * Holds the drawing and the arithmetic that built-in instrument pages share. A design canvas maps
 * between a fixed design size and the component, and a backdrop keeps the costly static layer as
 * an image. The drawing functions keep no state and take their geometry from the caller; a knob's
 * face returns the angle that its pointer is then drawn at. The filter and envelope functions only
 * compute numbers for curves to be drawn elsewhere. At the end come a menu whose answer arrives
 * later and the handling of the space key.
 */
#include "instrumentpanels/BuiltInPanelPainting.h"

#include "settings/UserSettings.h"
#include "theme/DrawingHelpers.h"
#include "theme/UiFonts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
constexpr float kTabCorner = 6.0f;
constexpr float kTabFontHeight = 11.0f;
constexpr float kActiveTabFillAlpha = 0.18f;
constexpr float kActiveTabOutlineAlpha = 0.85f;
const juce::Colour kInactiveTabFill (0x10FFFFFF);
const juce::Colour kInactiveTabOutline (0x24FFFFFF);

constexpr float kGearCorner = 6.0f;
constexpr float kGearIconInset = 4.5f;
constexpr float kGearIconStroke = 1.8f;
const juce::Colour kGearHoverFill (0x2EFFFFFF);
const juce::Colour kGearRestingFill (0x10FFFFFF);
const juce::Colour kGearOutline (0x24FFFFFF);

constexpr float kSectionCorner = 8.0f;
const juce::Colour kSectionTop (0xFF0D1322);
const juce::Colour kSectionBottom (0xFF0A0E18);
const juce::Colour kSectionOutline (0xFF242F47);
constexpr float kSectionTitleFontHeight = 11.5f;

const juce::Colour kKnobTop (27, 34, 50), kKnobBottom (17, 23, 38);
const juce::Colour kKnobHotTop (35, 44, 62), kKnobHotBottom (20, 27, 42);
const juce::Colour kKnobOutline (0xFF2C3750), kKnobOutlineHot (0xFF46546E);
const juce::Colour kKnobTrack (0xFF10151F);
constexpr float kRestingArcAlpha = 0.85f;

constexpr float kPowerBoxSize = 13.0f;
constexpr float kPowerBoxCorner = 2.5f;
const juce::Colour kPowerOnFill (0xFF22C55E);
const juce::Colour kPowerOffFill (0xFF2D3A4F);
const juce::Colour kPowerOutline (0xFF475569);
constexpr float kTickStroke = 1.5f;

constexpr double kLowestHz = 20.0;
// This is the ratio between the axis's ends, not a number of decades; the two axis functions use
// it as the base of their logarithm and power.
constexpr double kFrequencyDecades = 1000.0; // 20 Hz to 20 kHz
// An exponent of ten: full resonance multiplies the filter's peak factor by 10^1.8, about 63.
constexpr double kResonanceDecades = 1.8;
constexpr double kMinResponseDenominator = 0.0001;
constexpr double kResponseFloorGain = 0.001;
constexpr double kResponseFloorDb = -24.0;
constexpr double kResponseCeilingDb = 18.0;

constexpr double kSustainPlateauSeconds = 0.2;
// Attack and hold times up to 0.1 ms count as absent and get no minimum width.
constexpr double kPresentStageSeconds = 0.0001;
constexpr float kMinStageWidth = 4.0f;

constexpr int kGearTeeth = 8;
constexpr double kGearOuterRadius = 10.0;
constexpr double kGearRootRadius = 7.6;
constexpr double kGearHoleRadius = 3.0;
// Both shares reach to either side of the tooth's centre, so the top is 0.44 of a pitch wide and
// the base 0.68.
constexpr double kGearToothTopShare = 0.22;  // of one tooth pitch, at the outer radius
constexpr double kGearToothBaseShare = 0.34; // at the root radius
} // namespace

const char* const fourWayArrowIconPath =
    "M12 2v20 M2 12h20 M5 9l-3 3 3 3 M9 5l3-3 3 3 M15 19l-3 3-3-3 M19 9l3 3-3 3";

// Takes the UI scale factor out of a font's height: at a factor of 1.5, a height of 16.5 becomes
// 11.
juce::Font builtInPanelFont (juce::Font font)
{
    return font.withHeight (font.getHeight() / currentUiScaleFactor());
}

// The smaller ratio wins, so the whole design fits and the spare room is split evenly. A 1000 x
// 500 component with an 800 x 500 design gets scale 1 and offset (100, 0). The design size must
// not be zero.
DesignCanvas DesignCanvas::fit (int width, int height, float designWidth, float designHeight) noexcept
{
    DesignCanvas c;
    c.scale = juce::jmin ((float) width / designWidth, (float) height / designHeight);
    c.offset = { ((float) width - designWidth * c.scale) * 0.5f, ((float) height - designHeight * c.scale) * 0.5f };
    return c;
}

juce::Point<float> DesignCanvas::toDesign (juce::Point<float> p) const noexcept
{
    // The lower bound keeps the division defined while the component has no size. Above it this is
    // the exact inverse of toComponent.
    const auto s = juce::jmax (scale, minMappingScale);
    return (p - offset) / s;
}

juce::Point<float> DesignCanvas::toComponent (juce::Point<float> p) const noexcept
{
    return p * scale + offset;
}

juce::AffineTransform DesignCanvas::transform() const noexcept
{
    // Scaling comes before the shift, as in toComponent; the other order would scale the offset
    // too.
    return juce::AffineTransform::scale (scale).translated (offset);
}

// Builds the SVG text on the first call and hands out the same string afterwards. Angles run
// clockwise from the top, so the first tooth points straight up. With 8 teeth the pitch is 45
// degrees: each tooth leaves the root circle 15.3 degrees before its centre, is flat from -9.9 to
// 9.9 degrees on the outer circle, and returns at 15.3. The line to the next tooth forms the gap.
const juce::String& gearIconPath()
{
    static const juce::String path = []
    {
        constexpr double twoPi = juce::MathConstants<double>::twoPi;
        const double pitch = twoPi / kGearTeeth;
        juce::String d;
        auto point = [&d] (const char* command, double radius, double angle)
        {
            d << command << juce::String (12.0 + radius * std::sin (angle), 2) << " "
              << juce::String (12.0 - radius * std::cos (angle), 2) << " ";
        };

        for (int i = 0; i < kGearTeeth; ++i)
        {
            const double centre = i * pitch;
            point (i == 0 ? "M" : "L", kGearRootRadius, centre - kGearToothBaseShare * pitch);
            point ("L", kGearOuterRadius, centre - kGearToothTopShare * pitch);
            point ("L", kGearOuterRadius, centre + kGearToothTopShare * pitch);
            point ("L", kGearRootRadius, centre + kGearToothBaseShare * pitch);
        }

        // The hole is two half circles, from x = 15 to 9 and back, because an SVG arc whose ends
        // coincide draws nothing.
        const auto hole = juce::String (kGearHoleRadius, 1);
        d << "Z M" << juce::String (12.0 + kGearHoleRadius, 1) << " 12 A" << hole << " " << hole << " 0 1 0 "
          << juce::String (12.0 - kGearHoleRadius, 1) << " 12 A" << hole << " " << hole << " 0 1 0 "
          << juce::String (12.0 + kGearHoleRadius, 1) << " 12 Z";
        return d;
    }();
    return path;
}

// Runs render only when there is no image yet or when the page's bounds or the pixel density
// changed. Anything else that render reads stays frozen in the image until then.
void PanelBackdrop::draw (juce::Graphics& g, juce::Rectangle<int> pageBounds, const std::function<void (juce::Graphics&)>& render)
{
    const auto density = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (image.isNull() || pageBounds != renderedBounds || density != renderedDensity)
    {
        // At a density of 1.5, an 800 x 600 page gets a 1200 x 900 image. An empty page still gets
        // one pixel, so that the image is valid.
        renderedBounds = pageBounds;
        renderedDensity = density;
        // The layer covers the whole page, so it needs no alpha and copies without blending.
        image = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt ((float) pageBounds.getWidth() * density)),
                             juce::jmax (1, juce::roundToInt ((float) pageBounds.getHeight() * density)), true);
        juce::Graphics layer (image);
        // Lets render draw in the page's own units; the inverse scale below then puts image pixels
        // one to one on physical pixels.
        layer.addTransform (juce::AffineTransform::scale (density));
        render (layer);
    }
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / density));
}

void fillBuiltInPanelBackground (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setGradientFill (juce::ColourGradient (BuiltInPanelColours::backgroundTop, 0.0f, bounds.getY(),
                                             BuiltInPanelColours::backgroundBottom, 0.0f, bounds.getBottom(), false));
    g.fillRect (bounds);
}

void drawInstrumentTabs (juce::Graphics& g, juce::Rectangle<float> synthTab, juce::Rectangle<float> samplerTab,
                         bool synthActive)
{
    g.setFont (builtInPanelFont (makeDisplayFontSemiBold (kTabFontHeight)));

    auto drawTab = [&g] (juce::Rectangle<float> r, bool roundedLeft, bool active, const juce::String& text)
    {
        juce::Path pill;
        // Only the outer corners are rounded, left on the first tab and right on the second, so
        // that the pair reads as one pill.
        pill.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), kTabCorner, kTabCorner,
                                  roundedLeft, ! roundedLeft, roundedLeft, ! roundedLeft);
        const auto green = BuiltInPanelColours::tabGreen;
        g.setColour (active ? green.withAlpha (kActiveTabFillAlpha) : kInactiveTabFill);
        g.fillPath (pill);
        g.setColour (active ? green.withAlpha (kActiveTabOutlineAlpha) : kInactiveTabOutline);
        g.strokePath (pill, juce::PathStrokeType (1.0f));
        g.setColour (active ? juce::Colours::white : BuiltInPanelColours::glyphResting);
        g.drawText (text, r, juce::Justification::centred, false);
    };

    drawTab (synthTab, true, synthActive, "SYNTH");
    drawTab (samplerTab, false, ! synthActive, "SAMPLER");
}

void drawGearButton (juce::Graphics& g, juce::Rectangle<float> bounds, bool hovered)
{
    g.setColour (hovered ? kGearHoverFill : kGearRestingFill);
    g.fillRoundedRectangle (bounds, kGearCorner);
    g.setColour (kGearOutline);
    // The half-pixel inset keeps the whole 1-pixel line inside the bounds.
    g.drawRoundedRectangle (bounds.reduced (0.5f), kGearCorner, 1.0f);
    drawSvgPathIcon (g, gearIconPath(), bounds.reduced (kGearIconInset),
                     hovered ? juce::Colours::white : BuiltInPanelColours::glyphResting, kGearIconStroke);
}

void drawBuiltInSectionFrame (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, const juce::String& title)
{
    g.setGradientFill (juce::ColourGradient (kSectionTop, 0.0f, r.getY(), kSectionBottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, kSectionCorner);
    g.setColour (kSectionOutline);
    // A stroke is centred on its edge, hence the half-pixel inset; the bounds at 0 keep a frame
    // narrower than a pixel from getting a negative size.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                            juce::jmax (r.getHeight() - 1.0f, 0.0f), kSectionCorner, 1.0f);
    g.setColour (accent);
    g.fillRoundedRectangle (r.getX() + 12.0f, r.getY() + 7.0f, 3.0f, 10.0f, 1.5f);
    g.setColour (BuiltInPanelColours::sectionTitle);
    g.setFont (builtInPanelFont (makeDisplayFontSemiBold (kSectionTitleFontHeight)));
    // The title starts 22 units in, past the accent bar that ends at 15, and stops 8 units before
    // the right edge.
    g.drawText (title, (int) (r.getX() + 22.0f), (int) (r.getY() + 2.0f), (int) (r.getWidth() - 30.0f), 20,
                juce::Justification::centredLeft, false);
}

// Draws the body, the track and the value arc, and returns the angle for drawPanelKnobPointer,
// which must come afterwards so that the pointer lies on top. A position runs from 0 to 1; larger
// values are held at 1.
float drawPanelKnobFace (juce::Graphics& g, juce::Point<float> centre, const PanelKnobGeometry& k, float position,
                         juce::Colour accent, bool hot)
{
    g.setGradientFill (juce::ColourGradient (hot ? kKnobHotTop : kKnobTop, centre.x, centre.y - k.gradientHalfHeight,
                                             hot ? kKnobHotBottom : kKnobBottom, centre.x, centre.y + k.gradientHalfHeight, false));
    const auto body = juce::Rectangle<float> (2.0f * k.bodyRadius, 2.0f * k.bodyRadius).withCentre (centre);
    g.fillEllipse (body);
    g.setColour (hot ? kKnobOutlineHot : kKnobOutline);
    g.drawEllipse (body, 1.0f);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, k.trackRadius, k.trackRadius, 0.0f, knobArcStart, knobArcEnd, true);
    g.setColour (kKnobTrack);
    g.strokePath (track, juce::PathStrokeType (k.trackWidth));

    // A negative position means that there is no value to show: the track stays bare and the
    // pointer rests at the start.
    if (position < 0.0f)
        return knobArcStart;

    const auto angle = knobArcStart + juce::jmin (position, 1.0f) * (knobArcEnd - knobArcStart);
    // At position 0 the arc would have no length, so none is stroked.
    if (angle > knobArcStart + 0.001f)
    {
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, k.trackRadius, k.trackRadius, 0.0f, knobArcStart, angle, true);
        g.setColour (accent.withAlpha (hot ? 1.0f : kRestingArcAlpha));
        g.strokePath (value, juce::PathStrokeType (k.trackWidth));
    }
    return angle;
}

void drawPanelKnobPointer (juce::Graphics& g, juce::Point<float> centre, const PanelKnobGeometry& k, float angle, bool hot)
{
    // Angle 0 points up and grows clockwise, as addCentredArc counts it, so the pointer meets the
    // end of the value arc.
    auto along = [centre, angle] (float r) { return juce::Point<float> (centre.x + std::sin (angle) * r, centre.y - std::cos (angle) * r); };
    g.setColour (hot ? juce::Colours::white : BuiltInPanelColours::pointerResting);
    g.drawLine ({ along (k.pointerInner), along (k.pointerOuter) }, k.pointerWidth);
}

void drawFilterPowerBox (juce::Graphics& g, juce::Point<float> topLeft, bool enabled)
{
    const juce::Rectangle<float> box (topLeft.x, topLeft.y, kPowerBoxSize, kPowerBoxSize);
    g.setColour (enabled ? kPowerOnFill : kPowerOffFill);
    g.fillRoundedRectangle (box, kPowerBoxCorner);
    g.setColour (kPowerOutline);
    g.drawRoundedRectangle (box, kPowerBoxCorner, 1.0f);

    if (! enabled)
        return;

    // These points are laid out for the 13-unit box and do not follow kPowerBoxSize; a new size
    // needs new points.
    juce::Path tick;
    tick.startNewSubPath (topLeft.x + 2.5f, topLeft.y + 6.5f);
    tick.lineTo (topLeft.x + 5.2f, topLeft.y + 10.0f);
    tick.lineTo (topLeft.x + 10.5f, topLeft.y + 2.5f);
    g.setColour (juce::Colours::white);
    g.strokePath (tick, juce::PathStrokeType (kTickStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Gives the level in decibels of a second-order filter at r, the frequency divided by the cutoff.
// At r = 1, e is 0 and d is 1 / k, so the 12 dB low-pass yields k itself: 0.5 or about -6 dB
// without resonance, about 31.5 or 30 dB at full resonance, which the ceiling cuts to 18.
double filterResponseDb (int type, double r, double resonance, double mix) noexcept
{
    const auto k = std::pow (10.0, juce::jlimit (0.0, 1.0, resonance) * kResonanceDecades) * 0.5;
    const auto e = 1.0 - r * r;
    const auto d = juce::jmax (std::sqrt (r * r / (k * k) + e * e), kMinResponseDenominator);
    double magnitude = 0.0;

    switch (type)
    {
        case filterLowPass12:  magnitude = 1.0 / d; break;
        // Squaring d stands for two equal 12 dB stages in a row and doubles the decibels: about
        // -12 at r = 1 without resonance.
        case filterLowPass24:  magnitude = 1.0 / (d * d); break;
        case filterHighPass12: magnitude = r * r / d; break;
        // Dividing by k cancels the peak, so the level at r = 1 is 0 dB at any resonance.
        case filterBandPass12: magnitude = (r / k) / d; break;
        case filterNotch:      magnitude = std::abs (e) / d; break;
        // An unknown type keeps a magnitude of 0, so only the dry share is left.
        default:               break;
    }

    // Blends magnitudes and ignores phase. With a mix of 0.5, a notch's centre has a gain of 0.5,
    // about -6 dB, rather than the floor.
    const auto wet = juce::jlimit (0.0, 1.0, mix);
    const auto gain = wet * magnitude + (1.0 - wet);
    // The smallest gain keeps the logarithm away from zero: 0.001 gives -60 dB, which the limits
    // then raise to -24.
    return juce::jlimit (kResponseFloorDb, kResponseCeilingDb, 20.0 * std::log10 (juce::jmax (gain, kResponseFloorGain)));
}

// Maps 20 Hz to 0, 200 Hz to a third and 20 kHz to 1. The frequency must be above zero; values
// outside the range are not clamped and give positions below 0 or above 1.
double frequencyAxisPosition (double hz) noexcept
{
    return std::log (hz / kLowestHz) / std::log (kFrequencyDecades);
}

// The inverse of frequencyAxisPosition: the middle, 0.5, is about 632 Hz, not 10 kHz.
double frequencyAtAxisPosition (double position) noexcept
{
    return kLowestHz * std::pow (kFrequencyDecades, position);
}

// Returns the widths in the order attack, hold, decay, sustain, release. Sustain has no time of
// its own and counts as 0.2 s. With 0.1, 0, 0.3 and 0.4 s over a width of 200, the total is 1 s
// and the widths are 20, 0, 60, 40 and 80.
std::array<float, 5> envelopeSegmentWidths (double attack, double hold, double decay, double release, float width) noexcept
{
    attack = juce::jmax (0.0, attack);
    hold = juce::jmax (0.0, hold);
    decay = juce::jmax (0.0, decay);
    release = juce::jmax (0.0, release);

    auto total = attack + hold + decay + release + kSustainPlateauSeconds;
    if (total < 0.001)
        total = 1.0;

    auto share = [total, width] (double seconds) { return (float) (seconds / total * width); };
    // Attack may vanish entirely, while decay, sustain and release are at least 4 wide. The sum is
    // therefore at least 12 and can be divided by below.
    std::array<float, 5> w { attack <= kPresentStageSeconds ? 0.0f : juce::jmax (share (attack), kMinStageWidth),
                             hold > kPresentStageSeconds ? juce::jmax (share (hold), kMinStageWidth) : share (hold),
                             juce::jmax (share (decay), kMinStageWidth),
                             juce::jmax (share (kSustainPlateauSeconds), kMinStageWidth),
                             juce::jmax (share (release), kMinStageWidth) };

    float sum = 0.0f;
    for (auto v : w)
        sum += v;
    // The minimum widths can push the sum past the width. With all times at 0 and a width of 200
    // the sum is 208, and scaling back turns each 4 into about 3.8.
    for (auto& v : w)
        v *= width / sum;
    return w;
}

void showPanelMenu (juce::Component& owner, juce::PopupMenu menu, juce::Rectangle<int> screenTarget,
                    std::function<void (int result)> handler)
{
    // Without a target the menu opens at the mouse, on an area of one pixel.
    if (screenTarget.isEmpty())
        screenTarget = juce::Rectangle<int> (1, 1).withPosition (juce::Desktop::getMousePosition());

    // The menu returns at once and answers later, when the owner may be gone. The handler then
    // does not run, so it may use the owner freely; it does not run either for result 0, a menu
    // closed without a choice.
    juce::Component::SafePointer<juce::Component> safe (&owner);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (screenTarget),
                        [safe, handler = std::move (handler)] (int result)
                        {
                            if (result != 0 && safe != nullptr && handler)
                                handler (result);
                        });
}

// Returns true when the key is used up, as JUCE's keyPressed does. Keys other than space are left
// for others to handle.
bool handleBuiltInPanelKey (juce::Component& page, const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;

    // With the setting off, space is swallowed: it does nothing on the page and travels no further
    // up.
    if (! UserSettings::instance().getSynthSpaceLock())
        return true;

    // With the setting on, the enclosing plug-in editor decides, and its answer is passed on. A
    // page outside an editor leaves the key unused.
    if (auto* editor = page.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor->keyPressed (key);
    return false;
}
