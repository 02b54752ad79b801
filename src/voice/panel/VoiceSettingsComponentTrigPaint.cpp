// Voice settings panel: the TRIG page's own drawing. The off notice, or the teaching banner / the
// engine's last decision, the pad cells with their sample envelopes, hit flash and take bars, the
// add cells, the backdrops and the pulsing invitations, and the take strip whose slots show how
// consistent each take is and whether another pad could be mistaken for it. Painting also stores
// the take slots' rectangles, which presses on the strip are tested against.
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/panel/VoiceTriggerFeedback.h"

#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/PitchText.h"

#include <algorithm>
#include <cmath>

namespace
{
// The first byte of each value is the alpha. kBackdrop is white at 16/255, a faint tint over the
// panel, and kFlaggedSlot is kRejectRed at 242/255.
const juce::Colour kRejectRed (0xffef4444), kTeachGreen (0xff22c55e), kAmberTake (0xffd7a44a);
const juce::Colour kOffTitle (0xffcbd5e1), kSlate (0xff64748b), kBannerDetail (0xff9aa7b8);
const juce::Colour kStatusLine (0xff94a3b8), kStatusDetail (0xff8b97a8);
const juce::Colour kAddFill (0xff10141b), kAddOutline (0xff2a3240), kRejectAddFill (0xff1a0e10);
const juce::Colour kBackdrop (0x10ffffff), kEmptySlot (0xff141922), kFlaggedSlot (0xf2ef4444);
constexpr float kCorner = 5.0f;
constexpr int kSlotHeight = 8;   // fixed pixels: the slots stay thin at every scale
// Similarity thresholds for measureTakeStrip. Takes whose best matches differ by no more than
// kEvenRange all count as fully consistent. A take is flagged once its likeness to another pad
// reaches its own best match plus kConfusionMargin, and at least kConfusionFloor.
constexpr float kEvenRange = 0.02f, kConfusionMargin = 0.05f, kConfusionFloor = 0.65f;

bool isRejectPad (const TriggerPad& pad)
{
    return pad.type == (int) TriggerPadType::reject;
}

// The inset of 0.75 keeps the 1 px stroke, which reaches 0.5 px to each side of the path, inside
// the cell. createDashedStroke returns the dashes as closed shapes, 4 px drawn and 3 px skipped,
// so the result is filled rather than stroked.
void drawDashedOutline (juce::Graphics& g, juce::Rectangle<float> cell, juce::Colour colour)
{
    juce::Path outline, dashed;
    outline.addRoundedRectangle (cell.reduced (0.75f), kCorner);
    const float dashes[] = { 4.0f, 3.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (colour);
    g.fillPath (dashed);
}

// A note outside 0 to 127 gives an empty string, which leaves the detail line of the pad's cell
// blank.
juce::String padNoteName (int note)
{
    return note >= 0 && note <= 127 ? noteNameForPitch (note) : juce::String();
}
} // namespace

// Names the take about to be recorded, one past those the pad holds. A full pad stays at the last
// number instead of counting past kMaxTakes.
juce::String teachingBannerTitle (const TriggerPad& pad)
{
    const int take = std::min (pad.takeCount + 1, TriggerPad::kMaxTakes);
    return "TEACHING " + pad.name + "  -  take " + juce::String (take) + "/" + juce::String (TriggerPad::kMaxTakes);
}

// Rates each take of the selected pad twice: against the pad's other takes for consistency, and
// against the takes of every other pad for confusion. An index outside the list, such as the -1
// passed when no pad is selected, returns the default result. The cost grows with this pad's takes
// times the takes of all pads, and it is paid on every paint of the strip.
TakeStripQuality measureTakeStrip (const std::vector<TriggerPad>& pads, int selected)
{
    TakeStripQuality quality;
    if (! juce::isPositiveAndBelow (selected, (int) pads.size()))
        return quality;
    const auto& pad = pads[(size_t) selected];
    // The stored count is clamped before it bounds any loop, because it indexes the pad's bank and
    // the fixed-size arrays here.
    const int n = juce::jlimit (0, TriggerPad::kMaxTakes, pad.takeCount);
    quality.takes = n;

    // With a single take there is nothing to compare, so cons stays at 0. That take is then
    // flagged on the floor alone, because 0 + 0.05 is below 0.65.
    std::array<double, TriggerPad::kMaxTakes> cons {}, conf {};
    double lo = 1.0, hi = -1.0;
    if (n >= 2)
    {
        // Each take keeps its best match among the others, not the average, so a take that
        // resembles just one other still scores well. Skipping j == i matters: a take compared
        // with itself would hide every difference.
        for (int i = 0; i < n; ++i)
        {
            cons[(size_t) i] = -1.0;
            for (int j = 0; j < n; ++j)
                if (j != i)
                    cons[(size_t) i] = std::max (cons[(size_t) i], featureSimilarity (pad.bank[(size_t) i].data(), pad.bank[(size_t) j].data()));
            lo = std::min (lo, cons[(size_t) i]);
            hi = std::max (hi, cons[(size_t) i]);
        }
    }
    const double range = hi - lo;

    for (int i = 0; i < n; ++i)
    {
        // Starting at -1 means a take is never flagged while no other pad has takes, since the
        // threshold is at least 0.65.
        conf[(size_t) i] = -1.0;
        for (size_t other = 0; other < pads.size(); ++other)
        {
            if ((int) other == selected)
                continue;
            const int takes = juce::jlimit (0, TriggerPad::kMaxTakes, pads[other].takeCount);
            for (int t = 0; t < takes; ++t)
                conf[(size_t) i] = std::max (conf[(size_t) i], featureSimilarity (pad.bank[(size_t) i].data(), pads[other].bank[(size_t) t].data()));
        }
        // Consistency is relative to this pad: its weakest take maps to 0 and its strongest to 1.
        // Best matches of 0.90, 0.90 and 0.80 give a range of 0.10 and scores of 1, 1 and 0.
        // Without the kEvenRange case a nearly even set would be stretched over the full scale,
        // and identical scores would divide by zero.
        quality.consistency[(size_t) i] = n < 2 || range <= kEvenRange
                                              ? 1.0f
                                              : (float) juce::jlimit (0.0, 1.0, (cons[(size_t) i] - lo) / range);
        // A take whose best match in its own pad is 0.90 is flagged from 0.95 likeness to another
        // pad. One with an own match of 0.50 is flagged from 0.65, where the floor takes over from
        // 0.55.
        quality.confusable[(size_t) i] = conf[(size_t) i] >= std::max (cons[(size_t) i] + kConfusionMargin, (double) kConfusionFloor);
    }
    return quality;
}

// Lays the slots out in equal columns to the right of the count label, which paintTakeStrip draws
// in the same scaled (52) width; the two must change together. Each column gives up 2 px on either
// side, so a 20 px column holds a 16 px slot. A strip no wider than the label yields slots of zero
// width, never a negative one.
juce::Rectangle<float> VoiceSettingsComponent::takeSlotArea (int k) const
{
    if (takeStripBounds.isEmpty() || k < 0 || k >= TriggerPad::kMaxTakes)
        return {};
    const auto strip = takeStripBounds.toFloat();
    const float label = std::min (strip.getWidth(), (float) scaled (52));
    const float v = (strip.getWidth() - label) / (float) TriggerPad::kMaxTakes;
    return { strip.getX() + label + (float) k * v + 2.0f, strip.getY() + (strip.getHeight() - (float) kSlotHeight) / 2.0f,
             std::max (v - 4.0f, 0.0f), (float) kSlotHeight };
}

// Draws from back to front: banner and cells, then the backdrops, then the pulsing invitations,
// then the take strip. With triggers off only the notice is painted, and the take slots'
// rectangles are not updated.
void VoiceSettingsComponent::paintTriggerPage (juce::Graphics& g)
{
    if (! triggersActiveToggle.getToggleState())
    {
        paintTriggersOff (g);
        return;
    }

    const auto accent = ThemeManager::instance().getAccentColour();
    // The pad the pad editor edits: an index past the list shows its last pad, as the editor does.
    const TriggerPad* selected = getSelectedPad();

    if (padGridBounds.getWidth() > 0 && padGridBounds.getHeight() > 0)
    {
        paintTriggerBanner (g, selected, accent);
        paintPadCells (g, accent);
    }

    // Maps the sine from -1..1 to 0..1, so the alphas below never leave their ranges: the ring
    // around the backdrop, for example, moves between 0.25 and 0.60.
    const float pulse = std::sin (triggerFeedback->pulsePhase) * 0.5f + 0.5f;
    const bool waitsForFirstTake = selected != nullptr && selected->takeCount == 0;
    for (const auto& backdrop : { padBackdropBounds[0], padBackdropBounds[1] })
    {
        if (backdrop.isEmpty())
            continue;
        g.setColour (kBackdrop);
        g.fillRoundedRectangle (backdrop.toFloat(), kCorner);
    }
    // The green ring invites the first take, so it goes as soon as capture is armed or the pad
    // holds a take.
    if (! padBackdropBounds[0].isEmpty() && waitsForFirstTake && ! takeCaptureArmed)
    {
        g.setColour (kTeachGreen.withAlpha (0.35f * pulse + 0.25f));
        g.drawRoundedRectangle (padBackdropBounds[0].toFloat().reduced (0.75f), kCorner, 1.6f);
    }

    const auto button = takeCaptureButton.getBounds();
    if (! button.isEmpty() && ! padBackdropBounds[0].isEmpty())
    {
        // The glow is larger than the button because the button is a child component and paints
        // itself over this drawing; only the margin around it remains visible. Armed capture takes
        // precedence over the first-take invitation.
        if (takeCaptureArmed)
        {
            g.setColour (kRejectRed.withAlpha (0.25f * pulse + 0.2f));
            g.fillRoundedRectangle (button.expanded (scaled (3)).toFloat(), 6.0f);
        }
        else if (waitsForFirstTake)
        {
            g.setColour (kTeachGreen.withAlpha (0.4f * pulse + 0.3f));
            g.drawRoundedRectangle (button.expanded (scaled (2)).toFloat(), 6.0f, 1.6f);
        }
    }

    if (! takeStripBounds.isEmpty())
        paintTakeStrip (g, selected, accent);
}

void VoiceSettingsComponent::paintTriggersOff (juce::Graphics& g)
{
    if (triggerMessageBounds.isEmpty())
        return;
    auto area = triggerMessageBounds.reduced (scaled (18), scaled (10));
    g.setFont (makeUiFontSemiBold (12.0f));
    g.setColour (kOffTitle);
    g.drawText ("Triggers are off.", area.removeFromTop (std::min (area.getHeight(), scaled (18))), juce::Justification::centred, true);
    area.removeFromTop (std::min (area.getHeight(), scaled (6)));
    g.setFont (makeUiFont (11.0f));
    g.setColour (kSlate);
    g.drawFittedText ("Switch them on above to teach percussive sounds and fire samples or notes from them. Your sung notes are "
                      "untouched either way.",
                      area, juce::Justification::centredTop, 3);
}

void VoiceSettingsComponent::paintTriggerBanner (juce::Graphics& g, const TriggerPad* selected, juce::Colour accent)
{
    if (teachBannerBounds.isEmpty())
        return;
    // The banner has two lines, the upper taking half the height rounded down and the lower the
    // rest. While a take is being taught both lines belong to the teaching text, and the early
    // return keeps the last decision from being drawn over it.
    auto box = teachBannerBounds.reduced (scaled (2), 0);
    const auto upper = box.removeFromTop (box.getHeight() / 2);
    const auto lower = box;

    if (takeCaptureArmed && selected != nullptr)
    {
        g.setFont (makeUiFontSemiBold (10.0f));
        g.setColour (accent);
        g.drawText (teachingBannerTitle (*selected), upper, juce::Justification::centredLeft, true);
        g.setFont (makeUiFont (10.0f));
        g.setColour (kBannerDetail);
        g.drawText (isRejectPad (*selected) ? "Make NOISES - typing, breath, clicks. Every take counts."
                                            : "Vary each take a little - volume, brightness, length. Same sound.",
                    lower, juce::Justification::centredLeft, true);
        return;
    }
    if (triggerFeedback->triggerStatusLine.isEmpty())
        return;
    g.setFont (makeUiFont (9.0f));
    g.setColour (kStatusLine);
    g.drawText (triggerFeedback->triggerStatusLine, upper, juce::Justification::centredLeft, true);
    if (triggerFeedback->triggerStatusDetail.isNotEmpty())
    {
        g.setColour (kStatusDetail);
        g.drawText (triggerFeedback->triggerStatusDetail, lower, juce::Justification::centredLeft, true);
    }
}

// The cells follow the pad list: one per pad, then the add cell, then the reject cell, which
// appears only while no pad is a reject pad. Cells beyond those stay blank, and pads beyond the
// last cell are not drawn. Within a pad cell the text comes after the tint, flash and envelope so
// that it stays readable.
void VoiceSettingsComponent::paintPadCells (juce::Graphics& g, juce::Colour accent)
{
    const int count = (int) pads.size();
    const bool hasReject = std::any_of (pads.begin(), pads.end(), isRejectPad);

    for (int i = 0; i < (int) padCellBounds.size(); ++i)
    {
        const auto cellArea = padCellBounds[(size_t) i];
        if (cellArea.isEmpty())
            continue;
        const auto cell = cellArea.toFloat();
        auto text = cellArea.reduced (scaled (7), scaled (5));
        const int nameHeight = std::min (text.getHeight(), scaled (16));

        if (i < count)
        {
            const auto& pad = pads[(size_t) i];
            // Compares addresses, so getSelectedPad must return a pointer into this same list. An
            // equal copy would never show as selected.
            const bool isSelected = &pad == getSelectedPad(), reject = isRejectPad (pad);
            const auto c = reject ? kRejectRed : accent;
            drawGlassButton (g, cell, isSelected, false, isSelected ? c.withAlpha (0.7f) : juce::Colour());
            if (reject)
            {
                g.setColour (kRejectRed.withAlpha (isSelected ? 0.22f : 0.12f));
                g.fillRoundedRectangle (cell.reduced (1.0f), kCorner);
            }
            if (i == triggerFeedback->hitFlashPad && triggerFeedback->hitFlashCountdown > 0)
            {
                // The flash fades over its last ten counts: at 10 or more it is opaque, at 4 its
                // alpha is 0.4.
                g.setColour (c.withAlpha (std::min (1.0f, (float) triggerFeedback->hitFlashCountdown * 0.1f)));
                g.fillRoundedRectangle (cell.reduced (1.0f), kCorner);
            }
            if (pad.hasSamplePeaks)
            {
                const float stripHeight = (float) scaled (10);
                const float stripBottom = cell.getBottom() - (float) scaled (6);
                const float centre = stripBottom - stripHeight / 2.0f;
                const float p = (float) text.getWidth() / (float) TriggerPad::kPeakBins;
                g.setColour (accent.withAlpha (0.35f));
                for (int j = 0; j < TriggerPad::kPeakBins; ++j)
                {
                    // Peaks are clamped to 0..1 and drawn symmetrically about the centre line. The
                    // 1 px minimum leaves a thin line where the sample is silent.
                    const float h = std::max (stripHeight * juce::jlimit (0.0f, 1.0f, pad.samplePeaks[(size_t) j]), 1.0f);
                    g.fillRect ((float) text.getX() + (float) j * p, centre - h / 2.0f, std::max (p - 0.5f, 1.0f), h);
                }
            }
            g.setFont (makeUiFontSemiBold (11.5f));
            g.setColour (juce::Colours::white.withAlpha (isSelected ? 1.0f : 0.75f));
            g.drawText (pad.name, text.withHeight (nameHeight), juce::Justification::centredLeft, true);
            // The detail line gets only what the name leaves: with 24 px of text height and a 16
            // px name it is 8 px high instead of 11, so the two never overlap.
            const int detailHeight = std::min (text.getHeight() - nameHeight, scaled (11));
            g.setFont (makeUiFont (9.0f));
            g.setColour (isSelected ? c : kSlate);
            g.drawText (reject ? juce::String ("silences noises") : padNoteName (pad.note),
                        text.withTrimmedTop (text.getHeight() - detailHeight), juce::Justification::bottomLeft, true);
            // The bar's length is the share of kMaxTakes recorded, across the text width. A pad
            // without takes gets a bar of zero width and zero alpha.
            g.setColour (accent.withAlpha (pad.takeCount > 0 ? 0.5f : 0.0f));
            g.fillRect ((float) text.getX(), (float) text.getBottom() - 2.0f,
                        (float) juce::jlimit (0, TriggerPad::kMaxTakes, pad.takeCount) * (float) text.getWidth() / (float) TriggerPad::kMaxTakes,
                        1.5f);
        }
        else if (i == count)
        {
            g.setColour (kAddFill);
            g.fillRoundedRectangle (cell, kCorner);
            drawDashedOutline (g, cell, kAddOutline);
            g.setFont (makeUiFontSemiBold (13.0f));
            g.setColour (kSlate);
            g.drawText ("+", cellArea, juce::Justification::centred, false);
        }
        else if (i == count + 1 && ! hasReject)
        {
            g.setColour (kRejectAddFill);
            g.fillRoundedRectangle (cell, kCorner);
            drawDashedOutline (g, cell, kRejectRed.withAlpha (0.55f));
            g.setFont (makeUiFontSemiBold (11.5f));
            g.setColour (kRejectRed);
            g.drawText ("+ REJECT", text.withHeight (nameHeight), juce::Justification::centredLeft, true);
            g.setFont (makeUiFont (9.0f));
            g.setColour (kRejectRed.withAlpha (0.7f));
            g.drawText ("teach it your noises", text.withTrimmedTop (nameHeight), juce::Justification::bottomLeft, true);
        }
    }
}

void VoiceSettingsComponent::paintTakeStrip (juce::Graphics& g, const TriggerPad* selected, juce::Colour accent)
{
    // The index comes from pointer subtraction, so selected must point into pads itself. A null
    // pointer becomes -1, which measureTakeStrip answers with its default result.
    const auto quality = measureTakeStrip (pads, selected != nullptr ? (int) (selected - pads.data()) : -1);
    const int n = quality.takes;

    const auto strip = takeStripBounds;
    g.setFont (makeUiFont (10.0f));
    g.setColour (kStatusDetail);
    g.drawText (juce::String (n) + "/" + juce::String (TriggerPad::kMaxTakes), strip.withWidth (std::min (strip.getWidth(), scaled (52))),
                juce::Justification::centredLeft, true);

    for (int i = 0; i < TriggerPad::kMaxTakes; ++i)
    {
        const auto slot = takeSlotArea (i);
        // Rounded outwards to whole pixels, so every pixel the slot touches also counts as a press
        // on it. Empty slots are stored as well.
        takeSlotBounds[(size_t) i] = slot.getSmallestIntegerContainer();
        if (i < n)
        {
            const float q = quality.consistency[(size_t) i];
            // Blends from amber for the least consistent take to the accent colour for the best,
            // while the alpha rises from 0.35 to 0.90. A single take has a score of 1 and shows
            // the full accent.
            g.setColour (kAmberTake.interpolatedWith (accent, q).withAlpha (q * 0.55f + 0.35f));
            g.fillRoundedRectangle (slot, 2.0f);
        }
        // Shrunk by one pixel and shifted by half, so a 1 px stroke stays within the slot: a 16 px
        // slot at x = 10 is outlined from 10.5 to 25.5, which covers 10 to 26.
        const auto outline = slot.withTrimmedRight (std::min (1.0f, slot.getWidth()))
                                 .withTrimmedBottom (std::min (1.0f, slot.getHeight()))
                                 .translated (0.5f, 0.5f);
        // The slot being redone is white even if it is flagged, since the redo is about to replace
        // that take. The cast selects the withAlpha overload that takes 0 to 255; a plain int
        // would be ambiguous between it and the float one.
        if (i == redoTakeIndex && takeCaptureArmed)
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 230));
        else if (i < n && quality.confusable[(size_t) i])
            g.setColour (kFlaggedSlot);
        else if (i < n)
            g.setColour (accent.withAlpha ((juce::uint8) 89));
        else
            g.setColour (kEmptySlot);
        const bool bold = (i == redoTakeIndex && takeCaptureArmed) || (i < n && quality.confusable[(size_t) i]);
        g.drawRoundedRectangle (outline, 2.0f, bold ? 1.4f : 1.0f);
    }
}
