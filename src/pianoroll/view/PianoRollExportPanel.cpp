// Overlays: the Export panel, a card the roll paints over its content that gathers the MIDI, audio
// and sketch exports, its input rules, and the MIDI writers its drag area and "Export to File..."
// use. The panel writes nothing itself: its buttons call the editor's callbacks.
#include "pianoroll/core/PianoRollEditor.h"

#include "files/midi/MpeMidiExport.h"
#include "files/midi/StandardMidiExport.h"
#include "hosting/SynthHost.h"
#include "model/NoteSequence.h"
#include "pianoroll/view/RollViewSteps.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/view/RollExportPanel.h"

#include <cmath>
#include "pianoroll/view/RollExportSteps.h"
#include "theme/PanelFit.h"

namespace
{
    // Draws the Export panel and answers its mouse and keyboard input from one set of rectangles.
    // placeExportPanel centres the panel on the roll and gives a transform that shrinks it if
    // needed; painting applies the transform and the mouse code its inverse, so both work in the
    // panel's own coordinates. The open flag lives in panelFlags, the tab, format, options and
    // drag flags in exportPanelState. While the panel is open its mouse handlers report events as
    // handled, even those that change nothing. A press on the drag area waits for
    // exportPanelMouseDrag, which writes the file, and exportPanelMouseUp arms the next drag.
    constexpr int kPanelWidth = 460, kPanelHeight = 430;
    constexpr int kHeaderHeight = 36;
    // 20 + 420 + 20 gives the panel's 460, so both margins are equal.
    constexpr int kContentInset = 20, kContentWidth = 420;
    constexpr int kFirstLine = 84, kButtonRow = 390;
    // A press must move further than this before a file is written, so a plain click on the drag
    // area exports nothing.
    constexpr int kDragThresholdPixels = 5;
    // Alpha 0xBB is 187 of 255, so the roll still shows faintly behind the panel.
    const juce::Colour kVeil (0xBB0A0A14);
    const juce::Colour kWarning (0xFFF59E0B);

    // The position is the tab number: a click on tab i stores i in exportTab, which is then
    // compared with the kExportTab constants.
    const char* const kTabNames[] = { "MIDI", "Audio", "Sketch" };
    // Painting pairs these by position with the pressure, slide and pan options, and mouseDown
    // tests the rows by the same numbers. A new order has to be made in all three places.
    const char* const kCheckboxLabels[] = { "Include Pressure (Aftertouch)", "Include Slide (CC74)", "Include Pan (CC10)" };

    /** Every rectangle of the panel, for painting and hit testing alike. */
    struct ExportPanelLayout
    {
        explicit ExportPanelLayout (juce::Rectangle<int> panel)
            : px (panel.getX()), py (panel.getY()), cx (px + kContentInset), ry (py + kFirstLine), by (py + kButtonRow) {}

        juce::Rectangle<int> panel() const { return { px, py, kPanelWidth, kPanelHeight }; }
        juce::Rectangle<int> header() const { return { px, py, kPanelWidth, kHeaderHeight }; }
        juce::Rectangle<int> close() const { return { px + 430, py + 8, 20, 20 }; }
        // Tabs are 100 wide with gaps of 6, so they start 16, 122 and 228 from the panel's left
        // edge.
        juce::Rectangle<int> tab (int i) const { return { px + 16 + 106 * i, py + 44, 100, 28 }; }
        juce::Rectangle<int> standardRow() const { return { cx, py + 106, kContentWidth, 36 }; }
        // Starts where the standard row ends, 106 + 36 = 142, so no dead strip lies between the
        // two formats. The whole row can be clicked, not just its circle.
        juce::Rectangle<int> mpeRow() const { return { cx, py + 142, kContentWidth, 42 }; }
        juce::Rectangle<int> bendValue() const { return { cx + 148, py + 212, 48, 18 }; }
        juce::Rectangle<int> bendMinus() const { return { cx + 200, py + 212, 20, 18 }; }
        juce::Rectangle<int> bendPlus() const { return { cx + 223, py + 212, 20, 18 }; }
        // Rows come every 20 pixels but are 16 high, so a click in the 4 pixels between two of
        // them toggles neither.
        juce::Rectangle<int> checkboxRow (int k) const { return { cx + 8, py + 236 + 20 * k, 214, 16 }; }
        juce::Rectangle<int> dragArea() const { return { cx, py + 328, kContentWidth, 38 }; }
        juce::Rectangle<int> cancel() const { return { cx, by, 130, 32 }; }
        // 310 + 130 = 440, the right edge of the content, as Cancel starts at its left edge.
        juce::Rectangle<int> action() const { return { px + 310, by, 130, 32 }; }

        // Members are initialised in the order declared here, whatever the constructor's list
        // says. px and py must stay first because cx, ry and by are computed from them.
        const int px, py, cx, ry, by;
    };

    void fillAndOutline (juce::Graphics& g, juce::Rectangle<int> r, float radius, juce::Colour fill, juce::Colour outline, float thickness)
    {
        const auto f = r.toFloat();
        g.setColour (fill);
        g.fillRoundedRectangle (f, radius);
        g.setColour (outline);
        g.drawRoundedRectangle (f, radius, thickness);
    }

    // Text too long for its rectangle ends in an ellipsis; that is the final true.
    void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> r, const juce::Font& font, juce::Colour colour,
               juce::Justification justification = juce::Justification::centredLeft)
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (s, r, justification, true);
    }

    // juce::String takes a plain char pointer as ASCII, so texts with bytes above 127 have to be
    // passed as UTF-8 explicitly.
    juce::String fromUtf8 (const char* s)
    {
        return juce::String (juce::CharPointer_UTF8 (s));
    }

    // The interface typeface has no beamed-notes or warning sign: both are drawn as paths in the
    // text's colour, where the text would show them.
    constexpr float kSignWidth = 12.0f;

    // x is the left edge. The drawing is 10.7 wide and so stays inside kSignWidth.
    void drawBeamedNotes (juce::Graphics& g, float x, float centreY, juce::Colour colour)
    {
        const float top = centreY - 6.0f, bottom = centreY + 4.0f;
        juce::Path notes;
        notes.addEllipse (x, bottom - 2.0f, 4.2f, 3.2f);
        notes.addEllipse (x + 6.5f, bottom - 3.0f, 4.2f, 3.2f);
        notes.addRectangle (x + 3.3f, top + 1.0f, 0.9f, bottom - top - 0.5f);
        notes.addRectangle (x + 9.8f, top, 0.9f, bottom - top - 1.5f);
        notes.addQuadrilateral (x + 3.3f, top + 1.0f, x + 10.7f, top, x + 10.7f, top + 2.2f, x + 3.3f, top + 3.2f);
        g.setColour (colour);
        g.fillPath (notes);
    }

    // x is the left edge here too; the triangle is 11 wide, within kSignWidth.
    void drawWarningSign (juce::Graphics& g, float x, float centreY, juce::Colour colour)
    {
        juce::Path triangle;
        triangle.addTriangle (x + 5.5f, centreY - 5.5f, x, centreY + 4.5f, x + 11.0f, centreY + 4.5f);
        g.setColour (colour);
        g.strokePath (triangle, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.fillRect (x + 5.0f, centreY - 2.0f, 1.1f, 3.5f);
        g.fillRect (x + 5.0f, centreY + 2.3f, 1.1f, 1.1f);
    }

    /** The sign, then the text, centred together in the area. */
    void drawSignedTextCentred (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& s, const juce::Font& font,
                                juce::Colour colour)
    {
        // A text of 100 makes 112 with the sign; around a centre of 230 the sign starts at 174 and
        // the text at 186, ending at 286. The text rectangle gets the full 112, which leaves room
        // for the rounding down of its left edge.
        const float width = kSignWidth + font.getStringWidthFloat (s);
        const float x = (float) area.getCentreX() - width / 2.0f;
        drawBeamedNotes (g, x, (float) area.getCentreY(), colour);
        text (g, s, { (int) (x + kSignWidth), area.getY(), (int) std::ceil (width), area.getHeight() }, font, colour);
    }

    /** "Export Audio..." works while an instrument can play: a hosted one, or the built-in one. */
    bool isSynthReady (GlimmerodeAudioProcessor* processor)
    {
        // The null test comes first, so a roll without a processor counts as not ready. Painting
        // and the click on the button both ask here, so the button's look and its effect follow
        // the same rule.
        return processor != nullptr
               && (processor->getSynthHost().isPluginLoaded() || processor->useBuiltInSynth.load (std::memory_order_acquire));
    }

    bool isExactlyCtrl (const juce::ModifierKeys& mods)
    {
        // Ctrl+Shift+S and Ctrl+Alt+S do not count, which leaves them to other handlers.
        return mods.isCtrlDown() && ! mods.isShiftDown() && ! mods.isAltDown();
    }

    // A roll shorter or narrower than the panel (the window's smallest sizes) shows the whole panel
    // shrunk about the roll's centre (PanelFit). A roll that holds the panel shows it at its own size.
    /** Where the panel is designed (centred on the roll at its own size) and how that maps onto the
        roll: the identity where the panel fits. */
    struct ExportPanelPlacement
    {
        juce::Rectangle<int> designed;
        juce::AffineTransform toRoll;
        bool fitted = false;

        // Turns a mouse position on the roll into the panel's own coordinates, the ones
        // ExportPanelLayout uses.
        juce::Point<int> toPanel (const juce::MouseEvent& event) const
        {
            if (! fitted)
                return event.getPosition();
            const auto p = event.position.transformedBy (toRoll.inverted());
            // floor, not a cast, because the designed panel can start left of or above the roll.
            // With a left edge at -30, x = -30.4 must become -31 and lie outside; a cast would
            // give -30, inside.
            return { (int) std::floor (p.x), (int) std::floor (p.y) };
        }
    };

    ExportPanelPlacement placeExportPanel (int rollWidth, int rollHeight)
    {
        ExportPanelPlacement placement;
        // May reach past the roll: a width of 400 gives 200 - 230 = -30 as the left edge, and the
        // fit then brings the panel back in. A roll of 1000 by 700 gives 270 and 135.
        placement.designed = { rollWidth / 2 - kPanelWidth / 2, rollHeight / 2 - kPanelHeight / 2, kPanelWidth, kPanelHeight };
        const auto fit = PanelFit::of (placement.designed.toFloat(), juce::Rectangle<int> (rollWidth, rollHeight).toFloat());
        placement.toRoll = fit.toArea;
        placement.fitted = fit.fitted;
        return placement;
    }

    ExportPanelPlacement placeExportPanel (const PianoRollEditor& roll)
    {
        return placeExportPanel (roll.getWidth(), roll.getHeight());
    }
}

//==================================================================================================
juce::Rectangle<int> RollViewSteps::getExportPanelBounds() const noexcept
{
    // The bounds as seen on the roll. A shrunk panel rarely ends on whole pixels, so its rectangle
    // is rounded outwards to contain all of it.
    const auto placement = placeExportPanel (roll);
    return placement.fitted ? placement.designed.toFloat().transformedBy (placement.toRoll).getSmallestIntegerContainer()
                            : placement.designed;
}

// Names the controls of the current tab with their places on the roll, after any shrinking. The
// conditions repeat those of paintExportPanel and exportPanelMouseDown, so a control added there
// needs an entry here. The Audio action is listed even while no instrument is ready, although a
// click on it then does nothing.
std::vector<std::pair<juce::String, juce::Rectangle<float>>> RollExportSteps::exportPanelControls() const
{
    const auto placement = placeExportPanel (roll);
    const ExportPanelLayout l (placement.designed);
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> controls;
    // Layout rectangles are in panel coordinates, so each is carried over to the roll here.
    const auto add = [&] (const juce::String& name, juce::Rectangle<int> r) { controls.emplace_back (name, r.toFloat().transformedBy (placement.toRoll)); };

    add ("close", l.close());
    for (int i = 0; i < 3; ++i)
        add (kTabNames[i], l.tab (i));
    const int tab = roll.exportPanelState->exportTab;
    if (tab == roll.kExportTabMidi)
    {
        add ("Standard MIDI", l.standardRow());
        add ("MPE MIDI", l.mpeRow());
        if (getEffectiveExportFormat() == roll.kExportMpeMidi)
        {
            add ("bend minus", l.bendMinus());
            add ("bend plus", l.bendPlus());
            for (int k = 0; k < 3; ++k)
                add (kCheckboxLabels[k], l.checkboxRow (k));
        }
        add ("drag area", l.dragArea());
    }
    add ("Cancel", l.cancel());
    add (tab == roll.kExportTabMidi ? "Export to File..." : tab == roll.kExportTabAudio ? "Export Audio..." : "Save Sketch...", l.action());
    return controls;
}

void PianoRollEditor::openExportPanelFromMenu()
{
    // Opening from the menu drops a format picked earlier and follows the output mode again. The
    // tab stays as it was last.
    exportPanelState->exportFormat = kExportFollowOutputMode;
    panelFlags.exportPanelOpen = true;
    repaint();
}

// A format picked in the panel wins. Otherwise the processor's current output mode decides, and
// without a processor it is Standard MIDI. Until a row is clicked the answer can therefore change
// while the panel is open. Painting, the drag and the export button all ask here instead of
// reading exportFormat.
int RollExportSteps::getEffectiveExportFormat() const noexcept
{
    if (roll.exportPanelState->exportFormat == roll.kExportStandardMidi || roll.exportPanelState->exportFormat == roll.kExportMpeMidi)
        return roll.exportPanelState->exportFormat;
    const bool mpeMode = roll.processor != nullptr
                         && roll.processor->midiOutputMode.load (std::memory_order_acquire) == MidiExportSource::kOutputModeMpe;
    return mpeMode ? roll.kExportMpeMidi : roll.kExportStandardMidi;
}

// Gathered anew for each export, so the file gets the notes, time signature and panel options of
// that moment.
MidiExportSource PianoRollEditor::collectMidiExportSource() const
{
    auto source = MidiExportSource::collect (*sequence, processor, TimeSignature { gridState.timeSigNumerator, gridState.timeSigDenominator });
    source.mpeOptions = exportPanelState->mpeExportOptions;
    return source;
}

juce::File PianoRollEditor::exportMidiFile()
{
    // The leading :: reaches the free function; without it the name would find this member, which
    // takes no argument.
    return ::exportMidiFile (collectMidiExportSource());
}

juce::File PianoRollEditor::exportMpeMidiFile()
{
    // The :: is needed here for the same reason as in exportMidiFile.
    return ::exportMpeMidiFile (collectMidiExportSource());
}

// whenDone may be empty. It is handed on as a copy, so it can still be called here if the drag did
// not start.
void PianoRollEditor::startExternalFileDrag (const juce::File& file, std::function<void()> whenDone)
{
    constexpr bool kTargetMayMoveFile = false;
    // On Linux the call returns at once and the drag goes on; the callback comes when it ends. A
    // drag that never started ends here.
    if (! juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, kTargetMayMoveFile, this, whenDone)
        && whenDone != nullptr)
        whenDone();
}

//==================================================================================================
bool RollExportSteps::exportPanelMouseDown (const juce::MouseEvent& event)
{
    // This is the one way out with false. While the panel is open each press counts as handled, so
    // none reaches the notes behind it.
    if (! roll.panelFlags.exportPanelOpen)
        return false;

    const auto placement = placeExportPanel (roll);
    const ExportPanelLayout layout (placement.designed);
    const auto p = placement.toPanel (event);
    const auto close = [&roll = roll] { roll.panelFlags.exportPanelOpen = false; };

    // A press outside the panel closes it just as the cross does, and goes no further.
    if (! layout.panel().contains (p) || layout.close().contains (p))
    {
        close();
        roll.repaint();
        return true;
    }

    // The tabs come before the tab contents because they are there whichever tab is shown.
    for (int i = 0; i < 3; ++i)
    {
        if (layout.tab (i).contains (p))
        {
            roll.exportPanelState->exportTab = i;
            roll.repaint();
            return true;
        }
    }

    if (roll.exportPanelState->exportTab == roll.kExportTabMidi)
    {
        // The bend and checkbox tests below need this, since those controls are drawn for MPE
        // only. With Standard MIDI a press in their places changes nothing.
        const bool mpe = getEffectiveExportFormat() == roll.kExportMpeMidi;
        auto& options = roll.exportPanelState->mpeExportOptions;

        // From here on the format is the user's own choice and no longer follows the output mode,
        // until the panel is next opened from the menu.
        if (layout.standardRow().contains (p))
            roll.exportPanelState->exportFormat = roll.kExportStandardMidi;
        else if (layout.mpeRow().contains (p))
            roll.exportPanelState->exportFormat = roll.kExportMpeMidi;
        else if (mpe && layout.bendMinus().contains (p))
            options.bendRange = juce::jlimit (MpeExportOptions::kMinBendRange, MpeExportOptions::kMaxBendRange, options.bendRange - 1);
        else if (mpe && layout.bendPlus().contains (p))
            options.bendRange = juce::jlimit (MpeExportOptions::kMinBendRange, MpeExportOptions::kMaxBendRange, options.bendRange + 1);
        else if (mpe && layout.checkboxRow (0).contains (p))
            options.includePressure = ! options.includePressure;
        else if (mpe && layout.checkboxRow (1).contains (p))
            options.includeSlide = ! options.includeSlide;
        else if (mpe && layout.checkboxRow (2).contains (p))
            options.includePan = ! options.includePan;
        else if (layout.dragArea().contains (p))
            return true;   // the drag handler turns a move into a file drag
        else if (layout.cancel().contains (p))
            close();
        else if (layout.action().contains (p))
        {
            // The callback receives a definite format, Standard or MPE, never the "follow" value.
            const int format = getEffectiveExportFormat();
            // The panel is closed and the repaint requested before the callback runs, so whatever
            // the callback opens does not meet an open panel. Nothing of the roll is touched after
            // the callback. The other two tabs keep the same order.
            close();
            roll.repaint();
            if (roll.onExportMidi)
                roll.onExportMidi (format);
            return true;
        }
    }
    else if (roll.exportPanelState->exportTab == roll.kExportTabAudio)
    {
        if (layout.cancel().contains (p))
        {
            close();
        }
        else if (layout.action().contains (p))
        {
            // Without an instrument the press has no effect and the panel stays open, matching the
            // faded button.
            if (isSynthReady (roll.processor))
            {
                close();
                roll.repaint();
                if (roll.onExportAudio)
                    roll.onExportAudio();
                return true;
            }
        }
    }
    else if (layout.cancel().contains (p))
    {
        close();
    }
    else if (layout.action().contains (p))
    {
        close();
        roll.repaint();
        if (roll.onSaveSketch)
            roll.onSaveSketch();
        return true;
    }

    // Reached after a changed option, after Cancel and after presses on empty parts of the panel.
    // The paths that return earlier have requested their own repaint, except for the drag area,
    // where nothing has changed yet.
    roll.repaint();
    return true;
}

bool RollExportSteps::exportPanelMouseMove (const juce::MouseEvent& event)
{
    if (! roll.panelFlags.exportPanelOpen)
        return false;
    // The other tabs have no drag area to highlight, but the move still counts as handled.
    if (roll.exportPanelState->exportTab != roll.kExportTabMidi)
        return true;

    const auto placement = placeExportPanel (roll);
    const ExportPanelLayout layout (placement.designed);
    const auto p = placement.toPanel (event);
    const bool hover = layout.dragArea().contains (p);
    // A repaint is requested when the pointer enters or leaves the area, not on every move inside
    // it.
    if (hover != roll.exportPanelState->exportDragHover)
    {
        roll.exportPanelState->exportDragHover = hover;
        roll.repaint();
    }

    // Outside the panel the cursor is left as it is.
    if (hover)
        roll.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else if (layout.panel().contains (p))
        roll.setMouseCursor (juce::MouseCursor::NormalCursor);
    return true;
}

// Turns a press on the drag area into a file drag, at most once per press. The panel stays open
// afterwards.
bool RollExportSteps::exportPanelMouseDrag (const juce::MouseEvent& event)
{
    if (! roll.panelFlags.exportPanelOpen)
        return false;

    const auto placement = placeExportPanel (roll);
    const ExportPanelLayout layout (placement.designed);
    // Where the press began decides, not where the pointer is now, so a drag from elsewhere that
    // crosses the area exports nothing. In a shrunk panel this point has to be mapped back just
    // like a mouse position.
    const auto pressedAt = placement.fitted ? event.mouseDownPosition.transformedBy (placement.toRoll.inverted()).toInt()
                                            : event.getMouseDownPosition();
    // exportDragStarted holds off the many drag events that follow the first, each of which would
    // otherwise write a file and start another drag. The distance must exceed the threshold: 5
    // pixels is too little, 6 is enough.
    if (roll.exportPanelState->exportTab != roll.kExportTabMidi || roll.exportPanelState->exportDragStarted || event.getDistanceFromDragStart() <= kDragThresholdPixels
        || ! layout.dragArea().contains (pressedAt))
        return true;

    // Set before the export, so an attempt that yields no file is not repeated for the rest of
    // this press.
    roll.exportPanelState->exportDragStarted = true;
    // The file is written now, with the format in force at this moment, because an external drag
    // hands over a finished file by its path.
    const auto file = getEffectiveExportFormat() == roll.kExportMpeMidi ? roll.exportMpeMidiFile() : roll.exportMidiFile();
    // No file, no drag. The callback can run once the drag has ended, by which time the roll may
    // be gone; the safe pointer is null in that case.
    if (file.existsAsFile())
        roll.startExternalFileDrag (file, [safeRoll = juce::Component::SafePointer<PianoRollEditor> (&roll)]
        {
            // The drop target had the keys during the drag; the roll's window takes them back.
            if (safeRoll != nullptr)
                if (auto* top = safeRoll->getTopLevelComponent())
                    top->grabKeyboardFocus();
        });
    return true;
}

bool RollExportSteps::exportPanelMouseUp (const juce::MouseEvent&)
{
    if (! roll.panelFlags.exportPanelOpen)
        return false;
    // Lets the next press start a drag again.
    roll.exportPanelState->exportDragStarted = false;
    return true;
}

// Escape is taken only while the panel is open, so it keeps its other uses when closed. Other keys
// return false even with the panel open and go on to whoever handles them next.
bool RollExportSteps::exportPanelKeyPressed (const juce::KeyPress& key)
{
    if (roll.panelFlags.exportPanelOpen && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        roll.panelFlags.exportPanelOpen = false;
        roll.repaint();
        return true;
    }

    // The key code is put in upper case first, so it matches whether it arrives as s or S. This
    // shortcut works with the panel closed, which opens it on the Sketch tab, or open, which
    // switches the tab.
    if (isExactlyCtrl (key.getModifiers()) && juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == 'S')
    {
        roll.exportPanelState->exportTab = roll.kExportTabSketch;
        roll.panelFlags.exportPanelOpen = true;
        roll.repaint();
        return true;
    }
    return false;
}

//==================================================================================================
void PianoRollEditor::paintExportPanel (juce::Graphics& g)
{
    auto& theme = ThemeManager::instance();
    const auto textColour = theme.getTextColour();
    const auto secondary = theme.getSecondaryTextColour();
    const auto panel = theme.getPanelColour();
    const auto contrast = theme.getContrastBackground();
    const auto inset = theme.getInsetColour();
    const auto border = theme.getBorderColour();
    const auto accent = theme.getAccentColour();
    const auto header = juce::Colour (theme.getCurrentTheme().header);
    const auto placement = placeExportPanel (*this);
    const ExportPanelLayout l (placement.designed);

    // Comes before the transform, so the veil covers the whole roll even when the panel is shrunk.
    g.fillAll (kVeil);
    // Takes the transform off again at the end of the method, so later painting is not shrunk.
    juce::Graphics::ScopedSaveState unscaled (g);
    g.addTransform (placement.toRoll);
    fillAndOutline (g, l.panel(), 8.0f, inset, border, 1.5f);

    g.setColour (header);
    g.fillRoundedRectangle (l.header().toFloat(), 8.0f);
    // Squares off the header's lower corners: the rounding has a radius of 8, and this fills the
    // lowest 8 of its 36 pixels, from 28 to 36.
    g.fillRect (l.px, l.py + 28, kPanelWidth, 8);
    g.setColour (border);
    g.drawHorizontalLine (l.py + kHeaderHeight, (float) l.px, (float) (l.px + kPanelWidth));

    text (g, "Export", { l.px + 16, l.py, 410, kHeaderHeight }, makeUiFontSemiBold (14.0f), textColour);
    text (g, fromUtf8 ("\xc3\x97"), l.close(), makeUiFontSemiBold (14.0f), secondary, juce::Justification::centred);

    for (int i = 0; i < 3; ++i)
    {
        const bool selected = exportPanelState->exportTab == i;
        fillAndOutline (g, l.tab (i), 4.0f, selected ? accent.withAlpha ((juce::uint8) 64) : panel, selected ? accent : contrast,
                        selected ? 1.2f : 1.0f);
        text (g, kTabNames[i], l.tab (i), makeUiFontSemiBold (11.0f), selected ? textColour : secondary, juce::Justification::centred);
    }

    // Each tab leaves its button text here for the end of the method, where it is drawn in white.
    // Left empty, nothing more is drawn on the button.
    juce::String actionLabel;
    if (exportPanelState->exportTab == kExportTabMidi)
    {
        const int format = RollExportSteps { *this }.getEffectiveExportFormat();
        text (g, "Format", { l.cx, l.ry, 200, 18 }, makeUiFontSemiBold (11.0f), secondary);

        // The circle is 14 across and the dot 8, inset by 3 on each side: 3 + 8 + 3 = 14.
        const auto radio = [&] (int y, bool on)
        {
            g.setColour (on ? accent : contrast);
            g.drawEllipse ((float) (l.cx + 8), (float) y, 14.0f, 14.0f, 1.5f);
            if (on)
            {
                g.setColour (accent);
                g.fillEllipse ((float) (l.cx + 11), (float) (y + 3), 8.0f, 8.0f);
            }
        };
        radio (l.py + 108, format == kExportStandardMidi);
        text (g, "Standard MIDI", { l.cx + 30, l.py + 106, 200, 18 }, makeUiFont (12.0f), textColour);
        // The Standard MIDI writer carries pitch curves as channel-1 bend only in Pitch Wheel output
        // mode; otherwise (MPE mode, or no processor) it cuts a bent note into semitone notes.
        const bool bendsOnChannelOne = processor != nullptr
                                       && processor->midiOutputMode.load (std::memory_order_acquire) == MidiExportSource::kOutputModePitchWheel;
        text (g, bendsOnChannelOne ? "Bakes pitch curves into bend events on ch1" : "Cuts pitch curves into semitone notes on ch1",
              { l.cx + 30, l.py + 122, 300, 14 }, makeUiFont (9.5f), secondary);
        radio (l.py + 144, format == kExportMpeMidi);
        text (g, "MPE MIDI", { l.cx + 30, l.py + 142, 200, 18 }, makeUiFont (12.0f), textColour);
        text (g, "Per-note expression on separate channels (MPE spec)", { l.cx + 30, l.py + 158, 350, 14 }, makeUiFont (9.5f), secondary);

        if (format == kExportMpeMidi)
        {
            g.setColour (border.withAlpha (0.4f));
            g.drawHorizontalLine (l.py + 184, (float) l.cx, (float) (l.cx + kContentWidth));
            text (g, "MPE Settings", { l.cx, l.py + 192, 200, 16 }, makeUiFontSemiBold (10.0f), secondary);
            text (g, "Pitch Bend Range:", { l.cx + 8, l.py + 212, 140, 18 }, makeUiFont (11.0f), textColour);
            fillAndOutline (g, l.bendValue(), 4.0f, panel, contrast, 1.0f);
            text (g, juce::String (exportPanelState->mpeExportOptions.bendRange) + " st", l.bendValue(), makeUiFontSemiBold (11.0f), textColour,
                  juce::Justification::centred);
            // Both entries of a braced list must have the same type, which is why the plain "+" is
            // turned into a juce::String to match the other pair.
            for (const auto& [button, glyph] : { std::make_pair (l.bendMinus(), fromUtf8 ("\xe2\x88\x92")), std::make_pair (l.bendPlus(), juce::String ("+")) })
            {
                g.setColour (panel);
                g.fillRoundedRectangle (button.toFloat(), 3.0f);
                text (g, glyph, button, makeUiFontSemiBold (12.0f), secondary, juce::Justification::centred);
            }

            // In the order of kCheckboxLabels, which the loop indexes alongside.
            const bool states[] = { exportPanelState->mpeExportOptions.includePressure, exportPanelState->mpeExportOptions.includeSlide, exportPanelState->mpeExportOptions.includePan };
            for (int k = 0; k < 3; ++k)
            {
                // The same arithmetic as checkboxRow in the layout; the two have to change
                // together or clicks miss the boxes.
                const int y = l.py + 236 + 20 * k;
                const juce::Rectangle<float> box ((float) (l.cx + 8), (float) (y + 1), 14.0f, 14.0f);
                if (states[k])
                {
                    fillAndOutline (g, box.toNearestInt(), 3.0f, accent.withAlpha ((juce::uint8) 76), accent, 1.0f);
                    juce::Path tick;
                    tick.startNewSubPath ((float) (l.cx + 11), (float) (y + 8));
                    tick.lineTo ((float) (l.cx + 14), (float) (y + 11));
                    tick.lineTo ((float) (l.cx + 19), (float) y + 4.5f);
                    g.setColour (accent);
                    g.strokePath (tick, juce::PathStrokeType (1.8f));
                }
                else
                {
                    fillAndOutline (g, box.toNearestInt(), 3.0f, panel, contrast, 1.0f);
                }
                text (g, kCheckboxLabels[k], { l.cx + 28, y, 200, 16 }, makeUiFont (11.0f), textColour);
            }
        }

        const auto drag = l.dragArea();
        fillAndOutline (g, drag, 6.0f, exportPanelState->exportDragHover ? accent.withAlpha (0.15f) : panel, exportPanelState->exportDragHover ? accent : contrast, 1.2f);
        // The leading spaces in the text set it apart from the drawn sign.
        drawSignedTextCentred (g, drag, "   Drag to your DAW", makeUiFontSemiBold (13.0f), exportPanelState->exportDragHover ? accent : secondary);

        // 0xD9 is 217 of 255, the same 0.85 the other tabs give as a float.
        fillAndOutline (g, l.action(), 5.0f, accent.withAlpha ((juce::uint8) 0xD9), accent, 1.2f);
        actionLabel = "Export to File...";
    }
    else if (exportPanelState->exportTab == kExportTabAudio)
    {
        // Read once for the whole tab, so warning, line position and button agree within one
        // painting.
        const bool ready = isSynthReady (processor);
        text (g, "Audio Export", { l.cx, l.ry, 200, 18 }, makeUiFontSemiBold (11.0f), secondary);
        text (g, "Renders your full chain - synth, effects and master level.", { l.cx + 8, l.py + 112, 350, 18 }, makeUiFont (12.0f),
              textColour);
        if (! ready)
        {
            fillAndOutline (g, { l.cx, l.py + 140, kContentWidth, 44 }, 6.0f, kWarning.withAlpha (0.2f), kWarning, 1.0f);
            drawWarningSign (g, (float) (l.cx + 12), (float) (l.py + 162), kWarning);
            // Starts after the sign and gives up the same width, so the text still ends 12 pixels
            // before the box does: 24 + 384 = 408 of 420.
            text (g, "  Load a synth to enable audio export", { l.cx + 12 + (int) kSignWidth, l.py + 140, 396 - (int) kSignWidth, 44 },
                  makeUiFontSemiBold (11.0f), kWarning);
        }
        text (g, "Format, bit depth and sample rate are chosen after Export Audio.",
              { l.cx + 8, l.py + (ready ? 148 : 200), 300, 16 }, makeUiFont (10.0f), secondary);

        fillAndOutline (g, l.action(), 5.0f, ready ? accent.withAlpha (0.85f) : panel, ready ? accent : contrast, 1.2f);
        actionLabel = "Export Audio...";
        if (! ready)
        {
            // The faded text is drawn here and the label cleared, or the end of the method would
            // write it again in white.
            text (g, actionLabel, l.action(), makeUiFontSemiBold (11.0f), secondary.withAlpha (0.4f), juce::Justification::centred);
            actionLabel.clear();
        }
    }
    else
    {
        text (g, "Sketch Export", { l.cx, l.ry, 200, 18 }, makeUiFontSemiBold (11.0f), secondary);
        text (g, "Save as .gl (native Glimmerode format)", { l.cx + 8, l.py + 112, 400, 18 }, makeUiFont (12.0f), textColour);
        text (g, "Preserves all notes, pitch curves, expression data,", { l.cx + 8, l.py + 136, 400, 14 }, makeUiFont (10.5f), secondary);
        text (g, "colors, gradients, chop settings, and CC automation.", { l.cx + 8, l.py + 152, 400, 14 }, makeUiFont (10.5f), secondary);
        fillAndOutline (g, l.action(), 5.0f, accent.withAlpha (0.85f), accent, 1.2f);
        actionLabel = "Save Sketch...";
    }

    // Cancel is the same on each tab, so it is drawn once after them.
    fillAndOutline (g, l.cancel(), 5.0f, panel, contrast, 1.0f);
    text (g, "Cancel", l.cancel(), makeUiFontSemiBold (11.0f), secondary, juce::Justification::centred);
    if (actionLabel.isNotEmpty())
        text (g, actionLabel, l.action(), makeUiFontSemiBold (11.0f), juce::Colours::white, juce::Justification::centred);
}
