// Stamps, chords and scales: the Save as Pattern panel that turns selected notes into a stamp pattern.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/stamps/StampLibrary.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/stamps/RollStampTool.h"

namespace
{
// Collects the selected notes into a pending pattern, lets the user name and tag it in a
// modal-looking panel, and saves it to the stamp library. Opening fills the pending state and
// creates the name field; painting then lays out the controls and records where they show;
// committing hands the pattern to the library and closes the panel only if the save succeeds. The
// panel is designed at a fixed size, and a shared fit maps it onto the roll for drawing, for the
// name field and for the recorded bounds, so these three must use the same fit.
constexpr float kPanelWidth = 320.0f, kPanelHeight = 370.0f;
const juce::Colour kChipFill { 0xff0f0f14 }, kChipBorder { 0xff252530 }, kDimText { 0xff94a3b8 };
} // namespace

// Does nothing when no note is selected, so an open panel has at least one note behind it. The
// notes are copied at this moment, and later edits in the roll do not reach the pending pattern.
void RollStampTool::openSaveAsPatternPanel()
{
    std::vector<NoteData> chosen;

    for (const auto& note : roll.sequence->getNotes())
        if (roll.noteSelection.selectedNoteIds.count (note.id) != 0)
            chosen.push_back (note);

    if (chosen.empty())
        return;

    pendingPattern = StampPattern::fromNotes (chosen);
    pendingPatternName = {};
    pendingPatternTags.clear();
    roll.panelFlags.saveAsPatternOpen = true;

    // If a field is still there from an earlier opening, it is taken out of the roll before the
    // assignment below deletes it.
    if (patternNameField != nullptr)
        roll.removeChildComponent (patternNameField.get());

    patternNameField = std::make_unique<juce::TextEditor> ("stampName");
    auto& field = *patternNameField;
    field.setMultiLine (false);
    field.setTextToShowWhenEmpty ("Enter pattern name...", juce::Colour (0xff64748b));
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0d1117));
    field.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3d4a62));
    field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff3d4a62));
    field.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe2e8f0));
    field.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffe2e8f0));
    field.setFont (makeUiFont (12.0f));
    field.setIndents (6, 0);
    field.onTextChange = [this] { pendingPatternName = patternNameField->getText(); };
    field.onReturnKey = [this]
    {
        // The field is deleted when the panel closes; never inside its own key handler.
        juce::Component::SafePointer<PianoRollEditor> safeRoll (&this->roll);
        // The roll may be gone, or the panel closed, by the time the message is handled, so both
        // are checked at that point. The SafePointer turns null when the editor is deleted.
        juce::MessageManager::callAsync ([safeRoll] { if (safeRoll != nullptr && safeRoll->panelFlags.saveAsPatternOpen) safeRoll->stamp->commitSaveAsPattern(); });
    };
    roll.addAndMakeVisible (field);
    roll.repaint();
}

// Centres the panel in design units, before any shrinking. A roll of 1000 by 800 gives a top left
// of 340, 215. In a roll only 300 high the top is at -35, and it is the fit that brings the panel
// into view.
juce::Rectangle<float> RollStampTool::saveAsPatternPanelArea() const
{
    return { (float) roll.getWidth() / 2.0f - kPanelWidth / 2.0f, (float) roll.getHeight() / 2.0f - kPanelHeight / 2.0f, kPanelWidth, kPanelHeight };
}

// Computed from the roll's current size on each call, so nothing has to be updated when the window
// is resized.
PanelFit RollStampTool::saveAsPatternFit() const
{
    return PanelFit::of (saveAsPatternPanelArea(), roll.getLocalBounds().toFloat());
}

// Used after a successful save as well. It deletes the name field and empties the recorded bounds,
// so no control of the closed panel can still be found by position. The pending pattern itself is
// left alone until the next opening replaces it.
void RollStampTool::closeSaveAsPatternPanel()
{
    roll.panelFlags.saveAsPatternOpen = false;

    if (patternNameField != nullptr)
    {
        roll.removeChildComponent (patternNameField.get());
        patternNameField.reset();
    }

    saveAsPatternTagBounds.clear();
    saveAsPatternAddTagBounds = saveAsPatternCancelBounds = saveAsPatternSaveBounds = {};
    roll.repaint();
}

void RollStampTool::commitSaveAsPattern()
{
    auto& library = StampLibrary::getInstance();

    // The field has the last word on the name, whatever its change callback has stored so far.
    if (patternNameField != nullptr)
        pendingPatternName = patternNameField->getText();

    // An empty name is replaced by a numbered one: with 3 patterns in the library it becomes
    // "Pattern 4".
    if (pendingPatternName.isEmpty())
        pendingPatternName = "Pattern " + juce::String (library.getNumPatterns() + 1);

    pendingPattern.name = pendingPatternName;
    pendingPattern.tags = pendingPatternTags;

    if (! library.savePattern (pendingPattern))
    {
        // Nothing is listed that has no file behind it; the panel stays so the work is not lost.
        roll.showToast ("Failed to write file:", pendingPattern.file.getFullPathName());
        return;
    }

    // With the stamp tool active, the panel switches to the Patterns tab and selects the new
    // pattern, ready to be placed. This relies on savePattern adding the pattern at the end of the
    // library's list. With another tool the stamp selection is left as it was.
    if (roll.tool == PianoRollTool::stamp)
    {
        stampPanelTab = 1;
        selectedPatternIndex = library.getNumPatterns() - 1;
    }

    closeSaveAsPatternPanel();
}

// Layout happens during painting: the tag chips wrap over as many rows as they need, and the text
// lines below follow from the last row.
void PianoRollEditor::paintSaveAsPatternPanel (juce::Graphics& g)
{
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto panel = stamp->saveAsPatternPanelArea();
    const auto px = panel.getX(), py = panel.getY();
    const auto fit = stamp->saveAsPatternFit();

    g.setColour (juce::Colour (0x99000000));
    // The dimming is painted before the transform is added, so it covers the whole roll and not
    // only the fitted area.
    g.fillAll();
    // A roll too short for the panel (the window's smallest sizes) shows it shrunk, every control
    // in sight; the bounds kept for presses are where the controls show.
    juce::Graphics::ScopedSaveState shrunk (g);
    g.addTransform (fit.toArea);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf20e1220), 0.0f, py, juce::Colour (0xf2060a12), 0.0f, py + kPanelHeight, false));
    g.fillRoundedRectangle (panel, 3.0f);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (panel.reduced (0.5f), 3.0f, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (px + 3.0f, py, kPanelWidth - 6.0f, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (16.0f));
    g.drawText ("Save as Pattern", juce::Rectangle<float> (px + 20.0f, py + 16.0f, 280.0f, 18.0f), juce::Justification::centredLeft, false);

    const juce::Rectangle<float> thumb (px + 20.0f, py + 44.0f, 280.0f, 60.0f);

    // Rendered at the size of the thumbnail in design units, and only when the pattern is marked
    // as changed.
    if (stamp->pendingPattern.previewDirty)
        stamp->pendingPattern.renderPreview (280, 60);

    if (stamp->pendingPattern.previewImage.isValid())
    {
        g.setColour (juce::Colour (0xff0d1117));
        g.fillRect (thumb);
        g.drawImage (stamp->pendingPattern.previewImage, thumb);
        g.setColour (kChipBorder);
        g.drawRect (thumb, 0.5f);
    }

    g.setColour (kDimText);
    g.setFont (makeUiFont (10.0f));
    g.drawText ("Name", juce::Rectangle<float> (px + 20.0f, py + 112.0f, 280.0f, 14.0f), juce::Justification::centredLeft, false);
    const juce::Rectangle<float> nameBox (px + 20.0f, py + 128.0f, 280.0f, 24.0f);

    if (stamp->patternNameField != nullptr)
    {
        // The field is a child component and does not follow the transform on g, so it gets the
        // design bounds and the same fit separately. It is brought to the front without taking the
        // focus.
        stamp->patternNameField->setBounds (nameBox.toNearestInt());
        stamp->patternNameField->setTransform (fit.toArea);
        stamp->patternNameField->toFront (false);

        // While the name is empty, each paint puts the keyboard focus back into the field, so the
        // user can type at once. After the first character this stops. A component can take the
        // focus only while it is showing, hence the last test.
        if (stamp->pendingPatternName.isEmpty() && ! stamp->patternNameField->hasKeyboardFocus (false) && stamp->patternNameField->isShowing())
            stamp->patternNameField->grabKeyboardFocus();
    }
    else
    {
        g.setColour (juce::Colour (0xff0d1117));
        g.fillRoundedRectangle (nameBox, 4.0f);
        g.setColour (kChipBorder);
        g.drawRoundedRectangle (nameBox, 4.0f, 1.0f);
    }

    g.setColour (kDimText);
    g.setFont (makeUiFont (10.0f));
    g.drawText ("Tags", juce::Rectangle<float> (px + 20.0f, py + 160.0f, 280.0f, 14.0f), juce::Justification::centredLeft, false);

    // Tag chips, then "+ Add".
    stamp->saveAsPatternTagBounds.clear();
    float cx = px + 20.0f, rowTop = py + 176.0f;

    // Hands out the next chip rectangle and advances cx by its width and a gap of 4. Rows run from
    // 20 to 300 within the panel: at 270, a chip of 40 would end at 310, so it starts a new row 20
    // lower. A chip already at the row's start does not wrap, however wide it is.
    const auto place = [&] (float width)
    {
        if (cx + width > px + 300.0f && cx > px + 20.0f)
        {
            cx = px + 20.0f;
            rowTop += 20.0f;
        }

        const juce::Rectangle<float> r (cx, rowTop, width, 18.0f);
        cx += width + 4.0f;
        return r;
    };

    for (const auto& tag : StampLibrary::getInstance().allTags)
    {
        bool selected = false;

        // Chosen tags are matched without regard to case, so a pending tag lights up its library
        // chip even when the spelling differs in capitals.
        for (const auto& chosen : stamp->pendingPatternTags)
            selected = selected || chosen.equalsIgnoreCase (tag);

        // The width is measured in the font that will be drawn. A selected chip is semi-bold and
        // may be wider, so choosing a tag can shift the chips after it.
        const auto font = selected ? makeUiFontSemiBold (9.0f) : makeUiFont (9.0f);
        const auto r = place (font.getStringWidthFloat (tag) + 12.0f);
        g.setColour (selected ? accent.withAlpha ((juce::uint8) 0x40) : kChipFill);
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (selected ? accent : kChipBorder);
        g.drawRoundedRectangle (r, 3.0f, selected ? 1.0f : 0.5f);
        g.setColour (selected ? accent : kDimText);
        g.setFont (font);
        g.drawText (tag, r, juce::Justification::centred, false);
        // The chip is drawn at r, but the recorded bounds go through the fit, because presses come
        // in the roll's own coordinates.
        stamp->saveAsPatternTagBounds.emplace_back (fit.shown (r), tag);
    }

    // Goes through the same placement as the tags, so it follows the last one and wraps like them.
    // With no tags in the library it stands at the start of the first row.
    const auto addTag = place (makeUiFont (9.0f).getStringWidthFloat ("+ Add") + 12.0f);
    stamp->saveAsPatternAddTagBounds = fit.shown (addTag);
    g.setColour (kChipFill);
    g.fillRoundedRectangle (addTag, 3.0f);
    g.setColour (accent.withAlpha (0.5f));
    g.drawRoundedRectangle (addTag, 3.0f, 0.5f);
    g.setColour (accent.withAlpha (0.7f));
    g.setFont (makeUiFont (9.0f));
    g.drawText ("+ Add", addTag, juce::Justification::centred, false);

    // Clears the last chip row, 18 high, with a gap of 8. From here on lineTop is moved along line
    // by line, and the row of selected tags takes up space only when there are any.
    auto lineTop = rowTop + 26.0f;

    if (! stamp->pendingPatternTags.empty())
    {
        juce::StringArray tags;

        for (const auto& tag : stamp->pendingPatternTags)
            tags.add (tag);

        g.setColour (accent.withAlpha ((juce::uint8) 0x99));
        g.setFont (makeUiFont (9.0f));
        g.drawText ("Selected: " + tags.joinIntoString (", "), juce::Rectangle<float> (px + 20.0f, lineTop, 280.0f, 12.0f),
                    juce::Justification::centredLeft, true);
        lineTop += 16.0f;
    }

    g.setColour (juce::Colour (0x9994a3b8));
    g.setFont (makeUiFont (9.5f));
    g.drawText (juce::String (stamp->pendingPattern.noteCount) + " notes | " + juce::String (stamp->pendingPattern.totalBeats, 1) + " beats | "
                    + juce::String (stamp->pendingPattern.pitchSpan) + "st span",
                juce::Rectangle<float> (px + 20.0f, lineTop, 280.0f, 14.0f), juce::Justification::centredLeft, true);
    lineTop += 18.0f;
    g.setColour (accent.withAlpha ((juce::uint8) 0x73));
    g.setFont (makeUiFont (8.5f));
    g.drawText ("> Pitch curves, MPE (Pressure/Slide/Pan) & velocity saved", juce::Rectangle<float> (px + 20.0f, lineTop, 280.0f, 11.0f),
                juce::Justification::centredLeft, true);
    lineTop += 12.0f;
    g.setColour (juce::Colour (0x94a3b8).withAlpha ((juce::uint8) 0x66));
    g.drawText ("Tip: Bake LFOs | Chops | Ramps before saving to preserve them",
                juce::Rectangle<float> (px + 20.0f, lineTop, 280.0f, 11.0f), juce::Justification::centredLeft, true);

    // Two buttons of 136 with a gap of 8 and margins of 20 add up to the panel's width of 320.
    // They are measured from the panel's top, which leaves 16 below them.
    const juce::Rectangle<float> cancel (px + 20.0f, py + 324.0f, 136.0f, 30.0f), save (px + 164.0f, py + 324.0f, 136.0f, 30.0f);
    stamp->saveAsPatternCancelBounds = fit.shown (cancel);
    stamp->saveAsPatternSaveBounds = fit.shown (save);
    g.setColour (kChipFill);
    g.fillRoundedRectangle (cancel, 3.0f);
    g.setColour (kChipBorder);
    g.drawRoundedRectangle (cancel, 3.0f, 0.5f);
    g.setColour (kDimText);
    g.setFont (makeUiFont (12.0f));
    g.drawText ("Cancel", cancel, juce::Justification::centred, false);
    g.setColour (accent.withAlpha ((juce::uint8) 0x40));
    g.fillRoundedRectangle (save, 3.0f);
    g.setColour (accent);
    g.drawRoundedRectangle (save, 3.0f, 1.5f);
    g.setColour (accent.brighter (0.3f));
    g.setFont (makeUiFontSemiBold (12.0f));
    g.drawText ("Save", save, juce::Justification::centred, false);
}
