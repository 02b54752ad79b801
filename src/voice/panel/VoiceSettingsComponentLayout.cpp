// Voice settings panel: the layout. One top-to-bottom pass of rectangle cuts gives every child
// its bounds for the active tab (children of other tabs get empty bounds), stores the rectangles
// that paint draws and the mouse hits, runs the active tab's page layout and asks, asynchronously,
// for the height that the page needs. Every length goes through the panel's UI scale.
#include "voice/panel/VoiceSettingsComponent.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kCardRowBase = 110;
constexpr int kCardTitleBand = 17;
constexpr int kRoutesShown = 6;
// One route row: 24 for the row itself and 2 below it, as layoutRoutesPage cuts them. List height
// and scroll step are counted in this pitch, so the three numbers change together.
constexpr int kRowPitch = 26;
constexpr int kCloseButtonSide = 22;   // the preset row's height: a square at the row's right end
constexpr float kScaleChangeTolerance = 0.001f;
// Both ends share one colour and differ in alpha alone, so the fade runs from nearly opaque to
// clear without a shift of tint.
const juce::Colour kFadeEdge (0xF207070C), kFadeClear (0x0007070C);

const char* const kVowelHints[] = { "as in b-OO-t", "as in b-OA-t", "as in f-A-ther", "as in b-E-d", "as in b-EE-t" };

// Empty bounds take a child off the page: it is neither drawn nor clickable. Its visible flag
// stays as it was, so giving it bounds again is enough to bring back a visible child.
void hide (juce::Component& c)
{
    c.setBounds ({});
}

template <typename... Components>
void hideAll (Components&... components)
{
    (hide (components), ...);
}
} // namespace

//==================================================================================================
int VoiceSettingsComponent::buttonFitWidth (const juce::TextButton& button, int minimum) const
{
    // The current caption is measured, so a changed caption needs a new layout pass to fit. The
    // minimum comes in unscaled and is scaled here, unlike in comboFitWidth.
    const auto textWidth = (int) std::ceil (makeUiFontBold (11.0f).getStringWidthFloat (button.getButtonText()));
    return juce::jmax (scaled (minimum), scaled (20) + textWidth);
}

// Wide enough for the longest item and not just the selected one, so the box keeps its width as
// the choice changes. The minimum must arrive already scaled: callers pass scaled (190) and the
// like.
int VoiceSettingsComponent::comboFitWidth (const juce::ComboBox& box, int minimum) const
{
    const auto font = makeUiFontSemiBold (12.0f);
    int widest = 0;
    for (int i = 0; i < box.getNumItems(); ++i)
        widest = juce::jmax (widest, (int) std::ceil (font.getStringWidthFloat (box.getItemText (i))));
    return juce::jmax (minimum, 28 + widest);
}

// The area inside a card below its title: 5 in from the sides, 4 from the title band and from the
// bottom. At scale 1 a 200 x 110 card gives 190 x 85, starting 21 below its top. The clamps keep a
// card that is too small from giving a negative size.
juce::Rectangle<int> VoiceSettingsComponent::cardContent (juce::Rectangle<int> card) const
{
    return { card.getX() + scaled (5), card.getY() + scaled (kCardTitleBand) + scaled (4),
             juce::jmax (card.getWidth() - 2 * scaled (5), 0),
             juce::jmax (juce::jmax (card.getHeight() - scaled (kCardTitleBand), 0) - 2 * scaled (4), 0) };
}

juce::Rectangle<int> VoiceSettingsComponent::cardTitleBand (juce::Rectangle<int> card) const
{
    return card.withHeight (juce::jmax (0, scaled (kCardTitleBand))).reduced (scaled (5), scaled (1));
}

// Sets the height exactly, up or down. It is posted to the message loop because the request comes
// from inside resized(), where a direct setBounds would nest one layout pass in another. The safe
// pointer covers a panel that is deleted before the message runs.
void VoiceSettingsComponent::fitHeightRequest (int height)
{
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    juce::MessageManager::callAsync ([safe, height]
    {
        // The height is compared again here, as it may have changed since the request; differences
        // of up to 2 pixels are ignored so that rounding cannot keep passes chasing each other.
        if (safe != nullptr && std::abs (height - safe->getHeight()) > 2)
        {
            safe->setBounds (safe->getX(), safe->getY(), safe->getWidth(), height);
            // setBounds runs another layout pass first. The height that the panel ends up with,
            // not the one asked for, is what later passes compare against.
            safe->fittedHeight = safe->getHeight();
        }
    });
}

// Like fitHeightRequest, but it only grows: by the time it runs the panel may have been made
// taller, and that must not be undone.
void VoiceSettingsComponent::growHeightRequest (int height)
{
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    juce::MessageManager::callAsync ([safe, height]
    {
        if (safe != nullptr && safe->getHeight() < height)
        {
            safe->setBounds (safe->getX(), safe->getY(), safe->getWidth(), height);
            safe->fittedHeight = safe->getHeight();
        }
    });
}

//==================================================================================================
void VoiceSettingsComponent::resized()
{
    if (! firstLayoutDone)
    {
        firstLayoutDone = true;
        // Kept in scaled pixels, so layoutCardRow adds it to the row height without scaling it
        // again.
        cardRowExtra = scaled (editor.stripExtra);
        cardRowPinned = editor.stripPinned;
        installHelpTexts();
        lookAndFeel.tooltipScale = uiScale;
        tooltipWindow.setLookAndFeel (&lookAndFeel);
    }

    const float scale = juce::jlimit (kMinUiScale, kMaxUiScale, UserSettings::getUiScaleFactor (UserSettings::instance()));
    // The tolerance keeps float rounding from counting as a change of scale. Clearing fitTab sends
    // fitHeightToContent down its new-tab path, which may shrink the panel as well as grow it.
    if (std::abs (scale - uiScale) > kScaleChangeTolerance)
    {
        uiScale = scale;
        lookAndFeel.tooltipScale = uiScale;
        fitTab = -1;
    }

    // The page layouts append to these lists, so without the clear each pass would add its
    // captions a second time.
    captionList.clear();
    headingList.clear();
    // 0 means "not stated": a page that leaves it so is measured by its children in
    // fitHeightToContent.
    contentHeight = 0;

    // Every stored rectangle is recomputed; what the active page does not set stays empty.
    for (auto* r : { &calCaptureStrip, &guidedHeaderArea, &guidedNoticeArea, &vowelStatusRow, &vowelHoldGrid, &stepReadoutArea,
                     &stepTextArea, &trackWaveformBox, &keyDetectRow, &tuneRollBox, &emptyRouteMessageArea, &routeListViewport,
                     &triggerMessageBounds, &padGridBounds, &teachBannerBounds, &takeStripBounds, &padBackdropBounds[0], &padBackdropBounds[1] })
        *r = {};
    for (auto* list : { &routeRowAreas, &routeValueBars, &routeInvertBoxes, &routeMenuGlyphs })
        list->fill ({});
    sectionCards.fill ({});
    sectionHeaders.fill ({});
    stepRows.fill ({});
    keyChipAreas.fill ({});
    padCellBounds.fill ({});
    outMatrixBoxes.fill ({});

    auto area = getLocalBounds().reduced (scaled (12));
    // The order matters. The header, card row and tab bar cut their rows off the top of the area
    // and leave the rest to the next. hideOtherPages has to follow the header, which places
    // calibrateButton on any tab, and come before the page layout, which gives shared buttons
    // their bounds again.
    layoutHeader (area);
    hideOtherPages();
    layoutCardRow (area);
    layoutTabBar (area);

    switch (activeTab)
    {
        case tabCal:    layoutCalPage (tabBody); break;
        case tabInput:  layoutInputPage (tabBody); break;
        case tabTrack:  layoutTrackPage (tabBody); break;
        case tabTune:   layoutTunePage (tabBody); break;
        case tabRoutes: layoutRoutesPage (tabBody); break;
        case tabTrig:   layoutTrigPage (tabBody); break;
        case tabOut:    layoutOutPage (tabBody); break;
        default:        break;
    }

    fitHeightToContent();
}

// Three rows of 22, 22 and 20 with gaps of 4, 4 and 8 take 80 off the top at scale 1. Fixed parts
// are cut from the ends of a row first and the flexible part takes what is left, so a narrow panel
// squeezes the preset box, the capture strip and the file overview.
void VoiceSettingsComponent::layoutHeader (juce::Rectangle<int>& area)
{
    auto presetRow = area.removeFromTop (scaled (22));
    presetRowArea = presetRow;
    closeButton.setBounds (presetRow.removeFromRight (scaled (kCloseButtonSide)).reduced (0, scaled (1)));
    presetRow.removeFromRight (scaled (4));
    presetSaveButton.setBounds (presetRow.removeFromRight (scaled (50)).reduced (0, scaled (1)));
    presetRow.removeFromRight (scaled (4));
    voicePresetBox.setBounds (presetRow.reduced (0, scaled (1)));
    area.removeFromTop (scaled (4));

    auto pills = area.removeFromTop (scaled (22));
    recordPillArea = pills.removeFromRight (scaled (74));
    pills.removeFromRight (scaled (6));
    monitorPillArea = pills.removeFromRight (scaled (92));
    pills.removeFromRight (scaled (10));
    sourceSwitchArea = pills.removeFromLeft (scaled (64));
    // Between the source switch and the pills, above the page that the calibration overlay covers
    // while it measures: the quick calibration's CALIBRATE / CANCEL button and its capture strip
    // (both taken away off CAL). The button keeps the width of its longer caption.
    pills.removeFromLeft (scaled (10));
    const int calibrateWidth = scaled (20) + (int) std::ceil (makeUiFontBold (11.0f).getStringWidthFloat ("CALIBRATE"));
    calibrateButton.setBounds (pills.removeFromLeft (juce::jmin (pills.getWidth(), calibrateWidth)));
    pills.removeFromLeft (scaled (6));
    calCaptureStrip = pills;
    area.removeFromTop (scaled (4));

    // One row serves three input modes. File mode wins over the other two; otherwise standalone
    // shows the device button and a plugin the bus box.
    auto input = area.removeFromTop (scaled (20));
    inputRowArea = input;
    const bool fromFile = recorder().fileMode.load();
    const bool standalone = ! isPlugin();
    fileOverviewArea = {};
    busStatusArea = {};
    // Emptied before the branch, so that a change of mode leaves nothing of the previous one
    // behind.
    hideAll (playButton, monitorButton, printFileButton, fileLabel, inputDeviceButton, busBox);

    if (fromFile)
    {
        playButton.setBounds (input.removeFromLeft (scaled (26)));
        input.removeFromLeft (scaled (4));
        monitorButton.setBounds (input.removeFromLeft (scaled (26)));
        input.removeFromLeft (scaled (6));
        printFileButton.setBounds (input.removeFromRight (buttonFitWidth (printFileButton, 44)));
        input.removeFromRight (scaled (4));
        fileLabel.setBounds (input.removeFromRight (scaled (112)));
        input.removeFromRight (scaled (5));
        fileOverviewArea = input.reduced (0, scaled (3));
    }
    else if (standalone)
    {
        inputDeviceButton.setBounds (input);
    }
    else
    {
        busBox.setBounds (input.removeFromLeft (scaled (96)).reduced (0, scaled (1)));
        input.removeFromLeft (scaled (8));
        busStatusArea = input;
    }

    inputDeviceButton.setVisible (standalone && ! fromFile);
    busBox.setVisible (! standalone && ! fromFile);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &playButton, &monitorButton, &printFileButton, &fileLabel })
        c->setVisible (fromFile);

    area.removeFromTop (2 * scaled (4));
}

// clearTakesButton belongs to both the CAL and the TRIG page: it is emptied here off CAL and then
// laid out afresh by layoutTrigPage, which works because this runs first.
void VoiceSettingsComponent::hideOtherPages()
{
    if (activeTab != tabCal)
    {
        hideAll (profileBox, scanButton, saveAsButton, resetButton, clearTakesButton, calibrateButton);
        calCaptureStrip = {};
    }

    if (activeTab != tabTrig)
    {
        hideAll (padNameEditor, padNoteBox, padVelocityToggle, padTypeBox, deletePadButton, addTriggerButton, padGuardKnob,
                 triggersActiveToggle, takeCaptureButton, padSampleButton, saveKitButton, loadKitButton, padCutSelfToggle, trigInputLabel,
                 trigOutputLabel, kitNameLabel);
        for (size_t i = 0; i < stepButtons.size(); ++i)
            hideAll (stepButtons[i], stepRedoButtons[i]);
    }
}

void VoiceSettingsComponent::layoutCardRow (juce::Rectangle<int>& area)
{
    auto row = area.removeFromTop (cardRowExtra + scaled (kCardRowBase));
    const int gap = scaled (8);
    const int shared = row.getWidth() - 2 * gap;
    // The three card weights are relative. With 1, 1 and 2 in a row 500 wide, 484 remains after
    // the gaps and the cards get 121, 121 and 242. The floor keeps all-zero weights from dividing
    // by zero.
    const float sum = juce::jmax (0.0001f, editor.cardAudio + editor.cardVowel + editor.cardPitch);
    const int audioWidth = (int) (editor.cardAudio / sum * (float) shared);
    const int vowelWidth = (int) (editor.cardVowel / sum * (float) shared);

    // Index plan of cardAreas: 0 is the whole row, 1 to 3 the audio, vowel and pitch cards, 4 and
    // 5 the gaps between them, 6 to 8 the title bands in card order. The pitch card takes the
    // remainder, which absorbs the truncation of the other two widths.
    cardAreas[0] = row;
    cardAreas[1] = row.removeFromLeft (audioWidth);
    cardAreas[4] = row.removeFromLeft (gap);
    cardAreas[2] = row.removeFromLeft (vowelWidth);
    cardAreas[5] = row.removeFromLeft (gap);
    cardAreas[3] = row;
    for (int card = 0; card < 3; ++card)
        cardAreas[(size_t) card + 6] = cardTitleBand (cardAreas[(size_t) card + 1]);

    audioContent = cardContent (cardAreas[1]);
    vowelMap.setBounds (cardContent (cardAreas[2]));
    pitchContent = cardContent (cardAreas[3]);

    auto audioTitle = cardAreas[6];
    freqButton.setBounds (audioTitle.removeFromRight (scaled (34)));
    audioTitle.removeFromRight (scaled (3));
    waveButton.setBounds (audioTitle.removeFromRight (scaled (36)));

    auto pitchTitle = cardAreas[8];
    wheelButton.setBounds (pitchTitle.removeFromRight (scaled (38)));
    pitchTitle.removeFromRight (scaled (3));
    rollButton.setBounds (pitchTitle.removeFromRight (scaled (32)));

    area.removeFromTop (scaled (3));
    // The grip lies between two gaps of 3, so its area overlaps neither the cards nor the meter.
    cardGripArea = area.removeFromTop (scaled (9));
    area.removeFromTop (scaled (3));
    gateMeterArea = area.removeFromTop (scaled (14));
    area.removeFromTop (scaled (6));
}

void VoiceSettingsComponent::layoutTabBar (juce::Rectangle<int>& area)
{
    auto row = area.removeFromTop (scaled (26));
    for (int i = 0; i < numTabs; ++i)
    {
        // Dividing what is left by the tabs still to come spreads the rounding: 100 pixels for the
        // last three tabs become 33, 33 and 34, and the row is filled to its right edge.
        const int width = i == numTabs - 1 ? row.getWidth() : row.getWidth() / (numTabs - i);
        auto bounds = row.removeFromLeft (width).reduced (scaled (2), 0);
        // The selected tab runs 3 pixels into the page so that it opens into it.
        if (i == activeTab)
            bounds.setHeight (bounds.getHeight() + scaled (4) + 3);
        tabButtons[(size_t) i].setBounds (bounds);
    }

    area.removeFromTop (scaled (4));
    // pageArea is the whole page, pageContent the part inside its margins, and tabBody, set at the
    // end, what the page layout may use: pageContent less the bottom band and another 6.
    pageArea = area;
    pageContent = pageArea.reduced (scaled (10), scaled (8));

    const bool delayShown = activeTab == tabCal || activeTab == tabInput || activeTab == tabTrack || activeTab == tabTrig;
    // 40 on INPUT (16 for the delay row, 22 for the takes, 2 between them), 16 on CAL, TRACK and
    // TRIG, 0 elsewhere. fitHeightToContent adds it to the page's own height, so it has to equal
    // what is cut below.
    bottomBandHeight = (delayShown ? scaled (16) : 0) + (activeTab == tabInput ? scaled (22) + scaled (2) : 0);
    auto content = pageContent;
    hideAll (delayLabel, trashButton, takeRow, roundTripButton, hitTripButton);

    if (bottomBandHeight > 0)
    {
        // Cut from the bottom up: the delay row lowest, then on INPUT the take band above it. The
        // test buttons take the right end first and the label gets the rest.
        auto delayRow = content.removeFromBottom (scaled (16));
        if (activeTab == tabInput)
            roundTripButton.setBounds (delayRow.removeFromRight (scaled (88)));
        if (activeTab == tabTrig)
            hitTripButton.setBounds (delayRow.removeFromRight (scaled (88)));
        delayLabel.setBounds (delayRow);
        if (activeTab == tabInput)
        {
            content.removeFromBottom (scaled (2));
            auto takeBand = content.removeFromBottom (scaled (22));
            trashButton.setBounds (takeBand.removeFromRight (scaled (62)));
            takeBand.removeFromRight (scaled (4));
            takeRow.setBounds (takeBand);
        }
    }
    content.removeFromBottom (scaled (6));

    delayLabel.setVisible (delayShown);
    trashButton.setVisible (activeTab == tabInput);
    takeRow.setVisible (activeTab == tabInput);
    roundTripButton.setVisible (activeTab == tabInput);
    hitTripButton.setVisible (activeTab == tabTrig);

    tabBody = content;
    // The default for gateDragArea; layoutTrackPage runs later and replaces it with its own
    // waveform box.
    gateDragArea = audioContent;
}

// Works out the height needed, then treats the pass as one of three cases: the first for this tab
// or scale, content that has grown, or a height changed from outside. Requests come back as later
// layout passes, so the state is recorded before a request is posted and the sequence settles
// instead of looping.
void VoiceSettingsComponent::fitHeightToContent()
{
    int needed = 0;
    // contentHeight covers the page alone, so everything above the page and the bottom band are
    // added. After the margins, at scale 1, the page layout receives a body of contentHeight less
    // 14 once the panel has the height asked for.
    if (contentHeight > 0)
    {
        needed = scaled (8) + bottomBandHeight + pageArea.getY() + contentHeight;
    }
    else
    {
        // Otherwise the lowest visible child decides. Hidden children can still hold old bounds,
        // hence the test.
        for (auto* child : getChildren())
            if (child->isVisible())
                needed = juce::jmax (needed, child->getBottom());
        // The route list viewport is a stored rectangle and not a child, so the loop cannot see
        // it.
        if (activeTab == tabRoutes)
            needed = juce::jmax (needed, routeListViewport.getBottom());
    }
    needed += scaled (12);

    // Below these sizes nothing is recorded or requested, so a pass made before the panel has a
    // usable width cannot settle on a wrong height.
    if (getWidth() <= scaled (200) || needed <= scaled (320))
        return;

    // A new tab or scale fits the panel exactly, shrinking it if need be, and forgets any refused
    // height.
    if (activeTab != fitTab || fittedHeight <= 0)
    {
        fitTab = activeTab;
        fittedHeight = needed;
        refusedHeight = -1;
        if (std::abs (needed - getHeight()) > 2)
            fitHeightRequest (needed);
    }
    else if (needed > fittedHeight + scaled (2) && needed != refusedHeight)
    {
        // On the same tab the panel is only asked to grow. The new height is recorded before the
        // message runs, so passes in between do not post the same request again.
        fittedHeight = needed;
        growHeightRequest (needed);
    }
    else if (std::abs (getHeight() - fittedHeight) > scaled (4))
    {
        // The user resized the window: keep that height, and do not grow back to what was refused.
        fittedHeight = getHeight();
        // Say 600 is needed and fitted, and the user drags the panel to 500: fittedHeight becomes
        // 500 and refusedHeight 600. The next pass does not grow, because the need is still 600; a
        // need of 640 is new and grows the panel again.
        if (needed > getHeight())
            refusedHeight = needed;
    }
}

void VoiceSettingsComponent::paintOverChildren (juce::Graphics& g)
{
    // The page's controls would cover the calibration's prompt: it goes over them.
    paintCalibrationOverlay (g);
    if (activeTab != tabRoutes || routeListMaxScroll <= 0 || routeListViewport.isEmpty())
        return;

    // The fades show that the list goes on. They are painted here because the rows hold child
    // components, which would cover anything drawn by paint.
    const auto view = routeListViewport.toFloat();
    const float fade = (float) scaled (14);
    // The top fade appears once the list has been scrolled, the bottom one while there is more
    // below: at 26 of 78 both show.
    if (routeListScroll >= 1)
    {
        g.setGradientFill (juce::ColourGradient (kFadeEdge, 0.0f, view.getY(), kFadeClear, 0.0f, view.getY() + fade, false));
        g.fillRect (view.withHeight (fade));
    }
    if (routeListScroll < routeListMaxScroll)
    {
        g.setGradientFill (juce::ColourGradient (kFadeClear, 0.0f, view.getBottom() - fade, kFadeEdge, 0.0f, view.getBottom(), false));
        g.fillRect (view.withTop (view.getBottom() - fade));
    }
}

//==================================================================================================
void VoiceSettingsComponent::layoutCalPage (juce::Rectangle<int> body)
{
    int done = 0;
    for (int section = 0; section < CalibrationSection::kNumSections; ++section)
        done += calibrationSectionProgress (section) >= 1.0f ? 1 : 0;

    // Three states: an open setup puts the button at the right end of a header row, a finished
    // calibration drops the row, and otherwise the button is centred in a row of its own. startRow
    // further down repeats these heights.
    if (guidedSetupOpen)
    {
        auto row = body.removeFromTop (scaled (24));
        startGuidedButton.setBounds (row.removeFromRight (scaled (70)));
        row.removeFromRight (scaled (8));
        guidedHeaderArea = row;
        body.removeFromTop (scaled (8));
    }
    else if (done == CalibrationSection::kNumSections)
    {
        hide (startGuidedButton);
    }
    else
    {
        auto row = body.removeFromTop (scaled (28));
        startGuidedButton.setBounds (row.withSizeKeepingCentre (juce::jmin (row.getWidth(), scaled (230)), scaled (28)));
        body.removeFromTop (scaled (8));
    }

    const bool notice = calibrationInputNotice().text.isNotEmpty();
    if (notice)
    {
        guidedNoticeArea = body.removeFromTop (scaled (15));
        body.removeFromTop (scaled (5));
    }
    body.removeFromTop (scaled (2));

    // The rows of the open section, and how tall its card is.
    const int section = guidedSection;
    // Capped at kMaxSteps, the number of rows and buttons that the loop below can index.
    // currentStep is clamped to a valid step, and the inner jmax keeps that range valid for a
    // section without steps. With all sections closed it is -1, which matches no row.
    const int steps = section >= 0 ? juce::jmin (calibrationSectionText (section).steps, CalibrationSection::kMaxSteps) : 0;
    const int currentStep = section >= 0 ? juce::jlimit (0, juce::jmax (steps - 1, 0), calSelectedStep[(size_t) section]) : -1;
    const bool vowels = section == CalibrationSection::vowels;
    // The VOWELS summary always has its row: an unmeasured profile shows the span the tracker uses.
    const bool statusRow = vowels;

    // The vowel grid is 52 tall, or 62 as soon as one hint is wider than its column. A body 420
    // wide gives (420 - 20) / 5 - 6 = 74 per column.
    int gridHeight = scaled (52);
    if (vowels)
    {
        const auto hintFont = makeUiFont (8.5f);
        const int column = (body.getWidth() - scaled (20)) / 5 - scaled (6);
        for (const char* hint : kVowelHints)
            if ((int) std::ceil (hintFont.getStringWidthFloat (hint)) > column)
                gridHeight = scaled (62);
    }

    // Adds up in advance what the second half of this method cuts: heading, status row, grid and
    // steps. The card's rectangle is needed before its rows can be cut, so a height changed in one
    // place must change in the other.
    int rowsHeight = 0;
    if (section >= 0)
    {
        rowsHeight = scaled (18) + scaled (6);
        if (statusRow)
            rowsHeight += scaled (14) + scaled (4);
        if (vowels)
            rowsHeight += gridHeight + scaled (6);
        // The selected step is the tall one: three steps come to 100 + 2 * 26 + 2 * 4 = 160.
        for (int step = 0; step < steps; ++step)
            rowsHeight += (step == currentStep ? scaled (100) : scaled (26)) + (step > 0 ? scaled (4) : 0);
    }
    const int cardHeight = rowsHeight + 2 * scaled (7);

    for (int s = 0; s < CalibrationSection::kNumSections; ++s)
    {
        sectionCards[(size_t) s] = body.removeFromTop (s == section ? cardHeight : scaled (30));
        sectionHeaders[(size_t) s] = sectionCards[(size_t) s].withHeight (scaled (25));
        body.removeFromTop (scaled (4));
    }

    if (section < 0)
    {
        for (size_t i = 0; i < stepButtons.size(); ++i)
            hideAll (stepButtons[i], stepRedoButtons[i]);
        hideAll (clearTakesButton, resetAllButton);
    }
    else
    {
        auto inner = sectionCards[(size_t) section].reduced (scaled (10), scaled (7));
        inner.removeFromTop (scaled (18) + scaled (6));
        if (statusRow)
        {
            vowelStatusRow = inner.removeFromTop (scaled (14));
            inner.removeFromTop (scaled (4));
        }
        if (vowels)
        {
            vowelHoldGrid = inner.removeFromTop (gridHeight);
            inner.removeFromTop (scaled (6));
        }

        // Emptied first; it gets bounds again in the selected step's row on VOWELS.
        hide (resetAllButton);
        for (int step = 0; step < CalibrationSection::kMaxSteps; ++step)
        {
            auto& circle = stepButtons[(size_t) step];
            auto& redo = stepRedoButtons[(size_t) step];
            // Buttons beyond this section's steps are emptied, or those of a longer section opened
            // before would remain.
            if (step >= steps)
            {
                hideAll (circle, redo);
                continue;
            }

            if (step > 0)
                inner.removeFromTop (scaled (4));
            const auto row = inner.removeFromTop (step == currentStep ? scaled (100) : scaled (26));
            // Stored for the other steps too, while the controls go to the selected one alone.
            stepRows[(size_t) step] = row;
            if (step != currentStep)
            {
                hideAll (circle, redo);
                continue;
            }

            // The controls share a strip at the bottom of the row: the circle on the left, then
            // reset, redo and readout from the right, with the step text in the middle. A hidden
            // redo button gives up its place, so the text widens.
            auto r = row.reduced (scaled (11), scaled (8));
            auto strip = r.removeFromBottom (juce::jmin (r.getHeight(), scaled (26)));
            circle.setBounds (strip.removeFromLeft (juce::jmin (strip.getWidth(), scaled (30))));
            strip.removeFromLeft (scaled (8));
            if (vowels)
            {
                resetAllButton.setBounds (strip.removeFromRight (juce::jmin (strip.getWidth(), scaled (64))));
                strip.removeFromRight (scaled (6));
            }
            // On VOWELS a selected hold can be redone too, though the step has not finished.
            const bool redoShown = calStepCaptured[(size_t) section][(size_t) step] || (vowels && (guidedTakeRunning || lastHold >= 0));
            if (redoShown)
            {
                redo.setBounds (strip.removeFromRight (scaled (58)));
                strip.removeFromRight (scaled (8));
            }
            else
            {
                hide (redo);
            }
            stepReadoutArea = strip.removeFromRight (scaled (86));
            strip.removeFromRight (scaled (6));
            stepTextArea = strip;
        }
    }

    body.removeFromTop (scaled (8));
    auto row = body.removeFromTop (scaled (24));
    const int a = buttonFitWidth (saveAsButton, 48), b = buttonFitWidth (scanButton, 46), c = buttonFitWidth (resetButton, 50);
    // The group is centred at its natural width, or takes the whole row when that is narrower; the
    // buttons cut last are then squeezed first.
    const int groupWidth = juce::jmin (row.getWidth(), scaled (150) + scaled (6) + a + scaled (4) + b + scaled (4) + c);
    auto group = juce::Rectangle<int> (row.getX() + (row.getWidth() - groupWidth) / 2, row.getY(), groupWidth, row.getHeight());
    profileBox.setBounds (group.removeFromLeft (juce::jmin (groupWidth, scaled (150))));
    group.removeFromLeft (scaled (6));
    saveAsButton.setBounds (group.removeFromLeft (a));
    group.removeFromLeft (scaled (4));
    scanButton.setBounds (group.removeFromLeft (b));
    group.removeFromLeft (scaled (4));
    resetButton.setBounds (group.removeFromLeft (c));


    const int startRow = guidedSetupOpen ? scaled (24) + scaled (8) : done == CalibrationSection::kNumSections ? 0 : scaled (28) + scaled (8);
    // This has to follow the rows above by hand. With the sections closed, no notice and the
    // centred start button, scale 1 gives 2 + 24 + 8 + 18 + 90 + 12 + 36 = 190. The 3 and the 2
    // count closed sections, so they assume three sections in all.
    contentHeight = (notice ? scaled (15) + scaled (5) : 0) + (section >= 0 ? cardHeight : 0) + scaled (2) + scaled (24) + scaled (8)
                    + scaled (18) + (section < 0 ? 3 : 2) * scaled (30) + 3 * scaled (4) + startRow;
}

//==================================================================================================
void VoiceSettingsComponent::layoutInputPage (juce::Rectangle<int> body)
{
    const bool adviceShown = gainWarningLevel >= 1;
    // The button needs a cut to apply, so a warning can also appear as text alone.
    const bool fixShown = adviceShown && recommendedGainCutDb > 0.0f;
    inputAdviceLabel.setVisible (adviceShown);
    fixGainButton.setVisible (fixShown);
    if (! adviceShown)
    {
        hideAll (inputAdviceLabel, fixGainButton);
    }
    else
    {
        auto row = body.removeFromTop (scaled (22));
        if (fixShown)
        {
            fixGainButton.setBounds (row.removeFromRight (scaled (50)));
            row.removeFromRight (scaled (6));
        }
        else
        {
            hide (fixGainButton);
        }
        inputAdviceLabel.setBounds (row);
        body.removeFromTop (scaled (6));
    }

    body.removeFromTop (scaled (8));
    const int r = scaled (11) + scaled (50) + scaled (3);
    // The taller side decides. At scale 1 the knob cards need 2 * 8 + 15 + 3 * 64 = 223 and the
    // pad with its preset box 6 + 252 + 22 = 280, so h is 280.
    const int h = juce::jmax (2 * scaled (8) + scaled (15) + 3 * r, scaled (6) + scaled (252) + scaled (22));
    auto block = body.removeFromTop (h);
    auto column = block.removeFromRight (3 * scaled (60) + 2 * scaled (4));
    block.removeFromRight (scaled (12));

    // The pad is square: its side is the width left beside the knobs, but at most h less the
    // preset box and its gap, 252 at scale 1.
    const int side = juce::jmin (block.getWidth(), h - scaled (6) - scaled (22));
    auto padColumn = block.removeFromLeft (side);
    dynamicsPad.setBounds (padColumn.removeFromTop (side));
    padColumn.removeFromTop (scaled (6));
    curvePresetBox.setBounds (padColumn.removeFromTop (scaled (22)));

    layoutKnobCards (column, "Input", &gainKnob, &lowCutKnob, &highCutKnob, nullptr, nullptr);
    layoutKnobCards (column, "Note Gate", &noteOnKnob, &noteOffKnob, &averagingKnob, &gateLinkToggle, nullptr);
    layoutKnobCards (column, "Loudness Range", &quietKnob, &fullKnob, nullptr, nullptr, &anchorToggle);

    // The 40 and 10 are counted whether or not the advice row (22 + 6) is there, so the panel
    // keeps its height when a gain warning comes and goes.
    contentHeight = scaled (40) + scaled (10) + scaled (8) + h;
}

// Takes one titled card and a gap of 8 off the top of the column, so successive calls stack
// downwards. k2, k3 and both toggles may be null; k1 may not.
void VoiceSettingsComponent::layoutKnobCards (juce::Rectangle<int>& column, const juce::String& title, VoiceKnob* k1, VoiceKnob* k2,
                                              VoiceKnob* k3, juce::Component* linkToggle, juce::Component* anchor)
{
    const int extra = anchor != nullptr ? scaled (15) : 0;
    const int r = scaled (11) + scaled (50) + scaled (3);
    auto card = column.removeFromTop (juce::jmin (column.getHeight(), r + extra));
    captionList.push_back ({ card.removeFromTop (juce::jmin (card.getHeight(), scaled (11))), title });
    card.removeFromTop (juce::jmin (card.getHeight(), scaled (3)));
    const int m = juce::jmin (card.getHeight(), scaled (50));
    auto row = card.withHeight (m);

    const int knobCount = 1 + (k2 != nullptr ? 1 : 0) + (k3 != nullptr ? 1 : 0);
    // One or two knobs are centred: two take 124 of the column's 188 and start 32 in. Three fill
    // the row.
    if (knobCount < 3)
    {
        const int total = knobCount * scaled (60) + (knobCount - 1) * scaled (4);
        row = row.reduced (juce::jmax (0, (row.getWidth() - total) / 2), 0);
    }

    const auto first = row.removeFromLeft (juce::jmin (row.getWidth(), scaled (60)));
    k1->setBounds (first);
    const auto gapOne = row.removeFromLeft (juce::jmin (row.getWidth(), scaled (4)));
    if (k2 != nullptr)
        k2->setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), scaled (60))));
    row.removeFromLeft (juce::jmin (row.getWidth(), scaled (4)));
    if (k3 != nullptr)
        k3->setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), scaled (60))));

    const int toggle = scaled (15);
    if (linkToggle != nullptr)
    {
        // The dial is taken as 36/50 of the knob's height, 36 at scale 1. The link toggle's centre
        // then lies 18 below the knob's top, level with the middle of the dials and not of the
        // whole knobs.
        const int dial = juce::jmax (12, juce::jmin (juce::roundToInt ((float) scaled (50) * 36.0f / 50.0f), scaled (60)));
        linkToggle->setBounds (juce::Rectangle<int> (toggle, toggle).withCentre ({ gapOne.getCentreX(), first.getY() + dial / 2 }));
    }
    if (anchor != nullptr)
    {
        // This strip is the extra 15 that the card reserved above, which is there just when an
        // anchor is passed.
        const juce::Rectangle<int> below (first.getX(), first.getBottom(), first.getWidth(), extra);
        anchor->setBounds (below.withSizeKeepingCentre (toggle, toggle));
    }

    column.removeFromTop (juce::jmin (column.getHeight(), scaled (8)));
}

//==================================================================================================
void VoiceSettingsComponent::layoutTrackPage (juce::Rectangle<int> body)
{
    trackWaveformBox = body.removeFromTop (scaled (132));
    gateDragArea = trackWaveformBox;
    body.removeFromTop (scaled (8));

    auto entryRow = body.removeFromTop (scaled (24));
    noteEntryLabel.setBounds (entryRow.removeFromLeft (scaled (72)));
    noteEntryBox.setBounds (entryRow.removeFromLeft (comboFitWidth (noteEntryBox, scaled (190))).reduced (0, scaled (2)));
    body.removeFromTop (scaled (6));

    auto styleRow = body.removeFromTop (scaled (26));
    styleLabel.setBounds (styleRow.removeFromLeft (scaled (88)));
    styleBox.setBounds (styleRow.removeFromLeft (comboFitWidth (styleBox, scaled (110))).reduced (0, scaled (2)));
    body.removeFromTop (scaled (6));

    // Caption and knob rows are cut side by side: layoutKnobGroup takes the same width off both,
    // which keeps a caption above its knobs.
    auto captionRow = body.removeFromTop (scaled (11));
    body.removeFromTop (scaled (4));
    auto knobRow = body.removeFromTop (scaled (50));
    layoutKnobGroup (captionRow, knobRow, "Detect", { &clarityKnob, &breathKnob });
    layoutKnobGroup (captionRow, knobRow, "Note", { &velWinKnob, &splitKnob, &releaseKnob });

    body.removeFromTop (scaled (10));
    auto options = body.removeFromTop (scaled (22));
    holdThroughConsonantsToggle.setBounds (options.removeFromLeft ((options.getWidth() - scaled (10)) / 2));
    options.removeFromLeft (scaled (10));
    voicelessStartsToggle.setBounds (options);

    // 323 at scale 1, which gives the page a body of 309; the rows above use 299 of it.
    contentHeight = scaled (132) + scaled (50) + 3 * scaled (24) + scaled (22) + scaled (11) + scaled (10) + 2 * scaled (8) + scaled (6)
                    + scaled (4);
}

// Both rows come in by reference and go back shortened by the group and a gap of 20, ready for the
// next group. Three knobs are 3 * 52 + 2 * 4 = 164 wide.
void VoiceSettingsComponent::layoutKnobGroup (juce::Rectangle<int>& captionRow, juce::Rectangle<int>& knobRow, const juce::String& title,
                                              std::initializer_list<VoiceKnob*> knobs)
{
    const int n = (int) knobs.size();
    const int width = n * scaled (52) + (n - 1) * scaled (4);
    captionList.push_back ({ captionRow.removeFromLeft (juce::jmin (width, captionRow.getWidth())), title });

    auto group = knobRow.removeFromLeft (juce::jmin (width, knobRow.getWidth()));
    for (auto* knob : knobs)
    {
        knob->setBounds (group.removeFromLeft (juce::jmin (group.getWidth(), scaled (52))));
        group.removeFromLeft (juce::jmin (group.getWidth(), scaled (4)));
    }

    captionRow.removeFromLeft (juce::jmin (captionRow.getWidth(), scaled (20)));
    knobRow.removeFromLeft (juce::jmin (knobRow.getWidth(), scaled (20)));
}

//==================================================================================================
void VoiceSettingsComponent::layoutTunePage (juce::Rectangle<int> body)
{
    auto presetRow = body.removeFromTop (scaled (24));
    presetLabel.setBounds (presetRow.removeFromLeft (scaled (44)));
    tunePresetBox.setBounds (presetRow.removeFromLeft (comboFitWidth (tunePresetBox, scaled (150))).reduced (0, scaled (2)));
    body.removeFromTop (scaled (6));

    auto keyRow = body.removeFromTop (scaled (24));
    keyLabel.setBounds (keyRow.removeFromLeft (scaled (30)));
    keyBox.setBounds (keyRow.removeFromLeft (comboFitWidth (keyBox, scaled (50))).reduced (0, scaled (2)));
    keyRow.removeFromLeft (scaled (4));
    scaleBox.setBounds (keyRow.removeFromLeft (comboFitWidth (scaleBox, scaled (84))).reduced (0, scaled (2)));
    keyRow.removeFromLeft (scaled (8));
    detectButton.setBounds (keyRow.removeFromLeft (scaled (76)).reduced (0, scaled (2)));
    body.removeFromTop (scaled (6));

    auto bindRow = body.removeFromTop (scaled (24));
    tuneBindLabel.setBounds (bindRow.removeFromLeft (scaled (32)));
    tuneBindBox.setBounds (bindRow.removeFromLeft (comboFitWidth (tuneBindBox, scaled (100))).reduced (0, scaled (2)));
    bindRow.removeFromLeft (scaled (4));
    learnButton.setBounds (bindRow.removeFromLeft (scaled (58)).reduced (0, scaled (2)));
    bindRow.removeFromLeft (scaled (12));
    keepInKeyToggle.setBounds (bindRow);
    body.removeFromTop (scaled (4));

    keyDetectRow = body.removeFromTop (scaled (20));
    auto chips = keyDetectRow.withTrimmedLeft (scaled (44));
    // A chip gets a third of the row, less its gap, but at least 60. When the row is too narrow
    // for that, removeFromLeft cuts the later chips short.
    const int chipWidth = juce::jmax (scaled (60), chips.getWidth() / 3 - scaled (4));
    for (auto& chip : keyChipAreas)
    {
        chip = chips.removeFromLeft (chipWidth);
        chips.removeFromLeft (scaled (4));
    }
    body.removeFromTop (scaled (8));

    const int k = scaled (52), g = scaled (6), groupGap = scaled (20);
    // Five knobs under Correction and two under Range: 7 * 52 + 20 + 5 * 6 = 414 at scale 1, with
    // four of the small gaps in the first group and one in the second. Captions and knobs are both
    // centred by this total, which keeps them aligned.
    const int total = 7 * k + groupGap + 5 * g;
    auto captions = body.removeFromTop (scaled (11));
    captions = captions.withSizeKeepingCentre (total, captions.getHeight());
    captionList.push_back ({ captions.removeFromLeft (4 * g + 5 * k), "Correction" });
    captions.removeFromLeft (groupGap);
    captionList.push_back ({ captions, "Range" });
    body.removeFromTop (scaled (3));

    auto knobs = body.removeFromTop (scaled (50));
    knobs = knobs.withSizeKeepingCentre (total, knobs.getHeight());
    for (auto* knob : { &smoothKnob, &autoTuneKnob, &retuneKnob, &flexKnob, &humanizeKnob })
    {
        knob->setBounds (knobs.removeFromLeft (k));
        knobs.removeFromLeft (g);
    }
    // The loop has already cut one small gap after its last knob, so only the difference is left
    // to cut: 20 - 6 = 14.
    knobs.removeFromLeft (groupGap - g);
    lowKnob.setBounds (knobs.removeFromLeft (k));
    knobs.removeFromLeft (g);
    highKnob.setBounds (knobs.removeFromLeft (k));

    body.removeFromTop (scaled (8));
    tuneRollBox = body;

    // 344 at scale 1, which gives a body of 330. The rows above take 188 and leave the roll 142;
    // in a taller window the roll takes the extra height.
    contentHeight = scaled (240) + scaled (50) + scaled (24) + scaled (11) + 2 * scaled (8) + scaled (3);
}

//==================================================================================================
void VoiceSettingsComponent::layoutRoutesPage (juce::Rectangle<int> body)
{
    const auto& slots = editor.routeSlots;
    const int listed = juce::jmin ((int) slots.size(), kNumRoutes);

    if (listed == 0)
    {
        for (auto& pad : routePads)
            hide (pad);
        emptyRouteMessageArea = body.removeFromTop (scaled (44));
    }
    else
    {
        auto detail = body.removeFromTop (scaled (126));
        auto knobColumn = detail.removeFromRight (2 * scaled (52) + scaled (8));
        detail.removeFromRight (scaled (10));
        // The pads are stacked in one place, as are the smooth knobs below; this method does not
        // choose which of them shows.
        for (auto& pad : routePads)
            pad.setBounds (detail);

        if (isSelectedRouteListed())
        {
            captionList.push_back ({ knobColumn.removeFromTop (scaled (11)), routeDisplayName (selectedRoute) });
            knobColumn.removeFromTop (scaled (3));
        }
        auto knobRow = knobColumn.removeFromTop (scaled (50));
        const auto smoothArea = knobRow.removeFromLeft (scaled (52));
        for (auto& knob : routeSmoothKnobs)
            knob.setBounds (smoothArea);
        knobRow.removeFromLeft (scaled (8));
        const auto extraArea = knobRow.removeFromLeft (scaled (52));
        dynamicsKnob.setBounds (extraArea);
        vowelKnob.setBounds (extraArea);

        if (isSelectedRouteVowelAxis())
        {
            knobColumn.removeFromTop (scaled (6));
            lockKnob.setBounds (knobColumn.removeFromTop (scaled (50)).removeFromLeft (scaled (52)));
        }
        else
        {
            hide (lockKnob);
        }
        knobColumn.removeFromTop (scaled (6));
        invertCcToggle.setBounds (knobColumn.removeFromTop (scaled (20)));
        body.removeFromTop (scaled (8));
    }

    const int pitch = scaled (kRowPitch);
    const int listHeight = listed * pitch;
    if (listed > 0)
    {
        routeListViewport = body.removeFromTop (juce::jmin (listed, kRoutesShown) * pitch);
        // With nine routes at a pitch of 26 the list is 234 high, the viewport 156 for six rows,
        // and the largest scroll 78.
        routeListMaxScroll = juce::jmax (0, listHeight - routeListViewport.getHeight());
        // Clamped anew because the list may have become shorter, then rounded down to whole rows:
        // 40 becomes 26. The jmax guards the remainder against a pitch of 0.
        routeListScroll = juce::jlimit (0, routeListMaxScroll, routeListScroll);
        routeListScroll -= routeListScroll % juce::jmax (1, pitch);
    }
    else
    {
        routeListMaxScroll = 0;
        routeListScroll = 0;
    }

    const bool onRoutes = activeTab == tabRoutes;
    // As tall as the whole list and moved up by the scroll, so rows can be cut off it in turn and
    // those outside the viewport sorted out one by one.
    auto list = juce::Rectangle<int> (routeListViewport.getX(), routeListViewport.getY() - routeListScroll, routeListViewport.getWidth(),
                                      listHeight);
    for (int row = 0; row < kNumRoutes; ++row)
    {
        // Source boxes go by row, while the switch and the destination box go by route number, so
        // reordering the slots moves those two along with their route.
        auto& source = rowSourceBoxes[(size_t) row];
        if (row >= listed)
        {
            source.setVisible (false);
            hide (source);
            continue;
        }

        const int route = slots[(size_t) row];
        auto& routeSwitch = routeSwitches[(size_t) route];
        auto& destination = routeDestinationBoxes[(size_t) route];
        const auto rowArea = list.removeFromTop (scaled (24));
        list.removeFromTop (scaled (2));

        // The tolerance of one pixel keeps a row that merely touches the viewport's edge from
        // counting as in view.
        const bool inView = rowArea.getBottom() > routeListViewport.getY() + 1 && rowArea.getY() < routeListViewport.getBottom() - 1;
        for (juce::Component* c : std::initializer_list<juce::Component*> { &routeSwitch, &destination, &source })
            c->setVisible (onRoutes && inView);
        if (! inView)
        {
            hideAll (routeSwitch, destination, source);
            continue;
        }

        // Reached by rows in view alone; the others keep the empty rectangles from resized(), so
        // they have no area outside the viewport.
        routeRowAreas[(size_t) row] = rowArea;
        auto inner = rowArea.reduced (scaled (4), scaled (1));
        routeMenuGlyphs[(size_t) row] = inner.removeFromRight (scaled (16));
        inner.removeFromRight (scaled (4));
        inner.removeFromLeft (scaled (3));
        routeSwitch.setBounds (inner.removeFromLeft (scaled (22)));
        source.setBounds (inner.removeFromLeft (scaled (96)).reduced (0, scaled (1)));
        inner.removeFromLeft (scaled (4));
        // Holds back 40 for the invert box and the value bar. With 150 left the box gets 110
        // instead of 126, and after the 4 + 20 + 3 cut below, the bar keeps 13.
        destination.setBounds (inner.removeFromLeft (juce::jmin (inner.getWidth(), juce::jmin (scaled (126), inner.getWidth() - scaled (40))))
                                   .reduced (0, scaled (1)));
        inner.removeFromLeft (scaled (4));
        routeInvertBoxes[(size_t) row] = inner.removeFromLeft (scaled (20)).reduced (0, scaled (3));
        inner.removeFromLeft (scaled (3));
        routeValueBars[(size_t) row] = inner.reduced (0, scaled (7));
    }

    auto addRow = body.removeFromTop (scaled (20));
    addRouteButton.setBounds (addRow.removeFromLeft (juce::jmin (addRow.getWidth(), scaled (120))));
    addRouteButton.setVisible (onRoutes && listed < kNumRoutes);
    body.removeFromTop (scaled (4));

    // With routes listed, scale 1 gives 185 plus 26 for each row shown: three routes make 263, and
    // from six on it stays at 341.
    contentHeight = listed == 0 ? scaled (8) + scaled (44) + scaled (3) + 2 * scaled (20)
                                : 2 * scaled (20) + scaled (126) + juce::jmin (listed, kRoutesShown) * pitch + 2 * scaled (8) + scaled (3);
}

//==================================================================================================
void VoiceSettingsComponent::layoutTrigPage (juce::Rectangle<int> body)
{
    auto top = body.removeFromTop (scaled (22));
    identitySpeedBox.setBounds (top.removeFromRight (comboFitWidth (identitySpeedBox, scaled (140))));
    triggersActiveToggle.setBounds (top);
    body.removeFromTop (scaled (8));

    if (! triggersActiveToggle.getToggleState())
    {
        // triggersActiveToggle is not in this list: it has to stay on the page as the way to
        // switch the triggers back on.
        hideAll (padNameEditor, padNoteBox, padVelocityToggle, padTypeBox, deletePadButton, addTriggerButton, padGuardKnob,
                 takeCaptureButton, padSampleButton, saveKitButton, loadKitButton, padCutSelfToggle, trigInputLabel, trigOutputLabel,
                 kitNameLabel, clearTakesButton);
        triggerMessageBounds = body.removeFromTop (scaled (84));
        contentHeight = scaled (22) + scaled (8) + scaled (84) + scaled (12);
        return;
    }

    const bool hasReject = std::any_of (pads.begin(), pads.end(),
                                        [] (const TriggerPad& pad) { return pad.type == (int) TriggerPadType::reject; });
    // One cell per pad, one more, and another while there is no reject pad, up to kMaxPads. Three
    // pads without a reject pad make five cells, which round up to two rows of four.
    const int cells = juce::jmin (TriggerPad::kMaxPads, (int) pads.size() + 1 + (hasReject ? 0 : 1));
    const int rows = juce::jmax (1, (cells + 3) / 4);

    const auto grid = body.removeFromTop (scaled (52) * rows + scaled (6) * (rows - 1));
    padGridBounds = grid;
    const int cellWidth = (grid.getWidth() - 3 * scaled (6)) / 4;
    // Cells run left to right, four to a row: k = 5 is row 1, column 1, counted from 0. Rows that
    // are not needed keep the empty bounds from resized(). A row that is shown gets bounds for its
    // unused cells too, up to kMaxPads.
    for (int k = 0; k < TriggerPad::kMaxPads; ++k)
    {
        if (k / 4 >= rows)
            continue;
        padCellBounds[(size_t) k] = { grid.getX() + (k % 4) * (cellWidth + scaled (6)), grid.getY() + (k / 4) * (scaled (52) + scaled (6)),
                                     cellWidth, scaled (52) };
    }

    teachBannerBounds = body.removeFromTop (scaled (26));
    body.removeFromTop (scaled (6));
    auto nameRow = body.removeFromTop (scaled (26));
    deletePadButton.setBounds (nameRow.removeFromRight (scaled (58)));
    nameRow.removeFromRight (scaled (6));
    padNameEditor.setBounds (nameRow);
    body.removeFromTop (scaled (6));

    // The block below cuts 78 at scale 1, and 6 stay free at the bottom, which makes 84. A row
    // added there has to be added here.
    padBackdropBounds[0] = body.removeFromTop (scaled (30) + scaled (26) + scaled (18) + scaled (6) + scaled (4));
    {
        auto inner = padBackdropBounds[0].reduced (scaled (6), 0);
        inner.removeFromTop (scaled (2));
        trigInputLabel.setBounds (inner.removeFromTop (scaled (14)));
        inner.removeFromTop (scaled (2));
        auto row = inner.removeFromTop (scaled (30));
        // Placed directly and not cut, because the knob is taller than this row: it starts 2 above
        // it and reaches 50 down, over the type row as well. That is why 52 + 10 is cut from the
        // right of both rows.
        padGuardKnob.setBounds (row.getRight() - scaled (52), row.getY() - scaled (2), scaled (52), scaled (50));
        row.removeFromRight (scaled (52));
        row.removeFromRight (scaled (10));
        takeCaptureButton.setBounds (row.removeFromLeft (scaled (34)));
        row.removeFromLeft (scaled (8));
        clearTakesButton.setBounds (row.removeFromRight (scaled (52)));
        row.removeFromRight (scaled (8));
        takeStripBounds = row;
        inner.removeFromTop (scaled (4));
        auto typeRow = inner.removeFromTop (scaled (26));
        typeRow.removeFromRight (scaled (52) + scaled (10));
        const auto typeArea = typeRow.removeFromLeft (comboFitWidth (padTypeBox, scaled (96)));
        padTypeBox.setBounds (typeArea.withSizeKeepingCentre (typeArea.getWidth(), scaled (22)));
        // "+ TRIGGER" takes the otherwise empty right end of the pad type row, left of the GUARD
        // column, so that the name row keeps its full width for the pad's name.
        typeRow.removeFromLeft (scaled (8));
        const auto addArea = typeRow.removeFromRight (juce::jmin (scaled (76), typeRow.getWidth()));
        addTriggerButton.setBounds (addArea.withSizeKeepingCentre (addArea.getWidth(), scaled (22)));
    }

    body.removeFromTop (scaled (6));
    padBackdropBounds[1] = body.removeFromTop (scaled (24) + scaled (20) + scaled (18) + scaled (6) + scaled (4));
    {
        auto inner = padBackdropBounds[1].reduced (scaled (6), 0);
        inner.removeFromTop (scaled (2));
        trigOutputLabel.setBounds (inner.removeFromTop (scaled (14)));
        inner.removeFromTop (scaled (2));
        auto row = inner.removeFromTop (scaled (24));
        padNoteBox.setBounds (row.removeFromLeft (comboFitWidth (padNoteBox, scaled (120))));
        row.removeFromLeft (scaled (4));
        padSampleButton.setBounds (row);
        inner.removeFromTop (scaled (4));
        auto toggles = inner.removeFromTop (scaled (20));
        padVelocityToggle.setBounds (toggles.removeFromLeft (scaled (126)));
        toggles.removeFromLeft (scaled (4));
        padCutSelfToggle.setBounds (toggles.removeFromLeft (scaled (84)));
    }

    body.removeFromTop (scaled (8));
    auto kitRow = body.removeFromTop (scaled (22));
    saveKitButton.setBounds (kitRow.removeFromLeft (scaled (74)));
    kitRow.removeFromLeft (scaled (4));
    loadKitButton.setBounds (kitRow.removeFromLeft (scaled (74)));
    kitRow.removeFromLeft (scaled (8));
    kitNameLabel.setBounds (kitRow);
    updateTakeCaptureButton();

    // 360 at scale 1 with one row of pads; each further row adds 52 + 6 = 58.
    contentHeight = scaled (30) + 2 * scaled (26) + (scaled (26) + scaled (24) + scaled (22) + scaled (20) + scaled (18)) + scaled (18)
                    + scaled (10) + scaled (8) + 5 * scaled (6) + scaled (4) + scaled (4) + scaled (6) * (rows - 1) + scaled (52) * rows
                    + scaled (12) + scaled (22) + scaled (8);
}

//==================================================================================================
juce::Rectangle<int> VoiceSettingsComponent::layoutOutCard (juce::Rectangle<int>& body, int height, const juce::String& title)
{
    // Takes a card and a gap of 6 off the body, so successive calls stack, and returns the inside
    // below the title. At scale 1 a 300 x 77 card gives 286 x 62, starting 7 in and 15 down. The
    // cuts stop at what is left, so on a short page the last cards shrink.
    const auto card = body.removeFromTop (juce::jmin (height, body.getHeight()));
    headingList.push_back ({ card, title });
    body.removeFromTop (juce::jmin (body.getHeight(), scaled (6)));
    const int top = juce::jmin (card.getHeight(), scaled (15));
    return { card.getX() + scaled (7), card.getY() + top, juce::jmax (card.getWidth() - scaled (14), 0), card.getHeight() - top };
}

void VoiceSettingsComponent::layoutLabelledRow (juce::Rectangle<int>& area, juce::Label& label, juce::Component& control)
{
    auto row = area.removeFromTop (juce::jmin (area.getHeight(), scaled (26)));
    label.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), scaled (70))));
    control.setBounds (row);
}

void VoiceSettingsComponent::layoutOutPage (juce::Rectangle<int> body)
{
    // A bendPolicy of 1 adds the switch row and the legato toggle to the NOTES card: 26 + 22 + 4 +
    // 2 = 54 more at scale 1. The same 54 separates the two content heights at the end.
    const bool plain = engine().bendPolicy.load() == 1;
    const int title = scaled (15), gap = scaled (6);

    auto notes = layoutOutCard (body, scaled (26) + scaled (26) + scaled (4) + (plain ? scaled (26) + scaled (22) + scaled (4) + scaled (2) : 0)
                                          + gap + title,
                                "NOTES");
    noteStyleBox.setBounds (notes.removeFromTop (scaled (26)).removeFromLeft (comboFitWidth (noteStyleBox, scaled (190))));
    notes.removeFromTop (scaled (4));
    auto velocityRow = notes.removeFromTop (scaled (26));
    velocityLabel.setBounds (velocityRow.removeFromLeft (scaled (70)));
    velocityBox.setBounds (velocityRow);
    if (plain)
    {
        notes.removeFromTop (scaled (4));
        auto switchRow = notes.removeFromTop (scaled (26));
        switchAtLabel.setBounds (switchRow.removeFromLeft (scaled (70)));
        timingBox.setBounds (switchRow.removeFromRight (comboFitWidth (timingBox, scaled (120))));
        timingLabel.setBounds (switchRow.removeFromRight (scaled (54)));
        switchSlider.setBounds (switchRow.withTrimmedRight (scaled (8)));
        notes.removeFromTop (scaled (2));
        legatoToggle.setBounds (notes.removeFromTop (scaled (22)));
    }
    else
    {
        // Without this they would keep the bounds of an earlier pass made under the other policy.
        hideAll (switchAtLabel, timingBox, timingLabel, switchSlider, legatoToggle);
    }

    auto capture = layoutOutCard (body, scaled (24) + scaled (20) + scaled (20) + scaled (4) + scaled (4) + gap + title, "CAPTURE");
    auto matrix = capture.removeFromTop (scaled (24));
    // The 8 is the two gaps between three boxes: a row of 280 gives (280 - 8) / 3 = 90 each. They
    // do not go below 70.
    const int boxWidth = juce::jmax (scaled (70), (matrix.getWidth() - scaled (8)) / 3);
    for (auto& box : outMatrixBoxes)
    {
        box = matrix.removeFromLeft (boxWidth);
        matrix.removeFromLeft (scaled (4));
    }
    capture.removeFromTop (scaled (4));
    auto traceRow = capture.removeFromTop (scaled (20));
    liveTraceToggle.setBounds (traceRow.removeFromLeft ((traceRow.getWidth() - scaled (8)) / 2));
    traceRow.removeFromLeft (scaled (8));
    spectrogramToggle.setBounds (traceRow);
    capture.removeFromTop (scaled (4));
    // The live-preview switch belongs with what is captured and heard: beside "Polish printed notes".
    auto polishRow = capture.removeFromTop (scaled (20));
    polishToggle.setBounds (polishRow.removeFromLeft ((polishRow.getWidth() - scaled (8)) / 2));
    polishRow.removeFromLeft (scaled (8));
    livePreviewToggle.setBounds (polishRow);

    auto transpose = layoutOutCard (body, gap + scaled (26) + scaled (26) + title, "TRANSPOSE");
    layoutLabelledRow (transpose, octaveLabel, octaveSlider);
    layoutLabelledRow (transpose, semitonesLabel, semitoneSlider);

    auto detail = layoutOutCard (body, scaled (26) + scaled (22) + scaled (4) + gap + title, "DETAIL");
    auto printRow = detail.removeFromTop (scaled (26));
    printDetailLabel.setBounds (printRow.removeFromLeft (scaled (70)));
    printDetailBox.setBounds (printRow.removeFromLeft (comboFitWidth (printDetailBox, scaled (150))));
    detail.removeFromTop (scaled (4));
    cc14BitToggle.setBounds (detail.removeFromTop (scaled (22)));

    // Fixed totals and not sums of the rows, so a row added to a card above has to be added here
    // by hand.
    contentHeight = plain ? scaled (374) : scaled (320);
}
