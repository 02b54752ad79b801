// Voice settings panel: what the guided setup draws on the CAL page (header, input notice, section
// cards with their progress, the open section's steps with pitch bar or level trace, the vowel
// hold circles).
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/panel/VoicePanelWatches.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "voice/InputRecorder.h"
#include "voice/profiles/VoiceProfileApply.h"

#include <cmath>

namespace
{
// Colours that carry one meaning across the panel: green for captured or complete, red for a
// running take or an input that delivers nothing, amber for a partly done section or an input that
// works with a caveat. The accent colour is not here because it comes from the theme at paint
// time.
const juce::Colour kGreen (0xff22c55e), kGreenText (0xcc22c55e), kRed (0xffef4444), kAmber (0xffeab308);
const juce::Colour kLight (0xffc2ccd8), kSlateText (0xff64748b);
const juce::Colour kOpenCard (0xff04060a), kRing (0xff14141c), kRingOutline (0xff2a2a36);
const juce::Colour kPitchBar (0xff07090d), kPitchFrame (0xff1e242e);
const juce::Colour kArrowLit (0xff94a3b8), kArrowDim (0xff4b5563);
// The pitch bar covers notes 33 to 81 on the MIDI scale, where 69 is 440 Hz. Note 57 lands exactly
// in the middle, since (57 - 33) / 48 = 0.5.
constexpr int kBarLowNote = 33, kBarSpan = 48;

// Rows follow the section numbers and columns the step numbers. Sections with fewer than three
// steps are padded with empty strings, so a new step needs its title here and its text in
// calibrationStepDescription.
const char* const kStepTitles[3][3] = { { "Record your room", "Your quietest real note", "Your loudest note" },
                                        { "Your LOWEST note", "Your HIGHEST note", "" },
                                        { "Ten short holds - click a circle to start", "", "" } };

// Volume and pitch are tested by name and the last return serves as the vowels text, so a further
// section would show the vowel instructions until it gets its own branch.
juce::String calibrationStepDescription (int section, int step)
{
    if (section == CalibrationSection::volume)
        return step == 0 ? "Silence, a few seconds."
             : step == 1 ? "The quietest sound you still want turned into notes - sing, hum or play it. Anything softer gets ignored."
                         : "As loud as you'd actually record - no louder. This becomes the top of Loudness Range.";
    if (section == CalibrationSection::pitch)
        return step == 0 ? "Five seconds. Sing as low as you can and keep pushing lower - the bar shows how low you are getting and marks "
                           "your best. Only the note you HOLD counts."
                         : "Five seconds. Sing as high as you can cleanly. Same again: push, and the bar marks your best.";
    return "Hold each vowel ~2 s - it fills and the next arms itself. Breathe between takes. REDO redoes this one; click a circle to jump.";
}

juce::String levelText (float level)
{
    // The inner floor keeps log10 away from zero, and the outer one stops the display at -90 dB,
    // so silence reads "-90.0 dB" instead of minus infinity. A level of 0.5 reads "-6.0 dB".
    return juce::String (juce::jmax (-90.0f, 20.0f * std::log10 (juce::jmax (level, 0.000001f))), 1) + " dB";
}
} // namespace

juce::String calibrationStepTitle (int section, int step)
{
    // Both indices are clamped, so a section of -1, which means that none is open, yields a title
    // of the first section rather than a read outside the table.
    return kStepTitles[juce::jlimit (0, 2, section)][juce::jlimit (0, 2, step)];
}

//==================================================================================================
VoiceSettingsComponent::InputNotice VoiceSettingsComponent::calibrationInputNotice() const
{
    // The first matching condition wins. File mode comes first because a loaded file replaces the
    // mic as the source, which makes any remark about the device or the bus beside the point. An
    // empty notice means there is nothing to tell the user.
    if (recorder().fileMode.load())
        return { "Measuring the loaded FILE, not your mic - the room step needs your room. Switch to MIC above.", kAmber };
    if (! isPlugin())
    {
        // The device manager can be missing as well as the device. Both cases end in the same red
        // notice, and the null check keeps the second call from running on a null pointer.
        auto* devices = editor.findStandaloneDeviceManager();
        auto* device = devices != nullptr ? devices->getCurrentAudioDevice() : nullptr;
        if (device == nullptr)
            return { "No input device. Choose your mic with the button above before measuring.", kRed };
        // JACK is the low-latency device type on Linux.
        if (device->getTypeName() != "JACK")
        {
            // The setup's input name is preferred because a device can have separate input and
            // output names. The device's own name fills in when the setup holds none.
            auto name = devices->getAudioDeviceSetup().inputDeviceName;
            if (name.isEmpty())
                name = device->getName();
            return { "Measuring " + name + ". A JACK device gives the lowest delay - change it above.", kAmber };
        }
        return {};
    }
    // As a plugin there is no device to inspect, so the test is whether audio has been seen on the
    // voice bus. Until then the notice names the bus letter that the sending track has to use.
    if (watches->voiceBusAudioSeen)
        return {};
    return { "No audio yet - put Glimmerode FX on your mic track and set it to bus " + voiceBusLetter (editor.getVoiceBusIndex()) + ".",
             kRed };
}

// Paints from rectangles that were laid out beforehand and treats an empty one as "not shown", so
// hiding an element is a matter of emptying its area. It works downwards: header and notice, then
// the cards of all sections, then the steps of the open section, then the vowel summary line.
void VoiceSettingsComponent::paintGuidedSetup (juce::Graphics& g)
{
    const auto accent = ThemeManager::instance().getAccentColour();
    int done = 0;
    for (int s = 0; s < CalibrationSection::kNumSections; ++s)
        done += isCalibrationSectionComplete (s) ? 1 : 0;

    if (guidedSetupOpen && ! guidedHeaderArea.isEmpty())
    {
        g.setFont (makeUiFontSemiBold (11.0f));
        g.setColour (accent);
        g.drawText ("GUIDED SETUP   (" + juce::String (done) + "/3 done)", guidedHeaderArea, juce::Justification::centredLeft, true);
    }
    if (! guidedNoticeArea.isEmpty())
    {
        const auto notice = calibrationInputNotice();
        g.setFont (makeUiFont (10.5f));
        g.setColour (notice.colour);
        g.drawText (notice.text, guidedNoticeArea, juce::Justification::centredLeft, true);
    }

    for (int s = 0; s < CalibrationSection::kNumSections; ++s)
    {
        const auto card = sectionCards[(size_t) s];
        // A section without a card is skipped whole, since its header rectangle would have nothing
        // to sit on.
        if (card.isEmpty())
            continue;
        const bool complete = isCalibrationSectionComplete (s);
        if (s == guidedSection)
        {
            g.setColour (kOpenCard);
            g.fillRoundedRectangle (card.toFloat(), 6.0f);
            // The cast picks the byte overload of withAlpha; a plain int would be ambiguous
            // between the byte and the float version. 0x99 is 153 of 255, or 60 percent opacity.
            // The half pixel inset below keeps the one pixel outline inside the card.
            g.setColour (kGreen.withAlpha ((juce::uint8) 0x99));
            g.drawRoundedRectangle (card.toFloat().reduced (0.5f), 6.0f, 1.0f);
        }
        else
        {
            drawGlassButton (g, card.toFloat(), s == calHoverSection, false, juce::Colour());
        }

        // The header is consumed from the left: ring, gap, title, arrow. Whatever remains goes to
        // the right-aligned status text, so widening an earlier piece takes room from the status.
        auto header = sectionHeaders[(size_t) s].reduced (scaled (8), 0);
        const int d = scaled (10);
        const auto ring = header.removeFromLeft (d).withSizeKeepingCentre (d, d).toFloat();
        if (complete)
        {
            g.setColour (kGreen.withAlpha ((juce::uint8) 0x40));
            g.fillEllipse (ring.expanded (2.5f));
            g.setColour (kGreen);
            g.fillEllipse (ring);
        }
        else
        {
            g.setColour (kRing);
            g.fillEllipse (ring);
            // Partial progress is a solid slice that starts at twelve o'clock and grows clockwise;
            // 0.25 fills the upper right quarter. At zero no slice is drawn and the empty ring
            // stays. The outline comes afterwards so that the slice cannot cover it.
            if (const float progress = calibrationSectionProgress (s); progress > 0.0f)
            {
                juce::Path pie;
                pie.addPieSegment (ring, 0.0f, juce::MathConstants<float>::twoPi * progress, 0.0f);
                g.setColour (kAmber);
                g.fillPath (pie);
            }
            g.setColour (kRingOutline);
            g.drawEllipse (ring, 1.0f);
        }
        header.removeFromLeft (scaled (8));
        g.setFont (makeUiFontSemiBold (12.5f));
        g.setColour (complete ? kGreen : juce::Colours::white.withAlpha ((juce::uint8) 235));
        g.drawText (calibrationSectionText (s).title, header.removeFromLeft (scaled (100)), juce::Justification::centredLeft, true);
        // The arrow is drawn: the interface typeface has no triangle glyphs.
        const auto arrowBox = header.removeFromLeft (scaled (14)).toFloat().withSizeKeepingCentre ((float) scaled (7), (float) scaled (7));
        juce::Path arrow;
        // The open section's arrow points down and a closed one's points right. Hovering changes
        // the brightness but not the direction.
        if (s == guidedSection)
            arrow.addTriangle (arrowBox.getTopLeft(), arrowBox.getTopRight(), { arrowBox.getCentreX(), arrowBox.getBottom() });
        else
            arrow.addTriangle (arrowBox.getTopLeft(), arrowBox.getBottomLeft(), { arrowBox.getRight(), arrowBox.getCentreY() });
        g.setColour (s == guidedSection || s == calHoverSection ? kArrowLit : kArrowDim);
        g.fillPath (arrow);
        g.setFont (makeUiFont (11.0f));
        g.setColour (complete ? kGreenText : kSlateText);
        g.drawText (calibrationSectionStatus (s), header, juce::Justification::centredRight, true);
    }

    const int s = guidedSection;
    // A negative section means that no card is open, so there are no steps to draw and the arrays
    // below must not be indexed with it.
    if (s < 0)
        return;
    const int steps = calibrationSectionText (s).steps;
    // The remembered step may lie outside the section's range, so it is clamped: with two steps a
    // stored 2 becomes 1. The inner jmax keeps the upper limit at 0 for a section that reports no
    // steps.
    const int selected = juce::jlimit (0, juce::jmax (steps - 1, 0), calSelectedStep[(size_t) s]);
    for (int step = 0; step < steps && step < CalibrationSection::kMaxSteps; ++step)
    {
        auto area = stepRows[(size_t) step];
        if (area.isEmpty())
            continue;
        // A step counts as captured by its flag or by having a result text, so either one is
        // enough to show it in green.
        const bool captured = calStepCaptured[(size_t) s][(size_t) step] || calStepLabel[(size_t) s][(size_t) step].isNotEmpty();
        const auto& label = calStepLabel[(size_t) s][(size_t) step];
        // Steps other than the selected one collapse to a single row, with the tick and title on
        // the left and the result on the right. The continue at its end keeps them out of the
        // expanded drawing below.
        if (step != selected)
        {
            auto inner = area.reduced (scaled (11), 0);
            g.setFont (makeUiFontSemiBold (10.5f));
            g.setColour (captured ? kGreen : juce::Colours::white.withAlpha (0.55f));
            if (captured)
            {
                // A drawn tick: the interface typeface has no check mark.
                const auto box = inner.removeFromLeft (scaled (14)).toFloat().withSizeKeepingCentre ((float) scaled (9), (float) scaled (7));
                juce::Path tick;
                tick.startNewSubPath (box.getX(), box.getCentreY());
                tick.lineTo (box.getX() + box.getWidth() * 0.4f, box.getBottom());
                tick.lineTo (box.getRight(), box.getY());
                g.strokePath (tick, juce::PathStrokeType (1.6f));
            }
            // The width is halved after the tick has taken its share, so title and result split
            // what is left evenly.
            g.drawText (calibrationStepTitle (s, step), inner.removeFromLeft (inner.getWidth() / 2), juce::Justification::centredLeft, true);
            if (captured)
            {
                g.setFont (makeUiFont (10.0f));
                g.setColour (kGreenText);
                g.drawText (label, inner, juce::Justification::centredRight, true);
            }
            continue;
        }

        // The selected step gets the full treatment. Title and description are cut from the row
        // itself, while the visual and the readout have rectangles of their own, which may be
        // empty when there is no room for them.
        drawInsetWell (g, area.toFloat(), kGreen);
        auto inner = area.reduced (scaled (11), scaled (8));
        g.setFont (makeUiFontSemiBold (11.5f));
        g.setColour (accent);
        g.drawText (calibrationStepTitle (s, step), inner.removeFromTop (scaled (15)), juce::Justification::centredLeft, true);
        g.setFont (makeUiFont (10.5f));
        g.setColour (kLight);
        g.drawFittedText (calibrationStepDescription (s, step), inner.removeFromTop (scaled (28)), juce::Justification::topLeft, 2);

        // Section and step must both match the running take. Between takes both are -1, which
        // matches no step in this loop, so nothing is drawn as recording.
        const bool recording = guidedTakeSection == s && guidedTakeStep == step;
        const auto visual = stepTextArea.isEmpty() ? juce::Rectangle<int>() : stepTextArea.reduced (0, scaled (4));
        if (! visual.isEmpty())
        {
            if (s == CalibrationSection::pitch)
            {
                const auto bar = visual.toFloat();
                // Maps a note to a horizontal position and pins notes beyond either end to the
                // edge. On a bar 480 pixels wide, note 45 sits (45 - 33) / 48 = 0.25 of the way
                // along, 120 pixels from the left.
                const auto xOf = [&bar] (float note)
                { return bar.getX() + bar.getWidth() * juce::jlimit (0.0f, 1.0f, (note - (float) kBarLowNote) / (float) kBarSpan); };
                g.setColour (kPitchBar);
                g.fillRect (bar);
                g.setColour (recording ? kRed.withAlpha (0.55f) : kPitchFrame);
                g.drawRect (bar, 1.0f);
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
                // Grid lines on the Cs, one octave apart. All four lie inside the range of 33 to
                // 81, so none is pinned to an edge.
                for (int note : { 36, 48, 60, 72 })
                    g.drawVerticalLine ((int) xOf ((float) note), bar.getY(), bar.getBottom());
                // A live pitch of zero means that no note is being heard; the moving marker then
                // disappears while the red frame stays.
                if (recording && calLivePitch > 0.0f)
                {
                    const float x = xOf (calLivePitch);
                    g.setColour (kGreen.withAlpha (0.22f));
                    // The fill grows as the singer pushes. For the lowest note it runs from the
                    // current pitch to the right edge, so going lower widens it; for the highest
                    // note it runs from the left edge up to the pitch.
                    g.fillRect (step == 0 ? bar.withLeft (x) : bar.withRight (x));
                    g.setColour (juce::Colours::white);
                    g.fillRect (x - 1.0f, bar.getY(), 2.0f, bar.getHeight());
                }
                // The best note is drawn after the live fill so that it stays visible on top,
                // during the take and after it. A negative value means that none has been stored
                // yet.
                if (const int note = calPitchNote[juce::jlimit (0, 1, step)]; note >= 0)
                {
                    g.setColour (kGreen);
                    g.fillRect (xOf ((float) note) - 1.0f, bar.getY(), 2.0f, bar.getHeight());
                }
            }
            else if (recording || calStepLevelCount[s][step] > 0)
            {
                const int n = calStepLevelCount[s][step];
                // Column width comes from the full history length, not from the number of readings
                // so far, so the trace advances from the left and fills the width when the history
                // is full, without rescaling on the way.
                const float w = (float) visual.getWidth() / (float) kLevelHistory;
                const float mid = (float) visual.getCentreY();
                g.setColour (recording ? kRed : kGreen.withAlpha (0.55f));
                for (int i = 0; i < n; ++i)
                {
                    // Each reading is a column mirrored around the middle line. A full level
                    // reaches 84 percent of the height: at 50 pixels, level 0.5 gives half = 10.5
                    // and a column of 21. The minimum of 1 leaves a thin line for silence, so the
                    // trace still visibly moves.
                    const float half = juce::jmax (1.0f, 0.42f * (float) visual.getHeight() * juce::jlimit (0.0f, 1.0f, calStepLevels[s][step][i]));
                    g.fillRect ((float) visual.getX() + w * (float) i, mid - half, juce::jmax (w - 1.0f, 1.0f), 2.0f * half);
                }
            }
        }

        if (! stepReadoutArea.isEmpty())
        {
            if (recording)
            {
                g.setFont (makeUiFontSemiBold (11.0f));
                g.setColour (kRed);
                juce::String text;
                if (s == CalibrationSection::pitch)
                {
                    const int note = juce::roundToInt (calLivePitch);
                    // The countdown runs in ticks, 30 to the second, and is rounded up: 150 gives
                    // 5 s, 121 still gives 5 s, 120 gives 4 s, and 1 shows as 1 s, so zero appears
                    // only when the time is used up. The frequency is that of the nearest
                    // semitone: a pitch of 45.3 becomes note 45 and reads 110 Hz.
                    text = juce::String ((calCountdown + 29) / 30) + "s   "
                           + (calLivePitch > 0.0f ? juce::String (juce::roundToInt (440.0 * std::pow (2.0, (note - 69) / 12.0))) + " Hz"
                                                  : juce::String ("--"));
                }
                else
                {
                    // Outside the pitch section the readout is the recorder's held peak, which is
                    // easier to read than a level that changes with each repaint.
                    text = levelText (recorder().peakHold.load());
                }
                g.drawText (text, stepReadoutArea, juce::Justification::centredRight, true);
            }
            else if (label.isNotEmpty())
            {
                // With no take running the same area shows the stored result, so the live value
                // gives way to the captured one in place.
                g.setFont (makeUiFontSemiBold (10.5f));
                g.setColour (kGreen);
                g.drawFittedText (label, stepReadoutArea, juce::Justification::centredRight, 2);
            }
        }
    }

    if (s == CalibrationSection::vowels && ! vowelStatusRow.isEmpty())
    {
        g.setFont (makeUiFontSemiBold (10.0f));
        g.setColour (accent);
        g.drawText (vowelSummaryText(), vowelStatusRow, juce::Justification::centredLeft, true);
    }
}

juce::String VoiceSettingsComponent::vowelSummaryText() const
{
    // The span the tracker searches once the profile is applied.
    const auto [f1Low, f1High, f2Low, f2High] = formantSpanOf (editor.currentVoiceProfile);
    auto text = "F1: " + juce::String ((int) f1Low) + " - " + juce::String ((int) f1High) + " Hz    F2: " + juce::String ((int) f2Low)
                + " - " + juce::String ((int) f2High) + " Hz";
    // The score is -1 until all holds have data, so an incomplete pass shows the formant span
    // alone. reviewVowelCalibration sets or withdraws score and review text together.
    if (vowelScore >= 0)
        text << "    score " << vowelScore << "/100 - " << vowelReview;
    return text;
}

// Besides drawing, this stores each circle's rectangle in vowelHoldCircles, so the stored
// positions are those of the latest paint and follow any change of layout or scale.
void VoiceSettingsComponent::paintVowelHoldGrid (juce::Graphics& g)
{
    // Cleared before the early return, so that no circle from an earlier paint remains once the
    // section is closed or has no room.
    vowelHoldCircles.fill ({});
    if (guidedSection != CalibrationSection::vowels || vowelHoldGrid.isEmpty())
        return;

    // Indexed by vowel, so the order must match VoiceProfile::vowelName and there must be an entry
    // for each vowel.
    static const char* const hints[] = { "as in b-OO-t", "as in b-OA-t", "as in f-A-ther", "as in b-E-d", "as in b-EE-t" };
    const auto accent = ThemeManager::instance().getAccentColour();
    const bool capturing = guidedTakeRunning;
    // While a take runs the hold it waits for is the selected one; otherwise the hold last finished or clicked.
    const int selected = capturing ? nextHold : lastHold;
    const int columnWidth = vowelHoldGrid.getWidth() / 5;

    for (int v = 0; v < VoiceProfile::numVowels; ++v)
    {
        // Each vowel gets one column with four pixels of margin on both sides. The jmax prevents a
        // negative width when the grid is very narrow.
        auto inner = juce::Rectangle<int> (vowelHoldGrid.getX() + v * columnWidth + 4, vowelHoldGrid.getY(),
                                           juce::jmax (columnWidth - 8, 0), vowelHoldGrid.getHeight());
        const float centreX = (float) inner.getX() + (float) inner.getWidth() / 2.0f;

        // Each slice is limited to the height still left, so in a low grid the lower rows shrink
        // to nothing instead of overlapping the upper ones.
        const auto circleRow = inner.removeFromTop (juce::jmin (scaled (24), inner.getHeight()));
        const float d = (float) juce::jmin (circleRow.getHeight(), scaled (15));
        for (int k = 0; k < 2; ++k)
        {
            // Holds are numbered in pairs, low on the even number and high on the odd one; vowel 3
            // has holds 6 and 7. finishVowelHold, vowelHoldLabel and reviewVowelCalibration rely
            // on the same numbering.
            const int h = v * 2 + k;
            // The centres lie 1.4 diameters apart. With a diameter of 15 that is 21 pixels, which
            // leaves 6 between the circles for the selection ring.
            const float cx = centreX + (k == 0 ? -0.7f : 0.7f) * d;
            const juce::Rectangle<float> circle (cx - d / 2.0f, (float) circleRow.getCentreY() - d / 2.0f, d, d);
            vowelHoldCircles[(size_t) h] = circle.toNearestInt();
            const bool done = holdDone[(size_t) h];
            const bool isSelected = h == selected;
            const juce::String label (k == 0 ? "L" : "H");
            g.setFont (makeUiFontSemiBold (juce::jmax (0.55f * d, 6.0f)));
            if (done)
            {
                g.setColour (accent);
                g.fillEllipse (circle);
                g.setColour (juce::Colour (0xFF06240F));
            }
            else
            {
                // Red marks the hold that the running take waits for. A circle that is already
                // done keeps its accent fill, and then just the outer ring below turns red.
                const bool hot = isSelected && capturing;
                g.setColour (hot ? kRed : juce::Colour (0xFF232A36));
                g.drawEllipse (circle.reduced (1.0f), hot ? 2.0f : 1.0f);
                g.setColour (hot ? kRed : kSlateText);
            }
            g.drawText (label, circle, juce::Justification::centred, false);
            if (isSelected)
            {
                g.setColour (capturing ? kRed : accent.withAlpha (0.8f));
                g.drawEllipse (circle.expanded (2.5f), 1.2f);
            }
        }

        const auto gap = inner.removeFromTop (juce::jmin (scaled (6), inner.getHeight()));
        // A small bracket ties the low and high circles to the vowel name beneath them: one
        // horizontal line, two diameters wide, with a short upright at each end.
        const float lineY = (float) gap.getY() + (float) gap.getHeight() / 2.0f;
        g.setColour (juce::Colour (0xFF2A3240));
        g.fillRect (centreX - d, lineY, 2.0f * d, 1.0f);
        g.fillRect (centreX - d, lineY - 2.0f, 1.0f, 3.0f);
        g.fillRect (centreX + d - 1.0f, lineY - 2.0f, 1.0f, 3.0f);

        const auto nameRow = inner.removeFromTop (juce::jmin (scaled (13), inner.getHeight()));
        // One finished register is enough to light up the name; the circles show which of the two
        // is still open.
        const bool anyDone = holdDone[(size_t) (v * 2)] || holdDone[(size_t) (v * 2 + 1)];
        g.setFont (makeUiFontSemiBold (11.0f));
        g.setColour (anyDone ? accent : juce::Colours::white.withAlpha (0.75f));
        g.drawText (VoiceProfile::vowelName (v), nameRow, juce::Justification::centred, false);

        g.setFont (makeUiFont (8.5f));
        g.setColour (kSlateText);
        g.drawFittedText (hints[v], inner, juce::Justification::centredTop, 2);
    }
}
