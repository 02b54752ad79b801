// The synthesizer page's MODULATION section: the macro knobs with their routing grips, the four
// expression cards (pressure, slide, pan, velocity) that draw and bend how each input acts, with a
// dot per sounding voice, and the glide knob.
#include "instrumentpanels/BuiltInSynthPanel.h"

#include "instrumentpanels/BuiltInPanelPainting.h"
#include "instruments/BuiltInSynth.h"
#include "instruments/SynthModRoute.h"
#include "theme/DrawingHelpers.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
namespace Colours = BuiltInPanelColours;

// Design units. The page lays its cards out 116 apart, which leaves a 16 unit gap between
// neighbours.
constexpr float kCardWidth = 100.0f, kCardHeight = 96.0f;
// Margin between the card edge and the plot on all four sides, leaving 88 x 84 for the curve.
// cardPoint and applyCurveDrag both use it, so a dragged handle stays under the pointer.
constexpr float kCardInset = 6.0f;
// This table and the three after it are indexed by Card, so a change to the order of that enum has
// to be made in all four.
constexpr float kCardXs[BuiltInSynthPanel::numCards] = { 304.0f, 420.0f, 536.0f, 652.0f };
const char* const kCardNames[BuiltInSynthPanel::numCards] = { "PRESSURE", "SLIDE", "PAN", "VELOCITY" };
const juce::Colour kCardColours[BuiltInSynthPanel::numCards] = { juce::Colour (0xFFF97316), juce::Colour (0xFF8B5CF6),
                                                                  juce::Colour (0xFF22D3EE), juce::Colour (0xFFEAB308) };
// The pan entry is -1 because that card has no routing source: it gets no grip, and this value
// must not reach getModSourceValues.
constexpr int kCardSources[BuiltInSynthPanel::numCards] = { modSourcePressure, modSourceSlide, -1, modSourceVelocity };
const juce::Colour kCardCrossLines (0x0DFFFFFF);
const juce::Colour kCardTargetText (0xFF546078);

const juce::Colour kMacroColour (0xFFEC4899);
const juce::Colour kGlideAccent (0xFF8496AD);
const juce::Colour kGripResting (0x12FFFFFF);
const juce::Colour kCardGripHot (0x30FFFFFF);
const juce::Colour kDivider (0x14FFFFFF);
constexpr float kGripSize = 12.0f;

// At or below this depth the curve is almost a flat line, so a height on it says nothing useful
// about its bend; applyCurveDrag then leaves the curve alone.
constexpr double kFlatAmount = 0.02;
constexpr double kMinCurve = 0.3, kMaxCurve = 3.5;
// Input position at which the bend handle is drawn. The drag does not depend on it, since the
// curve is solved from the pointer's own x.
constexpr float kBendHandleT = 0.55f;

// Negative inputs become 0, because a negative base with a fractional exponent would give NaN.
float power (double t, double curve) { return (float) std::pow (juce::jmax (0.0, t), curve); }

double solvedCurve (double level, double nx)
{
    return juce::jlimit (kMinCurve, kMaxCurve, std::log (level) / std::log (juce::jlimit (0.02, 0.98, nx)));
}
} // namespace

// The rectangles are those stored by the last drawModulationSection and are empty before the first
// one. Any value other than the first three cards yields the velocity card.
juce::Rectangle<float> BuiltInSynthPanel::cardRect (int card) const noexcept
{
    switch (card)
    {
        case pressureCard: return pressureCardRect;
        case slideCard:    return slideCardRect;
        case panCard:      return panCardRect;
        default:           return velocityCardRect;
    }
}

// Maps input t and output v, both 0 to 1, into the card's plot, with v = 1 at the top. On the
// pressure card, whose left edge is 304, t = 1 lands at x = 304 + 6 + 88 = 398. applyCurveDrag
// holds the inverse, so the two must change together.
juce::Point<float> BuiltInSynthPanel::cardPoint (int card, float t, float v) const noexcept
{
    const auto r = cardRect (card);
    return { r.getX() + kCardInset + (r.getWidth() - 2.0f * kCardInset) * t,
             r.getY() + kCardInset + (1.0f - v) * (r.getHeight() - 2.0f * kCardInset) };
}

// The output height, 0 to 1, that a card shows for input t. The line, the handles and the live
// dots all go through it, which keeps them on the same curve. It needs an engine.
float BuiltInSynthPanel::cardCurve (int card, float t) const
{
    switch (card)
    {
        case pressureCard: return (float) synth->getPressureToCutoff() * power (t, synth->getPressureCurve());
        case slideCard:    return (float) synth->getSlideToCutoff() * power (t, synth->getSlideCurve());
        // The input is spread to -1..1, shifted by the pan setting, limited and folded back to
        // 0..1. With pan 0.5 the centre input gives 0.75, and inputs from 0.75 upwards stay flat
        // at 1.
        case panCard:      return (juce::jlimit (-1.0f, 1.0f, (t - 0.5f) * 2.0f + (float) synth->getPan()) + 1.0f) * 0.5f;
        // The amount sets how far soft notes drop below full level. Amount 0 is a flat line at 1;
        // amount 0.5 with curve 1 runs from 0.5 at t = 0 to 1 at t = 1.
        default:           return 1.0f - (1.0f - power (t, synth->getVelocityCurve())) * (float) synth->getVelocityAmount();
    }
}

//==================================================================================================
void BuiltInSynthPanel::drawModulationSection (juce::Graphics& g, float, float top, float)
{
    const auto headingFont = builtInPanelFont (makeDisplayFontSemiBold (8.0f));
    g.setFont (headingFont);
    g.setColour (Colours::subHeading);
    g.drawText ("MACROS", juce::Rectangle<float> (26.0f, top + 2.0f, 160.0f, 10.0f), juce::Justification::centredLeft, false);

    // drawTableKnob takes no colour, so the accent is put in this member before each group of
    // knobs.
    accentColour = kMacroColour;
    for (int k = 0; k < BuiltInSynth::numMacros; ++k)
    {
        const float x = 52.0f + 62.0f * (float) k;
        // Relies on the four macro knob ids being consecutive.
        drawTableKnob (g, knobMacro1 + k, x, top + 34.0f);
        auto& grip = macroGripRects[(size_t) k];
        // Stored for the press, menu and cable code, which find the grip by this rectangle. The
        // index k also serves as the macro's source id.
        grip = { x + 26.0f, top + 86.0f, kGripSize, kGripSize };
        // The grip stays lit while its cable is being dragged, even though the pointer has left
        // it.
        drawGrip (g, grip, grip.expanded (3.0f).contains (mousePos) || cableSource == k, kMacroColour.withAlpha ((juce::uint8) 89));
    }

    g.setColour (kDivider);
    g.fillRect (273.0f, top + 4.0f, 1.0f, 106.0f);

    // The rectangles have to be set before the loop, because everything drawn for a card looks its
    // position up through cardRect.
    pressureCardRect = { kCardXs[pressureCard], top + 16.0f, kCardWidth, kCardHeight };
    slideCardRect = { kCardXs[slideCard], top + 16.0f, kCardWidth, kCardHeight };
    panCardRect = { kCardXs[panCard], top + 16.0f, kCardWidth, kCardHeight };
    velocityCardRect = { kCardXs[velocityCard], top + 16.0f, kCardWidth, kCardHeight };
    for (int card = 0; card < numCards; ++card)
    {
        drawCurveCard (g, card);
        // Drawn after the card so that the dots lie on top of the curve and its handles.
        drawLiveDots (g, card);
        drawCardCaption (g, card);
    }

    g.setColour (kDivider);
    g.fillRect (764.0f, top + 4.0f, 1.0f, 106.0f);

    g.setFont (headingFont);
    g.setColour (Colours::subHeading);
    g.drawText ("PORTA", juce::Rectangle<float> (830.0f, top + 2.0f, 160.0f, 10.0f), juce::Justification::centredLeft, false);
    accentColour = kGlideAccent;
    drawTableKnob (g, knobGlide, 856.0f, top + 34.0f);
}

void BuiltInSynthPanel::drawGrip (juce::Graphics& g, juce::Rectangle<float> grip, bool hot, juce::Colour hotFill)
{
    g.setColour (hot ? hotFill : kGripResting);
    g.fillRoundedRectangle (grip, 3.5f);
    drawSvgPathIcon (g, fourWayArrowIconPath, grip.reduced (2.0f), hot ? juce::Colours::white : Colours::knobLabel, 2.4f);
}

// Paints from back to front: fill, cross lines, outline, curve, then the handles. The small handle
// bends the curve and the large one sets its depth, or the offset on the pan card. pressCard
// decides by the pointer's x which of them is grabbed, so moving a handle to the other side means
// changing that test too.
void BuiltInSynthPanel::drawCurveCard (juce::Graphics& g, int card)
{
    const auto r = cardRect (card);
    const auto colour = kCardColours[card];
    g.setColour (Colours::displayFill);
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (kCardCrossLines);
    // The casts drop the fraction, so the one unit line starts on a whole design unit.
    g.fillRect (r.getX() + 3.0f, (float) (int) r.getCentreY(), r.getWidth() - 6.0f, 1.0f);
    g.fillRect ((float) (int) r.getCentreX(), r.getY() + 3.0f, 1.0f, r.getHeight() - 6.0f);
    g.setColour (Colours::displayOutline);
    g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 1.0f);

    drawCardCurve (g, card);

    constexpr float kBendRadius = 4.0f, kDepthRadius = 5.5f;
    switch (card)
    {
        case pressureCard:
        case slideCard:
        {
            const auto amount = (float) (card == pressureCard ? synth->getPressureToCutoff() : synth->getSlideToCutoff());
            drawCurveHandle (g, colour, cardPoint (card, kBendHandleT, cardCurve (card, kBendHandleT)), kBendRadius);
            // At t = 1 the power term is 1 whatever the curve, so the height there is the amount
            // itself.
            drawCurveHandle (g, colour, cardPoint (card, 1.0f, amount), kDepthRadius);
            break;
        }
        case panCard:
        {
            // The same value as cardCurve at t = 0.5, where the input adds nothing: pan 0 sits in
            // the middle, pan 1 at the top.
            const auto middle = (juce::jlimit (-1.0f, 1.0f, (float) synth->getPan()) + 1.0f) * 0.5f;
            drawCurveHandle (g, colour, cardPoint (card, 0.5f, middle), kDepthRadius);
            break;
        }
        default:
            drawCurveHandle (g, colour, cardPoint (card, kBendHandleT, cardCurve (card, kBendHandleT)), kBendRadius);
            // At t = 0 the power term is 0, which leaves 1 - amount: full amount puts the handle
            // at the bottom, amount 0 at the top.
            drawCurveHandle (g, colour, cardPoint (card, 0.0f, 1.0f - (float) synth->getVelocityAmount()), kDepthRadius);
            break;
    }
}

void BuiltInSynthPanel::drawCardCurve (juce::Graphics& g, int card)
{
    constexpr int kCurvePoints = 25;
    juce::Path curve;
    for (int i = 0; i < kCurvePoints; ++i)
    {
        // Dividing by 24 makes the last of the 25 points fall exactly on t = 1, so the line ends
        // at the depth handle.
        const float t = (float) i / (float) (kCurvePoints - 1);
        const auto point = cardPoint (card, t, cardCurve (card, t));
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    g.setColour (kCardColours[card].withAlpha ((juce::uint8) 235));
    g.strokePath (curve, juce::PathStrokeType (2.2f));
}

void BuiltInSynthPanel::drawCurveHandle (juce::Graphics& g, juce::Colour colour, juce::Point<float> centre, float radius)
{
    g.setColour (Colours::handleFill);
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
    g.setColour (colour);
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre), 1.6f);
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (centre));
}

void BuiltInSynthPanel::drawLiveDots (juce::Graphics& g, int card)
{
    // The engine calls below receive a bare pointer and no size, so the engine must not report
    // more than maxLiveVoices voices.
    std::array<double, maxLiveVoices> inputs {};
    int count = 0;
    // Pressure and slide are read as modulation sources. Pan has no source id, so it comes from
    // the voice display state, as velocity does.
    if (card == pressureCard || card == slideCard)
    {
        count = synth->getModSourceValues (kCardSources[card], inputs.data());
    }
    else
    {
        std::array<BuiltInSynth::VoiceDisplayState, maxLiveVoices> voices;
        count = synth->getDisplayVoices (voices.data());
        for (int i = 0; i < count; ++i)
            inputs[(size_t) i] = card == panCard ? voices[(size_t) i].panInput : voices[(size_t) i].velocity;
    }

    for (int i = 0; i < count; ++i)
    {
        // Limited so that a dot cannot leave the plot.
        const auto t = (float) juce::jlimit (0.0, 1.0, inputs[(size_t) i]);
        const auto point = cardPoint (card, t, cardCurve (card, t));
        g.setColour (juce::Colours::white);
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (point));
        g.setColour (kCardColours[card]);
        g.drawEllipse (juce::Rectangle<float> (5.2f, 5.2f).withCentre (point), 1.0f);
    }
}

void BuiltInSynthPanel::drawCardCaption (juce::Graphics& g, int card)
{
    const auto r = cardRect (card);
    const float top = r.getY() - 16.0f;
    const auto font = builtInPanelFont (makeDisplayFontSemiBold (9.0f));
    const auto textWidth = font.getStringWidthFloat (kCardNames[card]);
    g.setFont (font);
    g.setColour (kCardColours[card].withAlpha ((juce::uint8) 230));
    g.drawText (kCardNames[card], juce::Rectangle<float> (r.getX(), top + 2.0f, textWidth + 2.0f, 12.0f), juce::Justification::centredLeft,
                false);

    if (kCardSources[card] >= 0)
    {
        // The grip follows the measured name, so its place depends on the font. It is stored for
        // pressSourceGrip, openSourceMenuAt and gripCentre.
        const juce::Rectangle<float> grip (r.getX() + textWidth + 7.0f, top + 1.0f, kGripSize, kGripSize);
        (card == pressureCard ? pressureGripRect : card == slideCard ? slideGripRect : velocityGripRect) = grip;
        drawGrip (g, grip, grip.expanded (3.0f).contains (mousePos), kCardGripHot);
    }

    const auto line = card == velocityCard ? velocityTargetLine() : juce::String (card == panCard ? "-> VOICE PAN" : "-> CUTOFF");
    g.setColour (kCardTargetText);
    g.setFont (builtInPanelFont (makeDisplayFontSemiBold (7.5f)));
    g.drawText (line, r.reduced (6.0f, 4.0f), juce::Justification::bottomRight, false);
}

// Counts the enabled velocity routes plus the engine's separate velocity to cutoff amount. A
// single route to Drive reads "-> DRIVE"; with a cutoff amount of 0.3 as well it reads "-> 2
// TARGETS". The target's name is shown only when the count is one.
juce::String BuiltInSynthPanel::velocityTargetLine() const
{
    int count = 0;
    int lastTarget = modTargetCutoff;
    for (const auto& route : synth->getModRoutes())
    {
        if (route.source == modSourceVelocity && route.enabled)
        {
            ++count;
            lastTarget = route.target;
        }
    }

    // The small threshold makes a rounding remainder count as zero.
    if (synth->getVelocityToCutoff() > 0.000001)
    {
        if (count == 0)
            lastTarget = modTargetCutoff;
        ++count;
    }

    if (count == 0)
        return "NOT MAPPED";
    if (count == 1)
        return "-> " + modTargetName (lastTarget).toUpperCase();
    return "-> " + juce::String (count) + " TARGETS";
}

//==================================================================================================
bool BuiltInSynthPanel::pressCard (juce::Point<float> p)
{
    for (int card = 0; card < numCards; ++card)
    {
        const auto r = cardRect (card);
        // Cards that have not been painted yet have empty rectangles and cannot be pressed.
        if (r.isEmpty() || ! designContains (r, p))
            continue;

        curveDrag = card;
        const auto u = (p.x - r.getX()) / juce::jmax (r.getWidth(), 1.0f);
        // The depth handle sits at the left end on the velocity card and at the right end on
        // pressure and slide. On the pressure card a press at x = 380 gives u = 0.76 and takes the
        // depth. The choice holds for the whole drag; the pan card ignores it.
        curveDragEndHandle = (card == velocityCard ? u < 0.3f : u > 0.7f) ? 1 : 0;
        hoverControl = -1;
        // Applied on the press already, so a click without movement sets the value under the
        // pointer.
        applyCurveDrag (p);
        repaint();
        return true;
    }
    return false;
}

// Turns the pointer back into plot coordinates and writes the matching parameter. It must run only
// while curveDrag names a card, since -1 would end up in the velocity branch.
void BuiltInSynthPanel::applyCurveDrag (juce::Point<float> p)
{
    const auto r = cardRect (curveDrag);
    const double nx = (p.x - r.getX() - kCardInset) / (r.getWidth() - 2.0f * kCardInset);
    // Only ny is limited here; solvedCurve limits nx itself.
    const double ny = juce::jlimit (0.0, 1.0, 1.0 - (p.y - r.getY() - kCardInset) / (r.getHeight() - 2.0f * kCardInset));
    auto& s = *synth;

    switch (curveDrag)
    {
        case pressureCard:
        case slideCard:
        {
            const bool pressure = curveDrag == pressureCard;
            if (curveDragEndHandle == 1)
            {
                pressure ? s.setPressureToCutoff (ny) : s.setSlideToCutoff (ny);
                break;
            }
            const auto amount = pressure ? s.getPressureToCutoff() : s.getSlideToCutoff();
            if (amount <= kFlatAmount)
                break;
            // Dividing by the amount removes the depth and leaves the pure power term. With amount
            // 0.8, a pointer at ny 0.2 and nx 0.5 gives 0.25 and so curve 2. The limits keep the
            // logarithm finite and below zero.
            const auto curve = solvedCurve (juce::jlimit (0.01, 0.999, ny / juce::jmax (amount, kFlatAmount)), nx);
            pressure ? s.setPressureCurve (curve) : s.setSlideCurve (curve);
            break;
        }
        case panCard:
            // Height 0.75 becomes pan 0.5.
            s.setPan (ny * 2.0 - 1.0);
            break;
        default:
        {
            if (curveDragEndHandle == 1)
            {
                s.setVelocityAmount (1.0 - ny);
                break;
            }
            const auto amount = s.getVelocityAmount();
            if (amount <= kFlatAmount)
                break;
            // Inverts the velocity formula of cardCurve. With amount 0.5 and ny 0.75, e is 1 -
            // 0.25 / 0.5 = 0.5, which at nx 0.5 gives curve 1.
            const auto e = 1.0 - (1.0 - ny) / amount;
            // The curve never falls below 1 - amount, so lower pointer heights have no solution;
            // the last curve is then kept.
            if (e > 0.001 && e < 0.999)
                s.setVelocityCurve (solvedCurve (e, nx));
            break;
        }
    }
}

// Puts the card under p back to its defaults: full depth with a straight line, or centred pan.
// Returns false when p is on no card, and does not repaint by itself.
bool BuiltInSynthPanel::resetCardAt (juce::Point<float> p)
{
    for (int card = 0; card < numCards; ++card)
    {
        const auto r = cardRect (card);
        if (r.isEmpty() || ! designContains (r, p))
            continue;

        auto& s = *synth;
        switch (card)
        {
            case pressureCard: s.setPressureToCutoff (1.0); s.setPressureCurve (1.0); break;
            case slideCard:    s.setSlideToCutoff (1.0); s.setSlideCurve (1.0); break;
            case panCard:      s.setPan (0.0); break;
            default:           s.setVelocityAmount (1.0); s.setVelocityCurve (1.0); break;
        }
        return true;
    }
    return false;
}
