// The chop dialog: controls and their callbacks, the layout of both modes, painting and presses.
#include "dialogs/ChopDialog.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
const juce::Colour kGreen { 0xff4ade80 };
// Presses are offered to the header drag with this height before anything else is tested, so a
// control placed above it could lose its clicks to dragging.
constexpr float kHeaderZone = 52.0f;   // not scaled
constexpr float kModeHalfWidth = 80.0f, kModeHalfHeight = 28.0f;   // not scaled
// Indexed by the same k as the unit table in sliceCountForDivision and as divisionBounds; the
// three must keep one order.
const char* const kDivisionLabels[] = { "1/4", "1/8", "1/16", "1/32" };

void setUpLabel (juce::Label& label, const juce::String& text, juce::Font font, juce::Colour colour)
{
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setText (text, juce::dontSendNotification);
}

// Two points at the ends of the 0 to 1 range, both at value 1, make a constant curve. It is the
// starting shape of all three canvases, at the top of their value range.
std::vector<PitchPoint> flatAtOne()
{
    return { PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) };
}
} // namespace

// Each control gets its range before its callback and its starting value last, so that setting up
// the ranges triggers no preview. The speed canvas and the slices row start visible, while the
// other two canvases and the rhythm controls are added hidden for showCurveTab and setRhythmMode
// to reveal.
ChopDialog::ChopDialog()
{
    using namespace ToolDialogFrame;
    auto& theme = ThemeManager::instance();

    configureSlider (slicesSlider, sliderLook);
    slicesSlider.setRange (2.0, kMaxSlices, 1.0);
    slicesSlider.onValueChange = [this]
    {
        // Set without notification, because a text change would call slicesTyped, which sets the
        // slider that has just called this.
        slicesValue.setText (juce::String (getSlices()), juce::dontSendNotification);
        firePreview();
    };
    addAndMakeVisible (slicesSlider);
    setUpLabel (slicesLabel, "Slices", makeUiFont (15.0f), juce::Colours::white);
    addAndMakeVisible (slicesLabel);
    configureValueLabel (slicesValue, makeUiFont (13.0f), kGreen, true, juce::Colour (0xff1e293b), kGreen);
    // Stands until the slider's first asynchronous callback arrives, so it has to agree with the
    // starting value given to the slider at the end of the constructor. The gap and rate texts
    // follow the same rule.
    slicesValue.setText ("4", juce::dontSendNotification);
    slicesValue.onTextChange = [this] { slicesTyped(); };
    addAndMakeVisible (slicesValue);

    speedCanvas.setRange (0.0, 1.0);
    speedCanvas.setCurveColour (accent());
    speedCanvas.setPoints (flatAtOne());
    addAndMakeVisible (speedCanvas);

    configureSlider (gapSlider, sliderLook);
    gapSlider.setRange (0.0, 99.0, 1.0);
    gapSlider.onValueChange = [this]
    {
        gapValue.setText (juce::String (static_cast<int> (gapSlider.getValue())) + "%", juce::dontSendNotification);
        firePreview();
    };
    addAndMakeVisible (gapSlider);
    setUpLabel (gapLabel, "Gap", makeUiFont (15.0f), juce::Colours::white);
    addAndMakeVisible (gapLabel);
    configureValueLabel (gapValue, makeUiFont (13.0f), kGreen, false, juce::Colour (0xff1e293b), kGreen);
    gapValue.setText ("10%", juce::dontSendNotification);
    addAndMakeVisible (gapValue);

    velocityCanvas.setRange (0.0, 1.0);
    velocityCanvas.setCurveColour (juce::Colour (theme.getCurrentTheme().play));
    velocityCanvas.setPoints (flatAtOne());
    addChildComponent (velocityCanvas);
    gapCanvas.setRange (0.0, 1.0);
    gapCanvas.setCurveColour (theme.getAccent2Colour());
    gapCanvas.setPoints (flatAtOne());
    addChildComponent (gapCanvas);
    // The three curves share one handler: whichever is edited, the whole slicing is computed again
    // and sent out.
    for (auto* canvas : { &speedCanvas, &velocityCanvas, &gapCanvas })
        canvas->onChange = [this] { firePreview(); };

    struct ButtonSpec { GlowButton* button; const char* text; juce::uint32 glow; };
    for (const auto& spec : { ButtonSpec { &saveButton, "Save", 0xff22c55e }, ButtonSpec { &bakeButton, "Bake", 0xfff59e0b },
                              ButtonSpec { &cancelButton, "Cancel", 0xffef4444 }, ButtonSpec { &scanButton, "Scan", 0xff475569 },
                              ButtonSpec { &openButton, "Open", 0xff475569 },
                              ButtonSpec { &followButton, "Follow Curve", 0xff6366f1 } })
    {
        spec.button->setText (spec.text);
        spec.button->setGlowColour (juce::Colour (spec.glow));
        addAndMakeVisible (*spec.button);
    }
    // The loop above made every button visible; these two belong to rhythm mode and stay hidden
    // until setRhythmMode shows them.
    scanButton.setVisible (false);
    openButton.setVisible (false);
    // The dialog neither applies nor closes anything itself here. It only passes the press to the
    // owner, and a callback that was not installed is skipped.
    saveButton.onClick = [this] { if (onApply) onApply(); };
    bakeButton.onClick = [this] { if (onBake) onBake(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };
    followButton.onClick = [this]
    {
        // Flipped before firePreview, so that the positions are computed with the new setting
        // already in place.
        followCurve = ! followCurve;
        firePreview();
        repaint();
    };
    scanButton.onClick = [this]
    {
        // The order matters: the rhythms are loaded first, the list is then rebuilt, and the
        // preview goes out last.
        loadUserRhythms();
        refreshRhythmList();
        firePreview();
    };
    openButton.onClick = []
    {
        // The folder is created on first use, so that there is something to show in the file
        // manager.
        const auto folder = getRhythmsFolder();
        if (! folder.isDirectory())
            folder.createDirectory();
        folder.revealToUser();
    };

    configureSlider (rateSlider, sliderLook);
    rateSlider.setRange (0.1, 8.0, 0.1);
    rateSlider.onValueChange = [this]
    {
        // rateValue is the rate that counts, not the slider's position. Moving the slider
        // overwrites it with a multiple of 0.1, while rateTyped can store a finer value.
        rateValue = rateSlider.getValue();
        rateValueLabel.setText (juce::String (rateValue, 1) + "x", juce::dontSendNotification);
        firePreview();
    };
    addChildComponent (rateSlider);
    setUpLabel (rateLabel, "Rate", makeUiFontSemiBold (11.0f), juce::Colour (0xff94a3b8));
    addChildComponent (rateLabel);
    configureValueLabel (rateValueLabel, makeUiFontSemiBold (11.0f), juce::Colours::white, false,
                         juce::Colour (0xff1e293b), juce::Colours::white);
    // A double click starts editing, a single click does not, and losing the focus keeps the typed
    // text instead of discarding it.
    rateValueLabel.setEditable (false, true, false);
    rateValueLabel.setText ("1.0x", juce::dontSendNotification);
    rateValueLabel.onTextChange = [this] { rateTyped(); };
    addChildComponent (rateValueLabel);

    viewport.setScrollBarsShown (true, false);
    // With false the viewport does not own the list, which is a member of this dialog and would
    // otherwise be deleted twice.
    viewport.setViewedComponent (&rhythmList, false);
    addChildComponent (viewport);

    // Asynchronous, so the previews come after the owner has installed its callbacks.
    slicesSlider.setValue (4.0, juce::sendNotificationAsync);
    // The slider holds its new value at once and only the callback is deferred. JUCE calls back
    // only on a real change; 10 differs from the 0 the slider has after setRange, so the callback
    // does come.
    gapSlider.setValue (10.0, juce::sendNotificationAsync);
    rateSlider.setValue (1.0, juce::sendNotificationAsync);

    buildRhythmPresets();
}

// The sliders hold plain pointers to sliderLook and the viewport one to rhythmList. Clearing them
// here, before any member is destroyed, makes the destruction order of the members irrelevant.
ChopDialog::~ChopDialog()
{
    slicesSlider.setLookAndFeel (nullptr);
    gapSlider.setLookAndFeel (nullptr);
    rateSlider.setLookAndFeel (nullptr);
    viewport.setViewedComponent (nullptr, false);
}

// Finds a button by its exact, case-sensitive caption, so changing a caption in the constructor
// also changes what callers must ask for. An unknown caption stops at the assertion in a debug
// build and yields the Cancel button in a release build.
GlowButton& ChopDialog::getButton (const juce::String& text)
{
    for (auto* button : { &saveButton, &bakeButton, &cancelButton, &scanButton, &openButton, &followButton })
        if (button->getText() == text)
            return *button;
    jassertfalse;
    return cancelButton;
}

// The single way a change reaches the owner. Controls first store their new value and then call
// this, which computes the positions afresh, keeps them in slicePositions and hands over that same
// list. Without an installed onPreview the dialog still updates itself.
void ChopDialog::firePreview()
{
    slicePositions = computeSlicePositions();
    repaint();
    if (onPreview)
        onPreview (slicePositions);
}

// Applies chopMode but does not change it, so the caller sets chopMode first. The slices and rate
// controls share one row of the layout, which is why exactly one of the two groups may be visible.
void ChopDialog::setRhythmMode()
{
    const bool rhythmMode = chopMode != 0;
    slicesSlider.setVisible (! rhythmMode);
    slicesLabel.setVisible (! rhythmMode);
    slicesValue.setVisible (! rhythmMode);
    showCurveTab();
    for (juce::Component* c : { static_cast<juce::Component*> (&viewport), static_cast<juce::Component*> (&scanButton),
                                static_cast<juce::Component*> (&openButton), static_cast<juce::Component*> (&rateSlider),
                                static_cast<juce::Component*> (&rateLabel), static_cast<juce::Component*> (&rateValueLabel) })
        c->setVisible (rhythmMode);
    if (rhythmMode)
        refreshRhythmList();
    // The two modes need different heights, so the layout has to run again after the switch.
    resized();
    repaint();
}

// The canvases lie on top of each other in the same bounds, so only the one for curveTab may show.
// The numbers follow the tab order in paintTabs: speed, gap, velocity.
void ChopDialog::showCurveTab()
{
    speedCanvas.setVisible (curveTab == 0);
    gapCanvas.setVisible (curveTab == 1);
    velocityCanvas.setVisible (curveTab == 2);
}

// How many slices of one note length fit the segment, rounded to the nearest whole number. For 4
// beats, 1/8 gives 4 / 0.5 = 8, as triplets 4 / 0.333 = 12, and dotted 4 / 0.75 = 5.33, so 5. The
// result can be below 2 or above kMaxSlices; paint and mouseDown check that range before using it.
int ChopDialog::sliceCountForDivision (int k) const
{
    // Note lengths in beats, with a quarter note as one beat.
    static constexpr double units[] = { 1.0, 0.5, 0.25, 0.125 };
    double unit = units[juce::jlimit (0, 3, k)];
    if (gridType == 1)
        unit *= 2.0 / 3.0;
    else if (gridType == 2)
        unit *= 1.5;
    if (unit <= 0.0)
        return 0;
    return static_cast<int> (std::round (segmentBeats / unit));
}

void ChopDialog::slicesTyped()
{
    // getIntValue reads the leading digits and gives 0 for text without any, which the range check
    // then drops. A number outside the range is ignored as well, not moved to the nearest limit.
    const int slices = slicesValue.getText().trimStart().getIntValue();
    if (slices >= 2 && slices <= kMaxSlices)
        slicesSlider.setValue (slices, juce::sendNotificationAsync);
}

// Takes "2.5", "2.5x" or "2.5 X" alike. Text that is no number reads as 0 and so falls outside the
// range, which leaves the old rate in force.
void ChopDialog::rateTyped()
{
    const auto text = rateValueLabel.getText().removeCharacters ("xX ");
    const double value = text.getDoubleValue();
    if (value >= 0.1 && value <= 8.0)
    {
        rateValue = value;
        // Silent, so that the slider's callback cannot replace the typed rate with its own rounded
        // one. Typing 1.23 keeps 1.23 in rateValue, while the slider snaps to 1.2 and the label
        // shows 1.2x.
        rateSlider.setValue (value, juce::dontSendNotification);
        firePreview();
    }
    // Runs for accepted and refused input alike, so the label always returns to the rate in force,
    // with one decimal and the x.
    rateValueLabel.setText (juce::String (rateValue, 1) + "x", juce::dontSendNotification);
}

// Lays everything out from top to bottom, each row starting from the one above, and finally sets
// the dialog's own height. Only the width, the scale and chopMode go into the result, not the
// current height. If px leaves sizes unchanged at scale 1, the slices mode comes to 420 high and
// the rhythm mode to 456, because its list takes 94 where the division row takes 58.
void ChopDialog::resized()
{
    const float s = ToolDialogFrame::scale();
    auto px = [s] (double n) { return ToolDialogFrame::px (n, s); };
    const int width = getWidth();
    const int M = px (12);

    modeRowY = px (54);
    scanButton.setBounds (width - 2 * px (48) - px (4) - M, modeRowY + px (16), px (48), px (22));
    openButton.setBounds (width - px (48) - M, modeRowY + px (16), px (48), px (22));
    separator1 = modeRowY + px (42);
    const int d = separator1 + px (6);

    int yR;
    if (chopMode == 0)
    {
        // Set only in slices mode; in rhythm mode the row keeps its last position, so paint and
        // the mouse handlers must check chopMode before using it.
        divideRowY = d;
        // Holds the 22 high row of cells and the line of figures that paint draws from 26 to 40
        // below the row's top.
        yR = d + px (58);
    }
    else
    {
        viewport.setBounds (M, d, width - 2 * M, px (90));
        refreshRhythmList();
        yR = d + px (4) + px (90);
    }
    layoutDivisionRow();

    const int labelWidth = px (80), valueWidth = px (50), rowHeight = px (32);
    const int sliderWidth = width - 2 * M - labelWidth - valueWidth - px (4);
    // Slices and rate lie in the same place, and setRhythmMode decides which of them shows.
    for (auto* label : { &slicesLabel, &rateLabel })
        label->setBounds (M, yR, labelWidth, rowHeight);
    for (auto* slider : { &slicesSlider, &rateSlider })
        slider->setBounds (M + labelWidth, yR, sliderWidth, rowHeight);
    for (auto* label : { &slicesValue, &rateValueLabel })
        label->setBounds (width - valueWidth - M, yR, valueWidth, rowHeight);

    separator2 = yR + rowHeight + px (4);
    const int yG = separator2 + px (6);
    gapLabel.setBounds (M, yG, labelWidth, rowHeight);
    gapSlider.setBounds (M + labelWidth, yG, sliderWidth, rowHeight);
    gapValue.setBounds (width - valueWidth - M, yG, valueWidth, rowHeight);

    const int yT = yG + rowHeight + px (4) + px (2), tabHeight = px (24);
    const int C = width - 2 * M, D = C / 3;
    // The last tab takes what the division by three leaves over, so the tabs end flush with the
    // canvas: a width of 400 gives 133, 133 and 134.
    tabBounds = { juce::Rectangle<int> (M, yT, D, tabHeight), juce::Rectangle<int> (M + D, yT, D, tabHeight),
                  juce::Rectangle<int> (M + 2 * D, yT, C - 2 * D, tabHeight) };
    const int F = static_cast<int> (px (60) * 1.6);
    for (auto* canvas : { &speedCanvas, &gapCanvas, &velocityCanvas })
        canvas->setBounds (M, yT + tabHeight, C, F);
    showCurveTab();

    separator3 = yT + tabHeight + F + px (6);
    const int yB = yT + tabHeight + F + 2 * px (6), N = px (100);
    followButton.setBounds (M, yB, px (120), px (36));
    saveButton.setBounds (width - 2 * px (6) - 3 * N - M, yB, N, px (36));
    bakeButton.setBounds (width - M - px (6) - 2 * N, yB, N, px (36));
    cancelButton.setBounds (width - M - N, yB, N, px (36));

    const int height = yB + px (36) + px (12);
    // setBounds calls resized again from within. The second pass computes the same height, since
    // it does not depend on the current one, and stops here. A layout that used getHeight() could
    // keep calling itself.
    if (height != getHeight())
        setBounds (getX(), getY(), width, height);
}

// The grid cells have a fixed width and the four division cells share the rest. At scale 1 with a
// margin of 12 and a width of 520, x0 is 104 and J is (520 - 12 - 104 - 10 - 132) / 4 = 65.5, so
// the last grid cell ends at 508, exactly the right margin. Painting and hit tests use these same
// rectangles.
void ChopDialog::layoutDivisionRow()
{
    const float t = ToolDialogFrame::scale();
    const float M = static_cast<float> (ToolDialogFrame::px (12, t));
    const float x0 = 92.0f * t + M;
    const float J = (static_cast<float> (getWidth()) - M - x0 - 10.0f * t - 132.0f * t) / 4.0f;
    const float y = static_cast<float> (divideRowY), h = 22.0f * t;
    for (int k = 0; k < 4; ++k)
        divisionBounds[static_cast<size_t> (k)] = { x0 + J * static_cast<float> (k), y, J, h };
    for (int k = 0; k < 3; ++k)
        gridBounds[static_cast<size_t> (k)] = { x0 + 4.0f * J + 10.0f * t + 44.0f * t * static_cast<float> (k), y, 44.0f * t, h };
}

// Draws adjoining cells as one bar. There must be at least one cell, ordered from left to right,
// and labels and enabled need an entry for each; a null enabled means that every cell can be
// chosen. A selected or hovered index of -1 matches none.
void ChopDialog::paintChoiceGroup (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& cells,
                                   const juce::StringArray& labels, int selected, int hovered,
                                   const std::vector<bool>* enabled) const
{
    using namespace ToolDialogFrame;
    const auto lit = accent();
    const auto first = cells.front(), last = cells.back();
    paintCellShadow (g, { first.getX() + 0.5f, first.getY() + 3.0f, last.getRight() - first.getX() - 1.0f,
                          first.getHeight() }, 0.0f, 0.0f, 3.5f, juce::Colour (0x55000000));
    const int count = static_cast<int> (cells.size());
    for (int i = 0; i < count; ++i)
    {
        const auto r = cells[static_cast<size_t> (i)];
        const bool isEnabled = enabled == nullptr || (*enabled)[static_cast<size_t> (i)];
        // A disabled cell is not lit even when it is the selected one.
        const bool on = isEnabled && i == selected;
        const bool left = i == 0, right = i == count - 1;
        juce::Path body;
        // The four flags round only the outer corners of the first and last cell, so the cells
        // join without notches.
        body.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 2.5f, 2.5f, left, right, left, right);
        if (on)
            g.setGradientFill (juce::ColourGradient::vertical (darkenedBy (lit, 1.1f), r.getY(), darkenedBy (lit, 1.4f),
                                                               r.getBottom()));
        else if (isEnabled && i == hovered)
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xe00c1220), r.getY(), juce::Colour (0xf0060c18),
                                                               r.getBottom()));
        else
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xe0080c14), r.getY(), juce::Colour (0xf0040810),
                                                               r.getBottom()));
        g.fillPath (body);
        // The highlight along the top edge starts after a rounded corner, or it would stick out of
        // the shape.
        const float inL = left ? 2.5f : 0.0f, inR = right ? 2.5f : 0.0f;
        // The cast selects the 0 to 255 version of withAlpha; a plain int would be ambiguous
        // between that and the 0 to 1 float version.
        g.setColour (on ? juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x2e)) : juce::Colour (0x15ffffff));
        g.fillRect (r.getX() + inL, r.getY(), r.getWidth() - inL - inR, on ? 1.2f : 1.0f);
        g.setColour (on ? darkenedBy (lit, 1.5f) : (isEnabled ? juce::Colour (0xff475569) : juce::Colour (0xff23262e)));
        g.strokePath (body, juce::PathStrokeType (0.8f));
        if (! right)
        {
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x80)));
            g.fillRect (r.getRight() - 1.0f, r.getY() + 2.0f, 1.0f, r.getHeight() - 4.0f);
        }
        g.setFont (on ? makeUiFontSemiBold (12.0f) : makeUiFont (12.0f));
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x59)));
        // The label is drawn twice: a faint white copy one pixel lower, then the real one over it.
        g.drawText (labels[i], r.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (! isEnabled ? juce::Colour (0xff3a4152) : (on ? juce::Colours::white : juce::Colour (0xff94a3b8)));
        g.drawText (labels[i], r, juce::Justification::centred, false);
    }
}

void ChopDialog::paintTabs (juce::Graphics& g) const
{
    using namespace ToolDialogFrame;
    auto& theme = ThemeManager::instance();
    // Colours and names are indexed by curveTab and must keep the order of showCurveTab and
    // tabBounds. Each colour comes from the same theme entry as its canvas's curve.
    const juce::Colour colours[] = { accent(), theme.getAccent2Colour(), juce::Colour (theme.getCurrentTheme().play) };
    const char* const names[] = { "SPEED", "GAP", "VELOCITY" };
    for (int i = 0; i < 3; ++i)
    {
        const auto r = tabBounds[static_cast<size_t> (i)].toFloat();
        // The bounds are empty until the first layout.
        if (r.isEmpty())
            continue;
        const bool on = i == curveTab, left = i == 0, right = i == 2;
        juce::Path body;
        body.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 3.0f, 3.0f, left, right, left, right);
        const auto c = colours[i];
        if (on)
            g.setGradientFill (juce::ColourGradient::vertical (darkenedBy (c, 1.1f), r.getY(), darkenedBy (c, 1.45f), r.getBottom()));
        else
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xe0080c14), r.getY(), juce::Colour (0xf0040810),
                                                               r.getBottom()));
        g.fillPath (body);
        if (on)
        {
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x2e)));
            g.fillRect (r.getX() + 3.0f, r.getY(), r.getWidth() - 6.0f, 1.2f);
        }
        g.setColour (on ? darkenedBy (c, 1.55f) : juce::Colour (0xff475569));
        g.strokePath (body, juce::PathStrokeType (0.8f));
        if (! right)
        {
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x80)));
            g.fillRect (r.getRight() - 1.0f, r.getY() + 2.0f, 1.0f, r.getHeight() - 4.0f);
        }
        g.setFont (on ? makeUiFontSemiBold (12.0f) : makeUiFont (12.0f));
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x59)));
        g.drawText (names[i], r.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (on ? juce::Colours::white : juce::Colour (0xff94a3b8));
        g.drawText (names[i], r, juce::Justification::centred, false);
    }
}

// Besides painting, this sets modeBounds, which mouseDown tests, so the toggle reacts to presses
// only once it has been painted. Its cells keep their size at every scale, while the row they
// stand in moves with it.
void ChopDialog::paintChopModeToggle (juce::Graphics& g)
{
    const float M = static_cast<float> (ToolDialogFrame::px (12, ToolDialogFrame::scale()));
    const float y = static_cast<float> (modeRowY) + 2.0f;
    modeBounds = { juce::Rectangle<float> (M, y, kModeHalfWidth, kModeHalfHeight),
                   juce::Rectangle<float> (M + kModeHalfWidth, y, kModeHalfWidth, kModeHalfHeight) };
    ToolDialogFrame::ToggleStyle style;
    style.divider = juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x80));
    style.selectedTopAlpha = 0x2e / 255.0f;
    style.labelShadow = juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x66));
    style.selectedFont = style.unselectedFont = makeUiFontSemiBold (11.0f);
    ToolDialogFrame::paintCellShadow (g, { M + 0.5f, y + 3.0f, 2.0f * kModeHalfWidth - 1.0f, kModeHalfHeight }, 0.0f,
                                      0.0f, 3.5f, juce::Colour (0x55000000));
    ToolDialogFrame::paintCells (g, { modeBounds[0], modeBounds[1] }, { "Slices", "Rhythm" }, chopMode == 0 ? 0 : 1,
                                 style);
}

void ChopDialog::paint (juce::Graphics& g)
{
    using namespace ToolDialogFrame;
    const float t = scale();
    const float w = static_cast<float> (getWidth());
    paintBackground (g, getLocalBounds().toFloat(), juce::Colour (0xf20e1220), juce::Colour (0xf2060a12), 5.0f);
    paintBorder (g, getLocalBounds().toFloat(), 5.0f, 1.0f);

    const auto titleFont = makeUiFontSemiBold (20.0f);
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    g.drawText ("Chop Generator", juce::Rectangle<float> (12.0f, static_cast<float> (px (3, t)), w - 24.0f,
                                                          static_cast<float> (px (26, t))),
                juce::Justification::centredLeft, false);
    // The hint starts 12 pixels after the title, which itself starts at 12. In a narrow dialog its
    // width stops at 0 instead of turning negative.
    const float hintX = titleFont.getStringWidthFloat ("Chop Generator") + 24.0f;
    g.setFont (makeUiFont (11.0f));
    g.setColour (juce::Colour (0xff64748b));
    g.drawText (generatorHint (ShortcutAction::chop),
                juce::Rectangle<float> (hintX, static_cast<float> (px (11, t)), juce::jmax (0.0f, w - 12.0f - hintX),
                                        static_cast<float> (px (14, t))),
                juce::Justification::centredLeft, false);
    paintGrip (g, w - 36.0f, 12.0f, 8.0f, 6.0f, 3.0f);
    g.setFont (makeUiFont (10.0f));
    g.setColour (kGreen);
    g.drawText ("Click: add  |  Right: del  |  Shift: snap",
                juce::Rectangle<float> (12.0f, static_cast<float> (px (30, t)), w - 24.0f, static_cast<float> (px (14, t))),
                juce::Justification::centredLeft, false);

    const float M = static_cast<float> (px (12, t));
    // divideRowY is positive only after a layout in slices mode.
    if (chopMode == 0 && divideRowY >= 1)
    {
        const float yD = static_cast<float> (divideRowY);
        g.setFont (makeUiFont (11.0f));
        g.setColour (juce::Colour (0xff64748b));
        g.drawText ("DIVIDE INTO", juce::Rectangle<float> (M, yD, static_cast<float> (px (88, t)), static_cast<float> (px (22, t))),
                    juce::Justification::centredLeft, false);
        std::vector<bool> enabled;
        int selected = -1;
        for (int k = 0; k < 4; ++k)
        {
            const int count = sliceCountForDivision (k);
            enabled.push_back (count >= 2 && count <= kMaxSlices);
            // The lit cell follows from the current slice count, not from the last press. With 4
            // beats and 8 slices 1/8 lights up, even when the slider set the 8. After a change to
            // triplets the counts are 6, 12, 24 and 48, and none is lit.
            if (enabled.back() && count == getSlices())
                selected = k;
        }
        paintChoiceGroup (g, { divisionBounds.begin(), divisionBounds.end() },
                          { kDivisionLabels[0], kDivisionLabels[1], kDivisionLabels[2], kDivisionLabels[3] }, selected,
                          hoveredDivision, &enabled);
        paintChoiceGroup (g, { gridBounds.begin(), gridBounds.end() }, { "Norm", "Trip", "Dot" }, gridType,
                          hoveredGridType, nullptr);

        const int K = getSlices();
        // The guard keeps a count of 0 from dividing by zero. For example, 4 beats in 8 slices are
        // 0.5 beats each, which at 120 BPM is 0.5 * 60000 / 120 = 250 ms.
        const double each = segmentBeats / juce::jmax (K, 1);
        g.setFont (makeUiFont (10.5f));
        g.setColour (juce::Colour (0xff64748b));
        g.drawText (juce::String (segmentBeats, 2) + " beats  |  " + juce::String (K) + " slices  |  " + juce::String (each, 3)
                        + " beats each  |  " + juce::String (each * 60000.0 / hostBpm, 1) + " ms at "
                        + juce::String (hostBpm, 1) + " BPM",
                    juce::Rectangle<float> (M, yD + static_cast<float> (px (26, t)), w - 2.0f * M, static_cast<float> (px (14, t))),
                    juce::Justification::centredLeft, false);
    }

    paintChopModeToggle (g);
    g.setColour (juce::Colour (0x3322c55e));
    for (const int y : { separator1, separator2, separator3 })
    {
        g.fillRect (M, static_cast<float> (y), w - 2.0f * M, 1.0f);
        g.fillRect (M, static_cast<float> (y + 2), w - 2.0f * M, 1.0f);
    }
    paintTabs (g);
}

// Tests run from the general to the particular and the first hit ends the search: header, curve
// tabs, mode toggle, then the cells that exist only in slices mode.
void ChopDialog::mouseDown (const juce::MouseEvent& event)
{
    if (headerDrag.press (*this, event, kHeaderZone))
        return;
    const auto p = event.position;
    for (int i = 0; i < 3; ++i)
        if (tabBounds[static_cast<size_t> (i)].toFloat().contains (p))
        {
            if (i != curveTab)
            {
                curveTab = i;
                showCurveTab();
                repaint();
            }
            return;
        }
    for (int mode = 0; mode < 2; ++mode)
        if (modeBounds[static_cast<size_t> (mode)].contains (p))
        {
            // Must come before setRhythmMode, which reads it. The preview goes out last, when the
            // new mode is fully in place.
            chopMode = mode;
            setRhythmMode();
            resized();
            firePreview();
            return;
        }
    // The division and grid rectangles keep their places in rhythm mode although nothing is
    // painted there, so without this a press could hit an invisible cell.
    if (chopMode != 0)
        return;
    for (int k = 0; k < 3; ++k)
        if (gridBounds[static_cast<size_t> (k)].contains (p))
        {
            // Changes only what the division cells stand for. The slice count stays until a
            // division is pressed, so no preview is needed.
            gridType = k;
            repaint();
            return;
        }
    for (int k = 0; k < 4; ++k)
        if (divisionBounds[static_cast<size_t> (k)].contains (p))
        {
            const int n = sliceCountForDivision (k);
            // Goes through the slider, whose callback then updates the label and the preview; a
            // count that is already set causes neither. Cells out of range, which are painted as
            // disabled, do nothing.
            if (n >= 2 && n <= kMaxSlices)
                slicesSlider.setValue (n, juce::sendNotificationAsync);
            return;
        }
}

void ChopDialog::mouseMove (const juce::MouseEvent& event)
{
    // -1 means no cell. In rhythm mode both stay at -1, which also clears a hover left over from
    // slices mode.
    int division = -1, grid = -1;
    if (chopMode == 0)
    {
        for (int k = 0; k < 4; ++k)
            if (divisionBounds[static_cast<size_t> (k)].contains (event.position))
                division = k;
        for (int k = 0; k < 3; ++k)
            if (gridBounds[static_cast<size_t> (k)].contains (event.position))
                grid = k;
    }
    // Repaints only when the pointer enters or leaves a cell, not on every movement.
    if (division != hoveredDivision || grid != hoveredGridType)
    {
        hoveredDivision = division;
        hoveredGridType = grid;
        repaint();
    }
}

void ChopDialog::mouseDrag (const juce::MouseEvent& event)
{
    // Forwarded whatever the press hit, since mouseDown keeps no record of whether headerDrag took
    // it; telling the two apart is left to headerDrag.
    headerDrag.drag (*this, event);
}

void ChopDialog::mouseUp (const juce::MouseEvent&)
{
    headerDrag.release();
}
