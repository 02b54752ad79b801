// Voice settings panel: presses, drags and hover on the painted surface outside the TRIG grid.
// The guided setup's cards, steps and vowel-hold circles choose what is recorded; the card splitters
// share the card row's width and the grip makes it taller; the gate meter's handles and the
// gate-drag area set the note gate; the FREQ view's handles move the input filters; the OUT matrix
// cycles what is heard and printed; the key chips apply a detected key; the route rows select,
// invert and open their menu; the pills switch monitoring and recording or, with the right button,
// open the capture menu.
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/panel/VoiceFileInputState.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceCalibration.h"
#include "voice/VoiceEngine.h"

#include <cmath>

namespace
{
// Lowest weight a splitter drag leaves to either neighbour, so a card can shrink but never reach
// zero width.
constexpr float kMinCardWeight = 0.35f;
// Weights a double click on a splitter restores. They add up to 3.5, so by proportion the audio
// card takes half of the shared width, the vowel card a fifth and the pitch card three tenths.
constexpr float kDefaultAudio = 1.75f, kDefaultVowel = 0.7f, kDefaultPitch = 1.05f;
// Unscaled height that bounds the grip: the row may gain at most twice this, after scaling.
constexpr int kCardRowBase = 110;
// Shown by mouseMove as the panel's tooltip while the pointer is on the record pill; the monitor
// pill and the closed CAL cards get theirs the same way.
const char* const kRecordPillHelp = "RECORD: arms a take - it does not start one.\nPress PLAY and the take is captured while the "
                                    "transport runs; on stop it prints the notes with their pitch curves (and the CC/MPE of the "
                                    "routes).\nTIP: recording and monitoring are independent - arm one, both or neither.";
const char* const kMonitorPillHelp = "MONITOR: hear your input through the synth as you play.\nNothing is captured - this is only "
                                     "listening.\nTIP: on headphones. Through speakers the synth feeds back into the mic.";
// Indexed by calibration section number, so the order has to match CalibrationSection and each
// section that mouseMove can report needs an entry.
const char* const kSectionHelp[] = {
    "Three short takes: your room, your quietest real note, your loudest. Sets Gate On, Gate Off and the Loudness Range (QUIET / FULL on "
    "INPUT).",
    "Two 5-second captures: lowest note, then highest. Sets the trusted range (RANGE on TUNE); notes an octave outside it fold back in as "
    "octave errors.",
    "One armed pass, ten short holds. Sets your own F1/F2 vowel space and the brightness curve behind the JAW and TONGUE routes."
};
// The handle meter and the drag area use different scales: the meter is linear in dB from -60 to
// 0, while the area is linear in amplitude from 0.00025 to 0.9. The lower amplitude is about
// -72.04 dB, which is why the knob value gets its own floor of -72.
constexpr float kGateFloorDb = -60.0f, kLowestGate = 0.00025f, kHighestGate = 0.9f, kLowestKnobDb = -72.0f;
} // namespace

// Hit area of splitter 0 (audio and vowel) or 1 (vowel and pitch), widened sideways to be easier
// to catch. The gaps sit at indices 4 and 5 of cardAreas. An empty gap is returned as it is,
// because expanding it would give a hidden splitter a width that can be hit.
juce::Rectangle<int> VoiceSettingsComponent::splitterArea (int i) const
{
    const auto gap = cardAreas[(size_t) (i == 0 ? 4 : 5)];
    return gap.isEmpty() ? gap : gap.expanded (scaled (3), 0);
}

// Turns a level into an x on the gate meter; the handle drag in mouseDrag does the reverse. -30 dB
// lands halfway, and levels below -60 or above 0 dB pin to the ends.
float VoiceSettingsComponent::meterLevelX (float db) const
{
    const auto meter = gateMeterBar();
    return meter.getX() + juce::jlimit (0.0f, 1.0f, (db - kGateFloorDb) / -kGateFloorDb) * meter.getWidth();
}

// Distance from the area's horizontal midline sets the level, so dragging up or down from the
// middle opens the same value. With a height of 104 the usable half is 50 pixels: 25 pixels off
// the middle gives 0.5, about -6 dB, and from 45 pixels on the result stays at 0.9. On the midline
// it is the lowest gate, never zero, which also keeps the logarithm below finite.
void VoiceSettingsComponent::setGateFromDragHeight (int y)
{
    const float half = (float) gateDragArea.getHeight() * 0.5f;
    const float level = juce::jlimit (kLowestGate, kHighestGate,
                                      std::abs ((float) y - ((float) gateDragArea.getY() + half)) / std::max (half - 2.0f, 1.0f));
    // The engine gets the linear level directly; the knob only follows in dB, without a
    // notification, so the value isn't sent round a second time.
    auto& eng = engine();
    (gateAreaDragsGateOff ? eng.gateOff : eng.gateOn).store (level);
    (gateAreaDragsGateOff ? noteOffKnob : noteOnKnob).setValue (std::max (20.0f * std::log10 (level), kLowestKnobDb), juce::dontSendNotification);
    repaint (gateDragArea);
}

// Hands a press to the first area that claims it and returns true once it is used up. Drags only
// record their kind and starting values here; mouseDrag does the work and mouseUp clears the
// state. The order of the tests decides who wins where areas overlap, with the file input ahead of
// everything else.
bool VoiceSettingsComponent::pressSurface (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();

    if (pressFileInput (e))
        return true;

    if (activeTab == tabCal)
    {
        // While a section's take is running, steps can't be switched and the open card can't be
        // folded, but the hold circles below still respond.
        const bool recording = guidedTakeSection >= 0;
        // A vowel-hold circle makes that hold the next one and starts the pass when none runs.
        if (guidedSection == CalibrationSection::vowels)
            for (int m = 0; m < kNumHolds; ++m)
                if (! vowelHoldCircles[(size_t) m].isEmpty() && vowelHoldCircles[(size_t) m].expanded (scaled (4)).contains (position))
                {
                    nextHold = m;
                    // Both tick counts restart, so progress from the hold that was being waited
                    // for isn't credited to the one just chosen.
                    holdVoicedTicks = holdArmTicks = 0;
                    calStepLabel[CalibrationSection::vowels][0] = holdDone[(size_t) m] ? vowelHoldLabel (m) : juce::String();
                    if (! guidedTakeRunning)
                        toggleCalibrationStep (0);
                    repaint();
                    return true;
                }
        if (guidedSection >= 0 && ! recording)
        {
            // The section's own step count is capped by the number of row rectangles, so a longer
            // text can't index past the array.
            const int steps = std::min (calibrationSectionText (guidedSection).steps, (int) stepRows.size());
            for (int m = 0; m < steps; ++m)
                if (m != calSelectedStep[(size_t) guidedSection] && stepRows[(size_t) m].contains (position))
                {
                    // The selection is stored first because the buttons, the layout and the
                    // painting that follow all depend on which step is current.
                    calSelectedStep[(size_t) guidedSection] = m;
                    updateCalibrationStepButtons();
                    resized();
                    repaint();
                    return true;
                }
        }
        for (int m = 0; m < CalibrationSection::kNumSections; ++m)
        {
            // Only one section is open at a time: pressing another card replaces guidedSection,
            // and pressing the open card's header sets it to -1, meaning none.
            if (m != guidedSection && sectionCards[(size_t) m].contains (position))
            {
                guidedSection = m;
                fitTab = -1;
                setActiveTab (tabCal);
                return true;
            }
            if (m == guidedSection && ! recording && sectionHeaders[(size_t) m].contains (position))
            {
                guidedSection = -1;
                fitTab = -1;
                setActiveTab (tabCal);
                return true;
            }
        }
    }

    // Card splitters: a drag shares the two neighbours' weights, a double click restores them.
    for (int i = 0; i < 2; ++i)
    {
        if (! splitterArea (i).contains (position))
            continue;
        // The first click of a double click has already begun a drag, which its mouseUp ended;
        // this branch starts no new one, so the restored weights aren't overwritten by a small
        // movement.
        if (e.getNumberOfClicks() >= 2)
        {
            editor.cardAudio = kDefaultAudio;
            editor.cardVowel = kDefaultVowel;
            editor.cardPitch = kDefaultPitch;
        }
        else
        {
            // Both weights are kept as they were at the press. The drag computes from these
            // instead of from the last event, so rounding and clamping don't build up.
            splitterDrag = i;
            splitterDragStartX = position.x;
            splitterDragLeftWeight = i == 0 ? editor.cardAudio : editor.cardVowel;
            splitterDragRightWeight = i == 0 ? editor.cardVowel : editor.cardPitch;
        }
        resized();
        repaint();
        return true;
    }

    if (activeTab == tabOut)
        for (int row = 0; row < (int) outMatrixBoxes.size(); ++row)
            if (outMatrixBoxes[(size_t) row].contains (position))
            {
                stepCaptureRow (row);
                return true;
            }

    // Chips react only when listening has ended, and only as many as there are both results and
    // rectangles for.
    if (activeTab == tabTune && ! keyDetect.listening)
        for (int chip = 0; chip < std::min (keyDetect.resultCount, (int) keyChipAreas.size()); ++chip)
            if (keyChipAreas[(size_t) chip].contains (position))
            {
                applyKeyResult (chip);
                return true;
            }

    if (activeTab == tabTrig && pressTakeStrip (e))
        return true;

    if (gateMeterArea.contains (position))
    {
        // The Gate On handle is tested first, so it wins where the two widened handles overlap.
        // The drag code is 1 for On, 2 for Off and 0 for none.
        if (gateOnHandleArea.expanded (scaled (3), 0).contains (position))
        {
            gateHandleDrag = 1;
            repaint (gateMeterArea);
            return true;
        }
        if (gateOffHandleArea.expanded (scaled (3), 0).contains (position))
        {
            gateHandleDrag = 2;
            repaint (gateMeterArea);
            return true;
        }
        // A press on the meter that misses both handles clears the drag and falls through to the
        // tests below.
        gateHandleDrag = 0;
    }

    // The emptiness check looks at the unexpanded grip: expanding adds height, so a grip that
    // isn't laid out could otherwise still be hit.
    if (cardGripArea.expanded (0, scaled (3)).contains (position) && ! cardGripArea.isEmpty())
    {
        if (e.getNumberOfClicks() >= 2)
        {
            // A double click drops the extra height and its pin both in the panel and in the
            // editor's copy, so the two stay in agreement.
            cardRowExtra = 0;
            cardRowPinned = false;
            editor.stripExtra = 0;
            editor.stripPinned = false;
            resized();
            repaint();
        }
        else
        {
            gripDrag = true;
            repaint (cardGripArea);
            gripDragStartY = position.y;
            gripDragStartExtra = cardRowExtra;
        }
        return true;
    }

    if (audioCardShowsSpectrum && audioContent.contains (position))
    {
        // The codes match filterHandleDrag: 1 is the low cut, 2 the high cut. The low cut is
        // tested first and wins if the handles meet.
        for (const auto& [handle, which] : { std::pair<juce::Rectangle<int>, int> { lowCutHandleArea, 1 },
                                             std::pair<juce::Rectangle<int>, int> { highCutHandleArea, 2 } })
            if (! handle.isEmpty() && handle.expanded (scaled (4), 0).contains (position))
            {
                filterHandleDrag = which;
                return true;
            }
        filterHandleDrag = 0;
    }

    if (monitorPillArea.contains (position))
    {
        if (e.mods.isPopupMenu())
        {
            showVoiceOutputMenu (true, monitorPillArea);
            return true;
        }
        // The new state is the opposite of previewMonitor and is passed on to playback, the voice
        // input and the toggle. The toggle is set silently because its click handler would only
        // write previewPlayback again. The mutes are applied last, once the flags have their new
        // values.
        const bool on = ! editor.previewMonitor;
        editor.previewPlayback = on;
        editor.setVoiceInputEnabled (on);
        livePreviewToggle.setToggleState (on, juce::dontSendNotification);
        applyMonitorSwitches();
        repaint (monitorPillArea.expanded (2));
        return true;
    }

    if (recordPillArea.contains (position))
    {
        if (e.mods.isPopupMenu())
        {
            showVoiceOutputMenu (false, recordPillArea);
            return true;
        }
        editor.setVoiceRecordArmed (! editor.voiceRecordArmed);
        applyMonitorSwitches();
        repaint (recordPillArea.expanded (2));
        return true;
    }

    if (activeTab == tabRoutes)
    {
        const int rows = std::min ((int) editor.routeSlots.size(), kNumRoutes);
        // A row is a position on screen and routeSlots gives the route shown there. Rectangles are
        // indexed by row, engine values by route; mixing them up would invert the wrong route as
        // soon as the two orders differ.
        for (int row = 0; row < rows; ++row)
        {
            const int route = editor.routeSlots[(size_t) row];
            // The menu glyph and the invert box are tested before the row itself, since a row that
            // contains them would otherwise take the press as a selection.
            if (routeMenuGlyphs[(size_t) row].expanded (4).contains (position) && ! routeMenuGlyphs[(size_t) row].isEmpty())
            {
                showRouteMenu (row);
                return true;
            }
            if (routeInvertBoxes[(size_t) row].expanded (3).contains (position) && ! routeInvertBoxes[(size_t) row].isEmpty()
                && juce::isPositiveAndBelow (route, kNumRoutes))
            {
                auto& invert = engine().routeInvert[(size_t) route];
                invert.store (! invert.load());
                repaint (routeRowAreas[(size_t) row]);
                return true;
            }
            if (routeRowAreas[(size_t) row].contains (position))
            {
                // Pressing the selected row again refreshes nothing but still uses up the press.
                if (route != selectedRoute)
                {
                    selectedRoute = route;
                    refreshRouteDetail();
                }
                return true;
            }
        }
    }

    const int mode = editor.getProcessor().getVoiceCalibration().mode.load();
    // While a calibration is measuring, the drag area ignores presses, so the gate isn't moved
    // from here during the measurement.
    const bool measuring = mode != VoiceCalibration::kIdle && mode != VoiceCalibration::kDone;
    if (! measuring && gateDragArea.contains (position) && e.mods.isMiddleButtonDown())
    {
        // The middle button scrubs a loaded file from anywhere in the area.
        if (! recorder().fileMode.load())
            return false;
        fileInput->fileScrubDrag = true;
        fileInput->fileScrubLastX = (float) position.x;
        return true;
    }
    if (! measuring && gateDragArea.contains (position) && e.mods.isLeftButtonDown())
    {
        gateAreaDrag = true;
        // Which gate is set depends on the half that was pressed: the left half, middle pixel
        // included, sets Gate On and the right half Gate Off. The choice holds for the whole drag,
        // even if the pointer crosses over.
        gateAreaDragsGateOff = position.x > gateDragArea.getX() + gateDragArea.getWidth() / 2;
        // The level is applied on the press already, so a click without movement sets the gate
        // too.
        setGateFromDragHeight (position.y);
        return true;
    }
    return false;
}

// Continues whichever drag pressSurface began, testing one kind after another and stopping at the
// first that is active. Events from child components are ignored because their positions are in
// other coordinates.
void VoiceSettingsComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    const auto position = e.getPosition();
    trackPanelMouse (position, true);

    if (dragFileInput (position.x))
        return;

    if (gateHandleDrag != 0)
    {
        const auto meter = gateMeterBar();
        // Position along the meter as dB, clamped to its ends: a quarter of the way gives -45 dB.
        // The engine isn't written here; the knob's synchronous notification carries the change
        // onward.
        const float db = juce::jlimit (0.0f, 1.0f, ((float) position.x - meter.getX()) / std::max (meter.getWidth(), 1.0f)) * 60.0f - 60.0f;
        (gateHandleDrag == 1 ? noteOnKnob : noteOffKnob).setValue (db, juce::sendNotificationSync);
        return;
    }
    if (splitterDrag >= 0)
    {
        // Width the three cards share, without the two gaps between them. Dividing the weight
        // total by it gives the weight of one pixel; widths under 2 count as 1 to avoid dividing
        // by zero or a negative number.
        const float shared = (float) (cardAreas[0].getWidth() - 2 * scaled (8));
        const float k = (editor.cardAudio + editor.cardVowel + editor.cardPitch) / (shared < 2.0f ? 1.0f : shared);
        const float pair = splitterDragLeftWeight + splitterDragRightWeight;
        // Example with default weights and 700 shared pixels: one pixel is worth 0.005, so moving
        // the first splitter 40 pixels right takes audio from 1.75 to 1.95 and vowel from 0.7 to
        // 0.5. A move of 100 pixels stops at 2.1 and 0.35. The pair's sum never changes, so the
        // third card keeps its share.
        const float left = juce::jlimit (kMinCardWeight, std::max (kMinCardWeight, pair - kMinCardWeight),
                                         (float) (position.x - splitterDragStartX) * k + splitterDragLeftWeight);
        (splitterDrag == 0 ? editor.cardAudio : editor.cardVowel) = left;
        (splitterDrag == 0 ? editor.cardVowel : editor.cardPitch) = pair - left;
        resized();
        repaint();
        return;
    }
    if (gripDrag)
    {
        // Extra height runs from 0 to twice the scaled base, which is 220 pixels at a scale of 1.
        // The panel's top edge stays where it is while the height grows, so the y stored at the
        // press remains comparable.
        const int extra = juce::jlimit (0, 2 * scaled (kCardRowBase), gripDragStartExtra + (position.y - gripDragStartY));
        if (extra == cardRowExtra)
            return;
        const int grow = extra - cardRowExtra;
        // The new extra and the pin are stored before setBounds, because a size change lays the
        // panel out again and that layout has to see them.
        cardRowExtra = extra;
        cardRowPinned = true;
        // The editor keeps the extra without the UI scale, so 150 pixels at a scale of 1.5 are
        // stored as 100. The lower bound on the scale prevents a division by zero.
        editor.stripExtra = juce::roundToInt ((float) extra / std::max (uiScale, 0.01f));
        editor.stripPinned = true;
        setBounds (getX(), getY(), getWidth(), getHeight() + grow);
        return;
    }
    if (filterHandleDrag != 0)
    {
        // The FREQ view's axis: 60 Hz at its left to 14 kHz at its right, logarithmic.
        const int w = audioContent.getWidth() < 5 ? 0 : audioContent.getWidth() - 4;
        const float t = juce::jlimit (0.0f, 1.0f, (float) (position.x - (audioContent.getX() + 2)) / (float) std::max (w, 1));
        // 60 times 233.33 is 14000, so equal distances are equal frequency ratios: the middle of
        // the view is about 917 Hz, not 7 kHz.
        const float f = 60.0f * std::pow (233.33333333333334f, t);
        auto& rec = recorder();
        if (filterHandleDrag == 1)
        {
            // The limits are wider than the axis on one side each. By dragging, the low cut
            // reaches 60 to 800 Hz and the high cut 1000 to 14000 Hz.
            rec.hpfHz.store (juce::jlimit (30.0f, 800.0f, f));
            lowCutKnob.setValue (rec.hpfHz.load(), juce::dontSendNotification);
        }
        else
        {
            rec.lpfHz.store (juce::jlimit (1000.0f, 16000.0f, f));
            highCutKnob.setValue (rec.lpfHz.load(), juce::dontSendNotification);
        }
        repaint (cardAreas[1]);
        return;
    }
    if (gateAreaDrag)
        setGateFromDragHeight (position.y);
}

// Ends every kind of drag, whichever was active. The gate meter is repainted only if a handle was
// held, so that test has to come before the reset to 0.
void VoiceSettingsComponent::mouseUp (const juce::MouseEvent& e)
{
    if (gripDrag)
    {
        gripDrag = false;
        repaint (cardGripArea);
    }
    if (splitterDrag >= 0)
    {
        splitterDrag = -1;
        repaint();
    }
    if (gateHandleDrag != 0)
        repaint (gateMeterArea);
    gateHandleDrag = 0;
    filterHandleDrag = 0;
    gateAreaDrag = false;
    releaseFileInput (e.getPosition().x);
}

// Refreshes everything that depends on hover: tooltip, highlights and cursor. Each part compares
// the new state with the remembered one and repaints only on a change, since this runs on every
// pointer movement.
void VoiceSettingsComponent::mouseMove (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    const auto position = e.getPosition();
    trackPanelMouse (position, true);

    // Collects whether anything clickable lies under the pointer; it decides between the hand and
    // the normal cursor at the end.
    bool pointing = monitorPillArea.contains (position) || recordPillArea.contains (position)
                    || (recorder().fileMode.load() && fileOverviewArea.contains (position));
    if (activeTab == tabTrig)
        for (int k = 0; k <= std::min ((int) pads.size(), TriggerPad::kMaxPads - 1); ++k)
            pointing = pointing || padCellBounds[(size_t) k].contains (position);

    // CAL: the other sections' cards open, the open one's header folds, holds and other steps select.
    int section = -1;
    if (activeTab == tabCal)
    {
        for (int s = 0; s < CalibrationSection::kNumSections; ++s)
            if (s != guidedSection && sectionCards[(size_t) s].contains (position))
                section = s;
        pointing = pointing || section >= 0 || (guidedSection >= 0 && sectionHeaders[(size_t) guidedSection].contains (position));
        if (guidedSection == CalibrationSection::vowels)
            for (const auto& circle : vowelHoldCircles)
                pointing = pointing || (! circle.isEmpty() && circle.expanded (scaled (4)).contains (position));
        if (guidedSection >= 0)
            for (int step = 0; step < CalibrationSection::kMaxSteps; ++step)
                pointing = pointing || (step != calSelectedStep[(size_t) guidedSection] && stepRows[(size_t) step].contains (position));
    }

    // The record pill comes first, then the monitor pill, then a closed section's card. Anywhere
    // else the tooltip is emptied, so an old text doesn't linger.
    const juce::String tip = recordPillArea.contains (position)    ? juce::String (kRecordPillHelp)
                             : monitorPillArea.contains (position) ? juce::String (kMonitorPillHelp)
                             : section >= 0                        ? juce::String (kSectionHelp[section])
                                                                   : juce::String();
    if (getTooltip() != tip)
        setTooltip (tip);
    if (section != calHoverSection)
    {
        calHoverSection = section;
        repaint();
    }

    if (const int band = spectrumBandAt (position); band != hoveredSpectrumBand)
    {
        hoveredSpectrumBand = band;
        repaint (freqViewArea.expanded (2));
    }

    if (activeTab == tabRoutes)
    {
        int row = -1;
        for (int r = 0; r < kNumRoutes && row < 0; ++r)
            if (routeRowAreas[(size_t) r].contains (position))
                row = r;
        if (row != hoveredRouteRow)
        {
            // Both the row left and the row entered need painting; the range check skips -1, which
            // stands for no row.
            for (const int changed : { hoveredRouteRow, row })
                if (juce::isPositiveAndBelow (changed, kNumRoutes))
                    repaint (routeRowAreas[(size_t) changed]);
            hoveredRouteRow = row;
        }
    }
    else
    {
        hoveredRouteRow = -1;
    }

    const auto grip = cardGripArea.expanded (0, scaled (3));
    const bool onGrip = ! cardGripArea.isEmpty() && grip.contains (position);
    if (onGrip != gripHovered)
    {
        gripHovered = onGrip;
        repaint (grip);
    }

    int splitter = -1;
    for (int i = 0; i < 2; ++i)
        if (splitterArea (i).contains (position))
            splitter = i;
    if (splitter != hoveredSplitter)
    {
        for (const int changed : { hoveredSplitter, splitter })
            if (changed >= 0)
                repaint (splitterArea (changed));
        hoveredSplitter = splitter;
    }

    // Has to follow the splitter and grip updates, because it reads their new state. Resizing
    // takes precedence over clicking: a splitter beats the grip, and both beat the hand.
    const auto wanted = hoveredSplitter >= 0                ? juce::MouseCursor::LeftRightResizeCursor
                        : gripHovered                       ? juce::MouseCursor::UpDownResizeCursor
                        : gateDragArea.contains (position) ? juce::MouseCursor::UpDownResizeCursor
                        : pointing                          ? juce::MouseCursor::PointingHandCursor
                                                            : juce::MouseCursor::NormalCursor;
    if (wanted != shownCursor)
    {
        shownCursor = wanted;
        setMouseCursor (wanted);
    }
}

// Remembers the pointer and whether it is inside. The handles' hot state is read before and after
// the update, so the meter is repainted only when one of them changes.
void VoiceSettingsComponent::trackPanelMouse (juce::Point<int> position, bool inside)
{
    const bool onWasHot = isGateHandleHot (1), offWasHot = isGateHandleHot (2);
    panelMousePosition = position;
    mouseOverPanel = inside;
    if (onWasHot != isGateHandleHot (1) || offWasHot != isGateHandleHot (2))
        repaint (gateMeterArea);
}

// Takes back the hover highlights that would otherwise stay painted after the pointer has left, as
// no further mouseMove arrives to clear them.
void VoiceSettingsComponent::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        trackPanelMouse (e.getPosition(), false);
    if (gripHovered)
    {
        gripHovered = false;
        repaint (cardGripArea.expanded (0, scaled (3)));
    }
    if (hoveredSpectrumBand >= 0)
    {
        hoveredSpectrumBand = -1;
        repaint (freqViewArea.expanded (2));
    }
    if (calHoverSection != -1)
    {
        calHoverSection = -1;
        repaint();
    }
}
