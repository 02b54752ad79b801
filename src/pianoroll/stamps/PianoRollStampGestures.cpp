// Stamps, chords and scales: what the Stamp tool does with the wheel, presses, drags and releases,
// and the prompts, menus and folder reveal behind its panel's chips and cards.
#include "pianoroll/stamps/StampPanelLayout.h"

#include "model/NoteSequence.h"
#include "pianoroll/stamps/StampLibrary.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

namespace
{
// Wheel travel needed for one step. Smaller moves add up over several events: 0.1 does nothing,
// and a second 0.1 makes 0.2 and steps once.
constexpr float kWheelStep = 0.15f;
constexpr double kShortestDraggedChord = 0.25;   // a shorter drag places the default length

// The position in the list is the result, and callers use it directly as the family, chord,
// inversion or setting number. Where rectangles overlap the first wins; -1 means none was hit.
int indexHit (const std::vector<juce::Rectangle<float>>& rects, juce::Point<float> at)
{
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains (at))
            return (int) i;

    return -1;
}

// The pattern card menu's items.
enum PatternMenuAction { patternMenuRename = 1, patternMenuEditTags = 2, patternMenuDelete = 3 };
// A custom chord chip's menu items.
enum CustomChordMenuAction { customChordMenuEdit = 1, customChordMenuDelete = 2 };

/** Where the pattern of this file lies in the library's list now; -1 when it is gone. */
int findPatternIndex (const juce::File& patternFile)
{
    const auto& patterns = StampLibrary::getInstance().patterns;

    for (size_t i = 0; i < patterns.size(); ++i)
        if (patterns[i].file == patternFile)
            return (int) i;

    return -1;
}

/** A user pattern goes back to its own file; a factory one changes in memory only. */
void storeChangedPattern (PianoRollEditor& roll, StampPattern& pattern)
{
    // The write is attempted only for a user pattern, since the && stops at the factory test. When
    // it fails, the changed name or tags stay in memory and the user is told which file was not
    // written.
    if (! pattern.isFactory && ! StampLibrary::writePatternFile (pattern))
        roll.showToast ("Failed to write file:", pattern.file.getFullPathName());

    roll.repaint();
}

// The prompts behind the pattern card menu act on the file the menu was opened for: a rescan in
// between may have moved the pattern's index.

/** "Rename Pattern": a non-blank name replaces the pattern's. */
struct RenamePatternResult
{
    // The prompt is answered later, when the editor may already be deleted; the safe pointer is
    // null by then instead of dangling.
    juce::Component::SafePointer<PianoRollEditor> roll;
    juce::File patternFile;

    void operator() (bool ok, const juce::String& text) const
    {
        // The index is looked up when the answer arrives, not when the prompt opens, so a pattern
        // deleted in between gives -1 and the answer is dropped.
        const auto index = findPatternIndex (patternFile);

        if (roll == nullptr || ! ok || index < 0 || text.trim().isEmpty())
            return;

        auto& pattern = StampLibrary::getInstance().patterns[(size_t) index];
        pattern.name = text.trim();
        storeChangedPattern (*roll, pattern);
    }
};

/** "Edit Tags": the comma-separated entries, trimmed and lower-cased, replace the pattern's tags. */
struct EditPatternTagsResult
{
    juce::Component::SafePointer<PianoRollEditor> roll;
    juce::File patternFile;

    void operator() (bool ok, const juce::String& text) const
    {
        auto& library = StampLibrary::getInstance();
        const auto index = findPatternIndex (patternFile);

        // Unlike a rename, blank text is accepted here: confirming an empty field removes all the
        // pattern's tags. Cancelling leaves them alone, because this test comes before the clear.
        if (roll == nullptr || ! ok || index < 0)
            return;

        auto& pattern = library.patterns[(size_t) index];
        pattern.tags.clear();

        // Blank entries are skipped, so "Jazz, , Lo-Fi " becomes the two tags "jazz" and "lo-fi".
        for (const auto& entry : juce::StringArray::fromTokens (text, ",", {}))
            if (entry.trim().isNotEmpty())
                pattern.tags.push_back (entry.trim().toLowerCase());

        // The library's tag list is rebuilt only once the pattern has its new tags, and before the
        // repaint that storeChangedPattern asks for.
        library.rebuildTagList();
        storeChangedPattern (*roll, pattern);
    }
};

/** "Add Tag" of the Save as Pattern panel: a non-blank tag joins the pattern being saved. */
struct AddTagPromptResult
{
    juce::Component::SafePointer<PianoRollEditor> roll;
    RollStampTool* tool = nullptr;   // the roll's own: it goes with the roll

    void operator() (bool ok, const juce::String& text) const
    {
        // This test must come before any use of tool: the raw pointer is valid only as long as the
        // roll exists.
        if (roll == nullptr)
            return;

        // Cancelling or entering only spaces adds nothing. Otherwise the tag is kept as typed,
        // apart from the trimmed ends.
        if (const auto tag = text.trim(); ok && tag.isNotEmpty())
            tool->pendingPatternTags.push_back (tag);

        roll->repaint();
    }
};
} // namespace

// Text prompts and the folder reveal go through these two functions, so the tool's own code never
// opens a window directly. askText returns at once; the answer comes later through done, which is
// why the callers pass result objects that own their data.
RollStampTool::StampPrompter RollStampTool::makeDefaultStampPrompter()
{
    StampPrompter prompter;
    prompter.askText = [] (const juce::String& title, const juce::String& message, const juce::String& fieldName,
                           const juce::String& fieldLabel, const juce::String& initialText,
                           std::function<void (bool, const juce::String&)> done)
    {
        // Created with a bare new because the last argument of enterModalState hands the window to
        // the modal manager, which deletes it when it is dismissed. Don't delete it here as well.
        auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon);
        window->addTextEditor (fieldName, initialText, fieldLabel);
        // The numbers become the modal result: OK or Return gives 1, Cancel or Escape gives 0, and
        // done receives true only for 1.
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // The modal manager runs the callback before it deletes the window, so the text is still there.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([window, fieldName, done] (int result)
        {
            if (done)
                done (result == 1, window->getTextEditorContents (fieldName));
        }), true);
    };
    prompter.reveal = [] (const juce::File& folder) { folder.revealToUser(); };
    return prompter;
}

//==================================================================================================
bool RollStampTool::stampWheelMove (const juce::MouseWheelDetails& wheel, juce::ModifierKeys mods)
{
    if (roll.tool != PianoRollTool::stamp)
        return false;

    // The sign is kept while adding up, so scrolling back before a step is reached cancels earlier
    // travel: 0.1 followed by -0.1 leaves about nothing.
    stampWheelAccumulator += wheel.deltaY;

    if (std::abs (stampWheelAccumulator) < kWheelStep)
        return false;

    // One event gives at most one step, however far the wheel moved, and the remainder is dropped:
    // a sum of 0.4 steps once and starts again from 0.
    const auto step = stampWheelAccumulator > 0.0f ? 1 : -1;
    stampWheelAccumulator = 0.0f;
    const auto limitInversion = [this]
    {
        // A chord has as many positions as notes, so a triad allows 0 to 2. The inner max keeps
        // the upper limit at 0 for a chord without intervals, since jlimit needs its limits in
        // order.
        stampInversion = juce::jlimit (0, std::max (0, (int) getCurrentChord().intervals.size() - 1), stampInversion);
    };

    if (mods.isCtrlDown())
    {
        // The second addition and modulo make a step below zero wrap round, because % keeps the
        // sign in C++. With a count of n, family 0 and step -1 give -1 + n, the last family.
        stampChordFamily = ((stampChordFamily + step) % ChordFamilies::count + ChordFamilies::count) % ChordFamilies::count;
        const auto size = (int) getChordFamilyTable (stampChordFamily).size();

        // An empty family, such as the custom one before any chord is made, stays selected, but
        // there is no chord index or inversion to adjust.
        if (size == 0)
        {
            roll.repaint();
            return false;
        }

        // The position is carried over to the new family as far as it fits: index 9 in a family of
        // four becomes 3. The inversion is limited afterwards, because its range depends on the
        // chord this picks.
        stampChordIndex = juce::jlimit (0, size - 1, stampChordIndex);
        limitInversion();
    }
    else if (mods.isShiftDown())
    {
        // Inversions stop at both ends, while chords and families wrap round.
        stampInversion += step;
        limitInversion();
    }
    else
    {
        const auto size = (int) getChordFamilyTable (stampChordFamily).size();

        // Must return before the wrap below, which would otherwise divide by zero.
        if (size == 0)
        {
            roll.repaint();
            return false;
        }

        stampChordIndex = ((stampChordIndex + step) % size + size) % size;
        limitInversion();
    }

    roll.repaint();
    return true;
}

//==================================================================================================
bool RollStampTool::stampPanelMouseDown (const juce::MouseEvent& e)
{
    // Starts in the roll's coordinates, which the Save as Pattern panel and the outer bounds use,
    // and is converted to panel coordinates further down.
    auto at = e.position;

    if (roll.panelFlags.saveAsPatternOpen)
    {
        for (const auto& [rect, tag] : saveAsPatternTagBounds)
        {
            if (rect.contains (at))
            {
                // A press on a tag toggles it, ignoring case: with "Jazz" already pending, the
                // chip "jazz" removes it. The tag is captured by an initialiser because a plain
                // capture of a structured binding is not allowed before C++20.
                const auto found = std::find_if (pendingPatternTags.begin(), pendingPatternTags.end(),
                                                 [&tag = tag] (const juce::String& t) { return t.equalsIgnoreCase (tag); });

                if (found != pendingPatternTags.end())
                    pendingPatternTags.erase (found);
                else
                    pendingPatternTags.push_back (tag);

                roll.repaint();
                return true;
            }
        }

        if (saveAsPatternAddTagBounds.contains (at))
        {
            const AddTagPromptResult onAddTagResult { &this->roll, this };
            stampPrompter.askText ("Add Tag", "Enter a new tag:", "tag", "Tag", {}, onAddTagResult);
        }
        else if (saveAsPatternCancelBounds.contains (at))
        {
            closeSaveAsPatternPanel();
        }
        else if (saveAsPatternSaveBounds.contains (at))
        {
            commitSaveAsPattern();
        }

        return true;   // the panel is modal
    }

    // Empty bounds mean there is no panel to press, so the event is left to other handlers.
    if (roll.tool != PianoRollTool::stamp || stampPanelBounds.isEmpty())
        return false;

    // While the custom chord editor is open it gets the press first, wherever it lands, so this
    // comes before the test against the panel's bounds.
    if (customChordEditorOpen)
        return customChordEditorMouseDown (at.x, at.y);

    if (! stampPanelBounds.contains (at))
        return false;

    const auto l = layoutStampPanel();
    // From here on the point is in the layout's coordinates, to match its rectangles. Code that
    // needs the roll's coordinates, such as the panel drag, must read e.position instead.
    at = stampPanelFit (l.panel).toPanel (at);

    if (l.chordsTab.contains (at))
    {
        stampPanelTab = 0;
    }
    else if (l.patternsTab.contains (at))
    {
        stampPanelTab = 1;
        // Opening the tab reads the library again. The list may come back shorter, so a selected
        // index past its end is cleared before anything uses it.
        StampLibrary::getInstance().rescan();

        if (selectedPatternIndex >= StampLibrary::getInstance().getNumPatterns())
            selectedPatternIndex = -1;
    }
    else if (l.grip.contains (at))
    {
        // Only records the start of the drag; stampMouseDrag moves the panel and stampMouseUp ends
        // it.
        stampPanelDragging = true;
        stampPanelLastMouse = e.position;   // the drag follows the pointer in the roll
        return true;
    }
    else if (stampPanelTab == 1)
    {
        auto& library = StampLibrary::getInstance();

        for (const auto& [rect, tag] : patternTagChipBounds)
        {
            if (rect.contains (at))
            {
                // A chip with an empty tag, or a second press on the selected one, clears the
                // selection; another chip replaces it. The scroll goes back to 0 in both cases.
                selectedPatternTag = tag.isEmpty() || tag.equalsIgnoreCase (selectedPatternTag) ? juce::String() : tag;
                patternBrowserScroll = 0.0f;
                roll.repaint();
                return true;
            }
        }

        for (const auto& [rect, index] : patternCardBounds)
        {
            // The cards carry library indices recorded when they were laid out, so an index is
            // checked against the current count before it is used.
            if (rect.contains (at) && index < library.getNumPatterns())
            {
                if (e.mods.isPopupMenu())
                {
                    const auto& pattern = library.patterns[(size_t) index];
                    // The file is copied out and handed to the menu callback, because neither the
                    // reference nor the index is sure to hold until an item is chosen.
                    const auto file = pattern.file;
                    // A factory pattern is read-only: a change to it would live in memory only and
                    // come back at the next rescan.
                    const auto editable = ! pattern.isFactory;
                    juce::PopupMenu menu;
                    menu.addItem (patternMenuRename, "Rename...", editable);
                    menu.addItem (patternMenuEditTags, "Edit Tags...", editable);
                    menu.addSeparator();
                    menu.addItem (patternMenuDelete, "Delete", editable);
                    roll.showRollMenu (std::move (menu), e.getPosition(), 0,
                                       [&tool = *this, file] (int id) { tool.applyPatternMenuResult (id, file); });
                }
                else
                {
                    // A plain press only selects the pattern; the next press on the empty grid
                    // places it, through stampGridMouseDown.
                    selectedPatternIndex = index;
                }

                roll.repaint();
                return true;
            }
        }

        if (patternOpenFolderBounds.contains (at))
        {
            const auto folder = StampLibrary::getUserFolder();
            // Created first, so that there is a folder to show even before a pattern has been
            // saved.
            folder.createDirectory();
            stampPrompter.reveal (folder);
        }
        else if (patternRescanBounds.contains (at))
        {
            library.rescan();
            // After a rescan the same index may belong to another pattern, so the selection is
            // dropped instead of carried over.
            selectedPatternIndex = -1;
            patternBrowserScroll = 0.0f;
        }
    }
    else if (l.createButton.contains (at))
    {
        // A new chord starts with no name and only the interval 0, the root itself. The editing
        // index is -1 here, where the Edit item of the chip's menu sets the position of an
        // existing chord.
        customChordEditName = {};
        customChordEditIntervals = { 0 };
        customChordEditAllowInversions = true;
        editingCustomChordIndex = -1;
        editingChordFamily = ChordFamilies::custom;
        customChordEditorOffset = {};
        customChordEditorDragging = false;
        customChordEditorOpen = true;
    }
    else if (const auto family = indexHit (l.familyTabs, at); family >= 0)
    {
        stampChordFamily = family;
        const auto size = (int) getChordFamilyTable (family).size();
        // Family, chord and inversion are settled in that order, since each one's range depends on
        // the one before. getCurrentChord in the next line already reads the new family and index.
        stampChordIndex = size > 0 ? juce::jlimit (0, size - 1, stampChordIndex) : 0;
        stampInversion = juce::jlimit (0, std::max (0, (int) getCurrentChord().intervals.size() - 1), stampInversion);
    }
    else if (const auto chip = indexHit (l.chordChips, at); chip >= 0)
    {
        if (e.mods.isPopupMenu() && stampChordFamily == ChordFamilies::custom)
        {
            // The chip number can index customChords directly because rebuildCustomChordTable
            // keeps the table in the same order. The name is copied so that the callback can
            // recognise the chord later.
            const auto name = customChords[(size_t) chip].name;
            juce::PopupMenu menu;
            menu.addItem (customChordMenuEdit, "Edit \"" + name + "\"");
            menu.addItem (customChordMenuDelete, "Delete \"" + name + "\"");
            juce::Component::SafePointer<PianoRollEditor> safeRoll (&this->roll);
            // Runs after this method has returned, so it holds copies and a safe pointer and
            // reaches the tool through the roll, not through this.
            const auto onCustomChordMenuResult = [safeRoll, chordIndex = chip, name] (int id)
            {
                // The list may have changed while the menu was open: act only on the same chord.
                if (safeRoll == nullptr || chordIndex >= (int) safeRoll->stamp->customChords.size() || safeRoll->stamp->customChords[(size_t) chordIndex].name != name)
                    return;

                if (id == customChordMenuEdit)
                {
                    // The editor's fields are filled with copies, so changing them leaves the
                    // listed chord as it is.
                    const auto& chord = safeRoll->stamp->customChords[(size_t) chordIndex];
                    safeRoll->stamp->customChordEditName = chord.name;
                    safeRoll->stamp->customChordEditIntervals = chord.intervals;
                    safeRoll->stamp->customChordEditAllowInversions = chord.allowInversions;
                    safeRoll->stamp->editingCustomChordIndex = chordIndex;
                    safeRoll->stamp->editingChordFamily = ChordFamilies::custom;
                    safeRoll->stamp->customChordEditorOffset = {};
                    safeRoll->stamp->customChordEditorDragging = false;
                    safeRoll->stamp->customChordEditorOpen = true;
                }
                else if (id == customChordMenuDelete)
                {
                    safeRoll->stamp->deleteCustomChord (chordIndex);
                }

                safeRoll->repaint();
            };
            safeRoll->showRollMenu (std::move (menu), e.getPosition(), 0, onCustomChordMenuResult);
        }
        else
        {
            stampChordIndex = chip;
            // The new chord may have fewer notes than the last: going from four notes in inversion
            // 3 to a triad gives inversion 2.
            stampInversion = juce::jlimit (0, std::max (0, (int) getCurrentChord().intervals.size() - 1), stampInversion);
        }
    }
    else if (const auto inversion = indexHit (l.inversionChips, at); inversion >= 0)
    {
        stampInversion = inversion;
    }
    else if (l.arpSwitch.contains (at))
    {
        stampArpEnabled = ! stampArpEnabled;
    }
    else if (l.bassSwitch.contains (at))
    {
        stampBassMode = ! stampBassMode;
    }
    else if (l.includeBassSwitch.contains (at))
    {
        stampArpIncludeBass = ! stampArpIncludeBass;
    }
    else if (const auto rate = indexHit (l.rateChips, at); rate >= 0)
    {
        // The panel's first chip stands for rate kFirstPanelRate, not 0, so the offset turns a
        // chip number into the rate that buildStampChordNotes looks up.
        stampArpRate = rate + StampPanelLayout::kFirstPanelRate;
    }
    else if (const auto feel = indexHit (l.feelChips, at); feel >= 0)
    {
        stampArpMode = feel;
    }
    else if (const auto direction = indexHit (l.directionChips, at); direction >= 0)
    {
        stampArpDirection = direction;
    }
    else if (l.gateTrack.contains (at))
    {
        stampGateDragging = true;
        // The press sets the gate at once, before any drag. It is the pointer's share of the
        // track's width: a quarter of the way along gives 0.25, and the far left gives the lower
        // limit, 0.05.
        stampArpGate = juce::jlimit (0.05, 1.0, (double) ((at.x - l.gateTrack.getX()) / l.gateTrack.getWidth()));
    }

    // A press inside the panel is used up even when it hits no control, so it is reported as
    // handled.
    roll.repaint();
    return true;
}

void RollStampTool::applyPatternMenuResult (int itemId, const juce::File& patternFile)
{
    auto& library = StampLibrary::getInstance();
    // The menu answers with the file it was opened for, and its index is looked up again now; a
    // pattern that has left the list ends the action here.
    const auto index = findPatternIndex (patternFile);

    if (index < 0)
        return;

    juce::Component::SafePointer<PianoRollEditor> safeRoll (&this->roll);
    const auto& pattern = library.patterns[(size_t) index];

    if (itemId == patternMenuRename)
    {
        const auto currentName = pattern.name;   // the answer may rename the pattern at once
        stampPrompter.askText ("Rename Pattern", "Enter a new name:", "name", "Name", currentName,
                               RenamePatternResult { safeRoll, patternFile });
        return;
    }

    if (itemId == patternMenuEditTags)
    {
        // Joined with ", " for editing; EditPatternTagsResult splits at the commas and trims, so
        // unchanged text gives the same entries back.
        juce::StringArray tags;

        for (const auto& tag : pattern.tags)
            tags.add (tag);

        stampPrompter.askText ("Edit Tags", "Enter tags (comma-separated):", "tags", "Tags", tags.joinIntoString (", "),
                               EditPatternTagsResult { safeRoll, patternFile });
        return;
    }

    if (itemId == patternMenuDelete)
    {
        if (! pattern.isFactory)
            patternFile.deleteFile();

        // The erase ends the life of the pattern reference above, so nothing may read it from here
        // on. Later patterns move down by one, which is why the selected index is cleared too.
        library.patterns.erase (library.patterns.begin() + index);
        library.rebuildTagList();
        selectedPatternIndex = -1;
        this->roll.repaint();
    }
}

//==================================================================================================
void RollStampTool::stampGridMouseDown (const juce::MouseEvent& e)
{
    // Each press starts as a stamp press. The flag is set below when the press goes to existing
    // notes instead, and it hides the chord ghost until the release.
    stampOtherGesture = false;

    if (! e.mods.isLeftButtonDown())
        return;

    const auto p = RollMouseHandlers::pressPointOf (e);

    if (ShortcutRegistry::instance().isModifierHeld (ModifierBinding::kHighlightSelect, p.mods))
    {
        RollMouseHandlers { roll }.toggleNoteOrStartBox (p);
        stampOtherGesture = true;
        roll.repaint();
        return;
    }

    if (const int noteId = RollHitTestSteps { roll }.hitTestNote (p.x, p.y, false, false); noteId >= 0)
    {
        // A press on a note selects and moves notes instead of stamping over them.
        stampOtherGesture = true;

        if (p.shift())
        {
            // Shift on a selected note takes it out again. If it was the primary note, the lowest
            // remaining id takes over: removing 3 from 3, 7 and 9 makes 7 primary, and an emptied
            // selection gives -1.
            if (roll.noteSelection.selectedNoteIds.count (noteId) != 0)
            {
                roll.noteSelection.selectedNoteIds.erase (noteId);

                if (roll.noteSelection.primaryNoteId == noteId)
                    roll.noteSelection.primaryNoteId = roll.noteSelection.selectedNoteIds.empty() ? -1 : *roll.noteSelection.selectedNoteIds.begin();

                roll.repaint();
                return;
            }

            // A primary note that is not yet in the set joins it first, so extending the selection
            // keeps that note.
            if (roll.noteSelection.primaryNoteId >= 0)
                roll.noteSelection.selectedNoteIds.insert (roll.noteSelection.primaryNoteId);

            roll.noteSelection.selectedNoteIds.insert (noteId);
            roll.noteSelection.primaryNoteId = noteId;
        }
        else if (roll.noteSelection.selectedNoteIds.size() > 1 && roll.noteSelection.selectedNoteIds.count (noteId) != 0)
        {
            // Pressing one note of a larger selection keeps the selection and drags the whole
            // group; only a note outside it, or one selected alone, takes the branch below.
            roll.noteSelection.primaryNoteId = noteId;
            RollMouseHandlers { roll }.startGroupDrag (p, false);
        }
        else if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId))
        {
            roll.noteSelection.primaryNoteId = noteId;
            roll.noteSelection.selectedNoteIds = { noteId };
            // Held before the move begins, while the notes are still as they were.
            roll.sequence->holdUndoSnapshot();
            RollMouseHandlers { roll }.startNoteMove (*note, p.position(), false);
            roll.gesture->noteMoveOrigins = { { noteId, { note->noteNumber, note->startBeat } } };
            roll.gesture->noteMoveMicroOrigins = { { noteId, note->microPitch } };
        }

        roll.setMouseCursor (roll.cursors->moveCursor);
        roll.repaint();
        return;
    }

    // The anchor is always on the grid: the ghost that shows where the chord lands is snapped too.
    const auto beat = RollSnapSteps { roll }.snapBeatNonNegative (RollCoordinateSteps { roll }.xToBeat (p.x), false);
    const auto root = RollCoordinateSteps { roll }.yToPitch (p.y);

    // A pattern is placed as soon as the button goes down. A chord is not: the lines after this
    // only store the anchor, and stampMouseUp adds the notes once the length is known.
    if (stampPanelTab == 1 && selectedPatternIndex >= 0)
    {
        placeStampPattern (beat, root);
        return;
    }

    stampPressActive = true;
    stampPressBeat = beat;
    stampPressPitch = root;
    roll.repaint();
}

void RollStampTool::dragStampPanel (float x, float y)
{
    const juce::Point<float> at (x, y);
    // Each event adds only the distance since the last one, so the stored position has to be
    // updated too. Moving from 100 to 110 and then 115 adds 10 and then 5.
    stampPanelOffset += at - stampPanelLastMouse;
    stampPanelLastMouse = at;
    roll.repaint();
}

bool RollStampTool::stampMouseDrag (const juce::MouseEvent& e)
{
    if (roll.tool != PianoRollTool::stamp)
        return false;

    // Kept up to date during drags as well, because the ghost takes its length from this position.
    stampHoverPosition = e.position;

    if (dragCustomChordEditor (e.position.x, e.position.y))
        return true;

    if (stampPanelDragging)
    {
        dragStampPanel (e.position.x, e.position.y);
        return true;
    }

    if (stampGateDragging)
    {
        // A track the last paint did not lay out (the panel was hidden mid-drag) leaves the gate as it is.
        if (stampGateTrackBounds.getWidth() > 0.0f)
            stampArpGate = juce::jlimit (0.05, 1.0, (double) ((toStampPanel (e.position).x - stampGateTrackBounds.getX()) / stampGateTrackBounds.getWidth()));

        roll.repaint();
        return true;
    }

    // A pending stamp only moves its preview: the roll's later gestures (a key audition, a
    // menu's cancel) still get the same drag step.
    if (stampPressActive)
        roll.repaint();

    return false;
}

bool RollStampTool::stampMouseUp (const juce::MouseEvent& e)
{
    // Every drag flag is cleared on any release, before the early return, so none survives a
    // gesture that was not a stamp.
    customChordEditorDragging = false;
    stampPanelDragging = false;
    stampGateDragging = false;
    stampOtherGesture = false;

    if (! stampPressActive)
        return false;

    stampPressActive = false;
    // Snapped like the anchor and the ghost, Alt or not, and never before the song's start.
    const auto end = RollSnapSteps { roll }.snapBeatNonNegative (RollCoordinateSteps { roll }.xToBeat (e.position.x), false);
    // Pressing at beat 4 and releasing at 5.5 gives 1.5, which also becomes the default for later
    // chords. A release at the anchor, or to its left where the length is negative, falls back to
    // the default.
    auto length = end - stampPressBeat;

    if (length >= kShortestDraggedChord)
    {
        stampDefaultLength = length;
        roll.quickSettings.lastNoteLength = length;
    }
    else
    {
        length = stampDefaultLength;
    }

    std::vector<int> kinds;
    // Uses the same builder as the ghost; kinds receives one entry for each note, in the same
    // order, as addStampedNotes expects.
    const auto notes = buildStampChordNotes (stampPressPitch, stampPressBeat, length, &kinds);

    // The placed chord becomes the selection, so the next edit acts on it; a chord without notes
    // still ends the gesture as one undo step and leaves nothing selected.
    roll.sequence->pushUndoSnapshot();
    const auto ids = addStampedNotes (notes, kinds);
    roll.noteSelection.selectedNoteIds = std::set<int> (ids.begin(), ids.end());

    if (! ids.empty())
        roll.noteSelection.primaryNoteId = ids.front();

    roll.syncNotesFromModel();

    roll.repaint();
    return true;
}
