// Core: the roll's key dispatcher. One fixed list of tests, first match wins: modes that take all
// typing (the Help overlay's search, the colour panels' name entries), Escape for the open panels,
// the tool dialogs and the sounds, the computer keyboard, the fixed Ctrl shortcuts, the rebindable
// single keys from the ShortcutRegistry, the space bar and the arrows. A key no test takes goes on
// to the parent components.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"

#include "model/NoteSequence.h"
#include "platform/HostWindowKeys.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "pianoroll/tools/RollLfoEditing.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/core/RollTickState.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/paint/RollPaintOverlays.h"
#include "pianoroll/paint/RollCurveRunner.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/view/RollExportSteps.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/tools/RollLfoCommands.h"

namespace
{
constexpr int kPitchWheelCentre = 8192;
constexpr int kMaxOctave = 8;
constexpr int kKeyboardVelocity = 100;
constexpr int kPerformWheelAxes = 4;
constexpr float kMinFitZoom = 1.0f, kMaxFitVerticalZoom = 32.0f;
constexpr double kFitMarginBeats = 2.0, kFitMarginRows = 5.0;

bool is (const juce::KeyPress& key, int keyCode, juce::ModifierKeys mods)
{
    return key == juce::KeyPress (keyCode, mods, 0);
}

bool isCtrl (const juce::KeyPress& key, int keyCode) { return is (key, keyCode, juce::ModifierKeys::ctrlModifier); }

bool isCtrlShift (const juce::KeyPress& key, int keyCode)
{
    return is (key, keyCode, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));
}

bool matches (ShortcutAction action, const juce::KeyPress& key)
{
    return ShortcutRegistry::instance().matchesKeyPress (action, key);
}

bool isPrintable (juce::juce_wchar c) { return c >= 0x20 && c <= 0x7e; }

/** Alt+1 to Alt+4 pick the curve the point gestures edit: the pitch curve (layer 0), pan (1),
    slide (3) or pressure (2), in the order X, Y, Z of the help overlay; -1 for any other key. */
int curveLayerForKey (const juce::KeyPress& key)
{
    constexpr std::pair<int, int> layers[] { { '1', 0 }, { '2', 1 }, { '3', 3 }, { '4', 2 } };
    for (const auto& [digit, layer] : layers)
        if (is (key, digit, juce::ModifierKeys::altModifier))
            return layer;
    return -1;
}

/** The action's main key, not its alternate. */
bool matchesMainKey (ShortcutAction action, const juce::KeyPress& key)
{
    const auto typed = key.getTextCharacter();
    const int bound = ShortcutRegistry::instance().getBinding (action).key;
    const int folded = (typed >= 'A' && typed <= 'Z') ? typed - 'A' + 'a' : (int) typed;
    return bound != 0 && folded == bound && matches (action, key);
}

/** Ctrl with the action's current key; never when the action has no key. */
bool isCtrlOf (ShortcutAction action, const juce::KeyPress& key)
{
    const int bound = ShortcutRegistry::instance().getBinding (action).key;
    return bound != 0 && isCtrl (key, bound);
}
} // namespace

bool PianoRollEditor::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const auto mods = key.getModifiers();
    const auto text = key.getTextCharacter();
    const bool escape = key == juce::KeyPress (juce::KeyPress::escapeKey);   // exactly: Shift+Escape is no Escape

    // The shortcut overlay's search field takes every key (the Quick Start card takes none).
    if (panelFlags.shortcutOverlayOpen)
    {
        if (helpOverlay->shortcutEditMode)
            return helpOverlay->shortcutPageKeyPressed (key);

        if (escape || text == '/' || text == '?')
        {
            panelFlags.shortcutOverlayOpen = false;
            helpOverlay->shortcutOverlayText.clear();
            helpOverlay->panelScrollOffset = 0.0f;
        }
        else if (code == juce::KeyPress::backspaceKey)
        {
            helpOverlay->shortcutOverlayText = helpOverlay->shortcutOverlayText.dropLastCharacters (1);
            helpOverlay->panelScrollOffset = 0.0f;
        }
        else if (isPrintable (text))
        {
            helpOverlay->shortcutOverlayText += juce::String::charToString (text);
            helpOverlay->panelScrollOffset = 0.0f;
        }
        else
        {
            return true;
        }

        repaint();
        return true;
    }

    // The name entries of the colour panels take every key while they are open; the Note Design
    // panel's entry comes before the Export panel's Escape, the Design panel's after it.
    if (panelFlags.noteDesignOpen && (noteDesignPanel->namingGradient || noteDesignPanel->namingDesign))
        return noteDesignPanel->noteDesignKeyPressed (key);

    if (escape && panelFlags.exportPanelOpen)
        return RollExportSteps { *this }.exportPanelKeyPressed (key);

    if (panelFlags.designPanelOpen && designPanel->themeNameEntryOpen)
        return designPanel->designPanelKeyPressed (key);

    if (escape && panelFlags.designPanelOpen)
        return designPanel->designPanelKeyPressed (key);

    if (escape && (panelFlags.cameraPanelOpen || panelFlags.recordingPanelOpen || panelFlags.setPitchPanelOpen))
    {
        // One panel per Escape, in this order.
        if (panelFlags.cameraPanelOpen) panelFlags.cameraPanelOpen = false;
        else if (panelFlags.recordingPanelOpen) recordingPanels->closeRecordingPanel();
        else RollPanelCommands { *this }.closeSetPitchPanel();
        repaint();
        return true;
    }

    // Then the floating tool dialogs: Escape cancels the first open one that offers a cancel.
    if (escape && NoteTools::cancelFirstOpenDialog (*this))
        return true;

    if (escape)
    {
        if (processor == nullptr)
            return false;

        processor->stopRequested.store (true, std::memory_order_release);
        RollCoreSteps { *this }.forgetKeyboardSounds();
        repaint();
        return true;
    }

    if (const int layer = curveLayerForKey (key); layer >= 0)
    {
        quickSettings.curveLayer = layer;
        repaint();
        return true;
    }

    if (keyboardState->keyboardMidiEnabled && processor != nullptr && ! mods.isCtrlDown())
    {
        if (code == '-' || code == juce::KeyPress::numberPadSubtract || code == '=' || code == '+' || code == juce::KeyPress::numberPadAdd)
        {
            const int step = (code == '-' || code == juce::KeyPress::numberPadSubtract) ? -1 : 1;
            if (quickSettings.keyboardOctave + step >= 0 && quickSettings.keyboardOctave + step <= kMaxOctave)
            {
                RollCoreSteps { *this }.releaseHeldKeys();
                quickSettings.keyboardOctave += step;
                repaint();
            }
            return true;
        }

        const int keyCode = (int) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);
        if (const int note = RollCoreSteps { *this }.computerKeyToMidiNote (keyCode); note >= 0 && note <= 127)
        {
            if (keyboardState->heldKeyNotes.count (keyCode) == 0)
            {
                const int channel = keyboardState->nextKeyboardChannel;
                keyboardState->nextKeyboardChannel = keyboardState->nextKeyboardChannel + 1 > 15 ? 2 : keyboardState->nextKeyboardChannel + 1;
                keyboardState->heldKeyNotes[keyCode] = note;
                keyboardState->heldKeyChannels[keyCode] = channel;
                RollCoreSteps { *this }.sendKeyboardMidi (juce::MidiMessage::pitchWheel (channel, kPitchWheelCentre));
                RollCoreSteps { *this }.sendKeyboardMidi (juce::MidiMessage::noteOn (channel, note, (juce::uint8) kKeyboardVelocity));

                if (processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire))
                    keyboardState->heldKeyStartBeats[keyCode] = playheadBeat.load (std::memory_order_acquire);

                repaint();
            }
            return true;
        }

        if ((text >= 'a' && text <= 'z') || (text >= '0' && text <= '9'))
            return true;
    }

    if (isCtrlShift (key, 'd'))
    {
        if (processor != nullptr)
        {
            processor->getSynthHost().writePluginStateToFile (
                juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("glimmerode_plugin_state.bin"));
            repaint();
        }
        return true;
    }

    if (isCtrl (key, 's'))
        return RollExportSteps { *this }.exportPanelKeyPressed (key);

    const bool undoKey = isCtrl (key, 'z');
    if (undoKey || isCtrlShift (key, 'z') || isCtrl (key, 'y'))
    {
        if (undoKey ? sequence->canUndo() : sequence->canRedo())
            RollCoreSteps { *this }.historyKey (undoKey);
        return true;
    }

    if (isCtrl (key, 'a'))
    {
        RollCoreSteps { *this }.selectAllKey();
        return true;
    }

    // The quick ramp and its dialog take their keys even when nothing is selected.
    if (matches (ShortcutAction::quickRamp, key))
    {
        if (! noteSelection.selectedNoteIds.empty())
        {
            NoteTools::reapplyRamp (*this);
            repaint();
        }
        return true;
    }

    if (isCtrlOf (ShortcutAction::quickRamp, key))
    {
        if (! noteSelection.selectedNoteIds.empty())
        {
            RollToolCommands { *this }.showRampDialog();
            repaint();
        }
        return true;
    }

    auto& toolState = getNoteToolState();

    if (is (key, 'g', juce::ModifierKeys::shiftModifier))
    {
        if (! toolPreviews->grooveDialogOpen)
            RollToolCommands { *this }.showGrooveDialog();
        return true;
    }

    if (is (key, 'q', juce::ModifierKeys::shiftModifier))
    {
        if (toolState.quantizeDialog == nullptr && ! noteSelection.selectedNoteIds.empty())
            RollToolCommands { *this }.showQuantizeDialog();
        return true;
    }

    if (is (key, 'q', {}))
    {
        if (toolState.quantizeDialog != nullptr)
        {
            // Applying closes the dialog, and with it the callback being run: call a copy.
            if (const auto apply = toolState.quantizeDialog->onApply)
                apply();
        }
        else if (! noteSelection.selectedNoteIds.empty())
        {
            RollToolCommands { *this }.quantizeRepeatOrOpen();
        }
        return true;
    }

    if (isCtrl (key, 'q') && RollCoreSteps { *this }.simplifyKey())
        return true;

    if (text == 'n' && ! mods.isCtrlDown() && RollCoreSteps { *this }.alignNotesToCurveStarts())
        return true;

    // The note tools' dialogs; each key is taken even when nothing is selected. Once a dialog has
    // applied its settings, the plain key repeats them instead of asking again.
    if (matches (ShortcutAction::strum, key))
    {
        if (noteSelection.selectedNoteIds.empty())
            return true;
        if (toolState.strumConfigured)
            NoteTools::applyStrum (*this);
        else
            RollToolCommands { *this }.showStrumDialog();
        repaint();
        return true;
    }

    if (isCtrlOf (ShortcutAction::strum, key))
    {
        if (! noteSelection.selectedNoteIds.empty())
            RollToolCommands { *this }.showStrumDialog();
        return true;
    }

    if (matches (ShortcutAction::chop, key))
    {
        if (! noteSelection.selectedNoteIds.empty())
        {
            NoteTools::chopRepeatOrOpen (*this);
            repaint();
        }
        return true;
    }

    if (isCtrlOf (ShortcutAction::chop, key))
    {
        if (! noteSelection.selectedNoteIds.empty())
            RollToolCommands { *this }.showChopDialog (-1, -1);
        return true;
    }

    if (matches (ShortcutAction::unison, key))
    {
        if (! noteSelection.selectedNoteIds.empty())
            RollToolCommands { *this }.showUnisonDialog();
        return true;
    }

    if (matches (ShortcutAction::tune, key) || isCtrlOf (ShortcutAction::tune, key))
    {
        // The plain main key repeats the last applied tuning on selected notes; the alternate key,
        // Ctrl, or points alone always ask.
        if (! noteSelection.selectedNoteIds.empty() || ! noteSelection.selectedPoints.empty())
        {
            if (matchesMainKey (ShortcutAction::tune, key) && tuningState.tuningApplied && ! noteSelection.selectedNoteIds.empty())
                RollToolCommands { *this }.repeatLastTuning();
            else
                RollToolCommands { *this }.showTuneDialog();
            repaint();
        }
        return true;
    }

    if (matches (ShortcutAction::quickJoin, key) && tool == PianoRollTool::point && noteSelection.selectedPoints.size() >= 2)
    {
        NoteTools::joinSelectedPoints (*this);
        return true;
    }

    if (isCtrl (key, 'c')) { RollCoreSteps { *this }.copyKey(); return true; }
    if (isCtrl (key, 'x')) { RollCoreSteps { *this }.cutKey(); return true; }
    if (isCtrl (key, 'v') || isCtrlShift (key, 'v')) { RollCoreSteps { *this }.pasteKey (mods.isShiftDown()); return true; }
    if (isCtrl (key, 'd')) { RollCoreSteps { *this }.deselectAllKey(); return true; }
    if (isCtrl (key, 'b')) { RollCoreSteps { *this }.duplicateAfterSelection(); return true; }

    if (is (key, 'p', juce::ModifierKeys::shiftModifier))
    {
        displaySettings.pitchPointsHidden = ! displaySettings.pitchPointsHidden;
        keyboardState->toolHintOverride = displaySettings.pitchPointsHidden ? "Pitch points hidden  |  Shift+P to show" : "Pitch points shown  |  Shift+P to hide";
        repaint();
        return true;
    }

    struct ToolKey { ShortcutAction action; PianoRollTool tool; };
    for (const auto& t : { ToolKey { ShortcutAction::toolPoint, PianoRollTool::point }, ToolKey { ShortcutAction::toolPencil, PianoRollTool::pencil },
                           ToolKey { ShortcutAction::toolSelect, PianoRollTool::select }, ToolKey { ShortcutAction::toolCut, PianoRollTool::cut },
                           ToolKey { ShortcutAction::toolBrush, PianoRollTool::brush }, ToolKey { ShortcutAction::toolStamp, PianoRollTool::stamp },
                           ToolKey { ShortcutAction::toolPerform, PianoRollTool::perform } })
        if (matches (t.action, key))
        {
            if (t.tool == PianoRollTool::pencil)
                keyboardState->previousTool = tool;
            tool = t.tool;
            keyboardState->toolHintOverride.clear();
            setMouseCursor (RollPanelCommands { *this }.getToolCursor());
            repaint();
            return true;
        }

    if ((text == 'w' || text == 'W') && tool == PianoRollTool::perform && ! mods.isCtrlDown())
    {
        // The wheel's target steps none, pressure, slide, pan (the expression the live take sends and
        // records with its pitch); its value starts again at 0.
        performTake->performExpressionTarget = (performTake->performExpressionTarget + 1) % kPerformWheelAxes;
        performTake->performExpressionValue = 0.0;
        repaint();
        return true;
    }

    if (matches (ShortcutAction::toggleHelp, key))
    {
        panelFlags.shortcutOverlayOpen = ! panelFlags.shortcutOverlayOpen;
        helpOverlay->shortcutOverlayText.clear();
        helpOverlay->helpSection = 0;
        helpOverlay->panelScrollOffset = 0.0f;
        repaint();
        return true;
    }

    if (matches (ShortcutAction::cycleFollow, key))
    {
        setFollowMode (playbackState.followMode == followOff ? followPlayhead : followOff);
        repaint();
        return true;
    }

    if (matches (ShortcutAction::zoomToFit, key))
    {
        zoomToFit();
        return true;
    }

    // In the Stamp tool Shift+Space sounds the chord; a plain Space arms the preview, then plays.
    if (code == juce::KeyPress::spaceKey && tool == PianoRollTool::stamp && processor != nullptr
        && stamp->stampSpaceKeyPressed (mods.isShiftDown()))
        return true;

    if (code == juce::KeyPress::spaceKey)
    {
        if (processor != nullptr && ! processor->outputEnabled.load (std::memory_order_acquire))
        {
            toastOutputDisabled();
            return true;
        }

        if (processor != nullptr && processor->internalPlaying.load (std::memory_order_acquire))
        {
            if (onTogglePlayback)
                onTogglePlayback (0.0);
            return true;
        }

        if (tickState->countIn.active)
        {
            tickState->countIn = {};
            repaint();
            return true;
        }

        const bool hostPlays = processor != nullptr && processor->hostPlaying.load (std::memory_order_acquire);
        const double start = RollCoreSteps { *this }.getPlaybackStartBeat();

        if (RollCoreSteps { *this }.isCountInWanted())
        {
            if (playbackState.spaceBarToDaw || ! hostPlays)
                RollCoreSteps { *this }.startCountIn (start, playbackState.spaceBarToDaw);
            else
                toastPauseHost();
        }
        else if (playbackState.spaceBarToDaw)
        {
            RollCoreSteps { *this }.handSpaceToHost();
        }
        else if (hostPlays)
        {
            toastPauseHost();
        }
        else if (onTogglePlayback)
        {
            onTogglePlayback (start);
        }
        return true;
    }

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        RollCoreSteps { *this }.deleteKey();
        return true;
    }

    if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        const double step = mods.isShiftDown() ? RollSnapSteps { *this }.getBeatsPerBar() : RollSnapSteps { *this }.getCountLengthBeats();
        RollPaintCommands { *this }.scrollByBeats ((float) (code == juce::KeyPress::leftKey ? -step : step));
        return true;
    }

    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && ! mods.isAnyModifierKeyDown())
    {
        RollPaintCommands { *this }.scrollByRows (code == juce::KeyPress::upKey ? -1.0f : 1.0f);
        return true;
    }

    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && (mods.isCtrlDown() || mods.isShiftDown()))
    {
        RollCoreSteps { *this }.transposeKey (code == juce::KeyPress::upKey, mods.isCtrlDown());
        return true;
    }

    if (matches (ShortcutAction::quickJoin, key))
    {
        if (noteSelection.selectedNoteIds.size() >= 2)
            RollToolCommands { *this }.applyJoinTransitions();
        return true;
    }

    if (isCtrlOf (ShortcutAction::quickJoin, key))
    {
        RollToolCommands { *this }.showJoinSettingsDialog();
        repaint();
        return true;
    }

    if (matches (ShortcutAction::quickLFO, key) || isCtrlOf (ShortcutAction::quickLFO, key) || matches (ShortcutAction::openLFODialog, key))
    {
        // The LFO of the selected note with the lowest id, over its first run of selected
        // segments, else its selected points' range, else the whole curve.
        // The primary note always joins the selection, also when other notes are selected.
        const bool giveStartPoint = ! matches (ShortcutAction::openLFODialog, key);
        if (noteSelection.primaryNoteId >= 0)
            noteSelection.selectedNoteIds.insert (noteSelection.primaryNoteId);

        if (noteSelection.selectedNoteIds.empty())
            return true;

        // The plain key repeats the last applied LFO once there is one; Ctrl always asks.
        if (lfoEditing->hasLastLfo && matches (ShortcutAction::quickLFO, key))
        {
            RollLfoCommands { *this }.quickApplyLfo();
            return true;
        }

        const int noteId = *noteSelection.selectedNoteIds.begin();
        syncNotesFromModel();
        const NoteData* note = RollNoteQueries { *this }.findLocalNote (noteId);

        if (note != nullptr && giveStartPoint && note->pitchPoints.size() < 2)
        {
            sequence->ensurePitchStartPoint (noteId);
            syncNotesFromModel();
            note = RollNoteQueries { *this }.findLocalNote (noteId);
        }

        if (note == nullptr || note->pitchPoints.size() <= 1)
            return true;

        int first = 0, last = (int) note->pitchPoints.size() - 1;
        const auto runs = RollNoteQueries { *this }.getSelectedSegmentRuns (noteId);

        if (! runs.empty())
        {
            first = runs.front().first;
            last = runs.front().second;
        }
        else
        {
            std::vector<int> picked;
            for (const auto& [id, index] : noteSelection.selectedPoints)
                if (id == noteId)
                    picked.push_back (index);

            if (picked.size() >= 2)
            {
                first = *std::min_element (picked.begin(), picked.end());
                last = *std::max_element (picked.begin(), picked.end());
            }
        }

        // The dialog's span covers the first run; the later runs get copies when it is applied.
        lfoEditing->lfoEditSegmentRuns = runs;
        RollLfoCommands { *this }.openPitchLfoDialog (noteId, first, last);
        return true;
    }

    if (matches (ShortcutAction::toggleOscilloscope, key))
    {
        toggleOscilloscope (mods.isShiftDown());
        return true;
    }

    if (matches (ShortcutAction::toggleReveal, key))
    {
        playbackState.revealOn = ! playbackState.revealOn;
        repaint();
        return true;
    }

    // Ctrl+Shift+R is fixed (not in the shortcut table): the rider on the primary note's curve,
    // whose animation starts again from its first frame.
    if (isCtrlShift (key, 'r'))
    {
        curveRunner->curveRunnerEnabled = ! curveRunner->curveRunnerEnabled;
        keyboardState->noteRiderClock = 0;
        repaint();
        return true;
    }

    return false;
}

bool RollHelpOverlay::shortcutPageKeyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const auto text = key.getTextCharacter();
    auto& registry = ShortcutRegistry::instance();

    if (! captureActive)
    {
        if (code == juce::KeyPress::escapeKey)
        {
            shortcutEditMode = false;
            shortcutStatus.clear();
            roll.repaint();
        }
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        captureActive = false;
        shortcutStatus.clear();
    }
    else if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && captureAlternate)
    {
        registry.clearAltKey (captureAction);
        shortcutStatus = "Removed alt key";
        UserSettings::instance().save();
        captureActive = false;
    }
    else if (text >= 0x21 && text <= 0x7e)
    {
        const auto conflict = registry.checkKeyConflict (captureAction, text);
        if (! conflict.allowed)
            return true;

        shortcutStatus = conflict.conflict ? "Unbound \"" + conflict.conflictingDisplayName + "\" (was "
                                                      + juce::String::charToString (juce::CharacterFunctions::toUpperCase (text)) + ")"
                                                : juce::String();
        if (captureAlternate)
            registry.setAltKey (captureAction, text);
        else
            registry.setKey (captureAction, text);
        UserSettings::instance().save();
        captureActive = false;
    }
    else
    {
        return true;
    }

    roll.repaint();
    return true;
}

void RollCoreSteps::historyKey (bool undo)
{
    undo ? roll.sequence->undo() : roll.sequence->redo();
    roll.loadGrooveFromSequence();
    roll.syncNotesFromModel();
    // A restored note keeps its id, so the note being edited stays the edited one (and the
    // expression editor keeps its points and handles) whenever the step left it in place. A note
    // the step took away leaves the selection too: kept there, it would come back selected with a
    // redo but not edited, and a click on it would not make it the edited note again.
    auto& selection = roll.noteSelection;
    const auto gone = [this] (int noteId) { return RollNoteQueries { roll }.findLocalNote (noteId) == nullptr; };
    const auto dropGone = [&gone] (auto& set, auto noteOf)
    {
        for (auto it = set.begin(); it != set.end();)
            it = gone (noteOf (*it)) ? set.erase (it) : std::next (it);
    };
    if (gone (selection.primaryNoteId))
        selection.primaryNoteId = -1;
    dropGone (selection.selectedNoteIds, [] (int noteId) { return noteId; });
    dropGone (selection.selectedPoints, [] (const std::pair<int, int>& point) { return point.first; });
    dropGone (selection.selectedSegments, [] (const std::pair<int, int>& segment) { return segment.first; });
    roll.repaint();
}

void RollCoreSteps::forgetKeyboardSounds()
{
    roll.gesture->auditionNote = -1;
    roll.stamp->chordPreview = {};
    roll.keyboardState->heldKeyNotes.clear();
    roll.keyboardState->heldKeyChannels.clear();
    roll.keyboardState->heldKeyStartBeats.clear();
}

void PianoRollEditor::zoomToFit()
{
    syncNotesFromModel();
    double first = 0.0, last = 0.0;
    int low = 127, high = 0;
    bool any = false;

    for (const auto& n : localNotes)
    {
        if (! noteSelection.selectedNoteIds.empty() && noteSelection.selectedNoteIds.count (n.id) == 0)
            continue;

        first = any ? std::min (first, n.startBeat) : n.startBeat;
        last = any ? std::max (last, n.endBeat()) : n.endBeat();
        low = std::min (low, n.noteNumber);
        high = std::max (high, n.noteNumber);
        for (const auto& p : n.pitchPoints)
        {
            low = std::max (0, std::min (low, n.noteNumber + (int) std::floor (p.value)));
            high = std::min (127, std::max (high, n.noteNumber + (int) std::ceil (p.value)));
        }
        any = true;
    }

    if (! any || last <= first || high < low)
        return;

    viewModel.horizontalZoom = juce::jlimit (kMinFitZoom, std::max (kMinFitZoom, RollCoreSteps { *this }.maxHorizontalZoom()), (float) (viewModel.timelineBeats / (last - first + kFitMarginBeats)));
    viewModel.verticalZoom = juce::jlimit (kMinFitZoom, kMaxFitVerticalZoom, (float) (kNumKeys / (high - low + kFitMarginRows)));
    viewModel.scrollBeat = (float) std::max (0.0, first - 1.0);
    viewModel.scrollKey = RollCoordinateSteps { *this }.clampScrollKey ((float) (125 - high));
    repaint();
}

void RollCoreSteps::handSpaceToHost()
{
    if (auto* peer = roll.getPeer())
        HostWindowKeys::postSpaceBarToHostWindow ((std::uintptr_t) peer->getNativeHandle());
}

void PianoRollEditor::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // The Point tool's snap guides show only while Ctrl or Alt is held over the grid.
    if (tool == PianoRollTool::point && paintOverlays->snapGuideVisible && ! modifiers.isCtrlDown() && ! modifiers.isAltDown())
        paintOverlays->snapGuideVisible = false;

    // Ctrl turns the Pencil into a selector for as long as it is held.
    if (tool == PianoRollTool::pencil)
        setMouseCursor (modifiers.isCtrlDown() ? cursors->selectCursor : cursors->pencilCursor);

    repaint();
}
