// Mouse handling: the presses, drags and release of the Scan Audio panel and of the spectrogram
// panel (with the scan progress card's cancel box, its menus and its offset prompt), and the Brush
// trace over the scanned spectrogram.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/AudioOffsetText.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "pianoroll/panels/PanelLayout.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "pianoroll/panels/SpectrogramNoteExtraction.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollCardBounds.h"

#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

using namespace ScanPanels;

namespace
{
// Routes the mouse through the Scan Audio panel, the scan card and the spectrogram panel, and
// collects the Brush trace. Panel state lives in ScanPanelsState, found through the editor, and
// the layout is computed anew for each event, so hit areas follow the current offset and sections.
// A press either changes a setting at once, starts a drag that dragSpectrogramPanel continues and
// releaseSpectrogramPanel ends, or opens a menu or prompt whose answer comes back through a
// callback. Changed scanner settings then need an image rebuild or a new scan of the file,
// depending on the setting.
constexpr int kTraceTimerMs = 30;
constexpr double kTraceFrameStep = 0.1, kTracePitchStep = 0.05;
// Multiplied by the layout scale before use, so the extra reach grows with the panel.
constexpr float kSliderReach = 4.0f;

// Menu ids. The FFT menu: detail + 1 for the sizes, blend mode + 7 for the blend modes.
enum SpectrogramHeaderMenuAction { headerMenuSettings = 1, headerMenuLock = 2 };
// Ids from 7 up are read as blend modes, so each detail + 1 has to stay below 7. Blend modes 0 to
// 2 use the ids 7 to 9.
enum SpectrogramFftMenuAction { fftMenuFirstBlendMode = 7 };
} // namespace

//==================================================================================================
// Scan Audio: it takes every press while open.
void RollMouseHandlers::pressScanAudioPanel (const juce::MouseEvent& e)
{
    auto& state = ScanPanelsState::of (roll);
    const auto l = layoutScanAudioPanel (roll.getLocalBounds(), roll.processor);
    const auto at = inPanel (RollPanel::scanAudio, e).position;
    // Both ways out of the panel share this. The open flag and the button bounds are reset before
    // closeScanAudioPanel runs, with startScan telling it whether to begin a scan.
    const auto close = [this] (bool startScan)
    {
        roll.panelFlags.scanAudioPanelOpen = false;
        roll.cardBounds->scanAudioButtonBounds = {};
        ScanPanels::closeScanAudioPanel (roll, roll.processor, startScan);
    };

    if (! l.tempoSwitchHit.isEmpty() && l.tempoSwitchHit.contains (at))
    {
        state.scanAudioMatchTempo = ! state.scanAudioMatchTempo;
        roll.repaint();
    }
    else if (const int channel = PanelLayout::indexContaining (l.channels, at); channel >= 0)
    {
        state.scanAudioChannel = channel;
        roll.repaint();
    }
    else if (const int detail = PanelLayout::indexContaining (l.details, at); detail >= 0)
    {
        // The panel can be open without a processor; the choice of detail is then dropped.
        if (roll.processor != nullptr)
            roll.processor->getSpectrogramScanner().settings.detail = detailButtons[(size_t) detail].detail;
        roll.repaint();
    }
    else if (l.scan.contains (at))
    {
        close (true);
    }
    else if (! l.body.contains (at) || l.cancel.contains (at))
    {
        close (false);
    }
}

//==================================================================================================
// The scan card's cancel box, then the spectrogram panel.
bool RollMouseHandlers::pressScanOverlays (const juce::MouseEvent& e)
{
    if (roll.processor == nullptr)
        return false;

    auto& scanner = roll.processor->getSpectrogramScanner();
    const auto at = e.position;

    // The card's bounds alone are not enough, as they may outlast the scan, so the scanner must
    // also still be running.
    if (! roll.cardBounds->scanCancelBounds.isEmpty() && roll.cardBounds->scanCancelBounds.contains (at) && scanner.isScanning())
    {
        scanner.requestStop();
        roll.repaint();
        return true;
    }

    // A panel not painted yet takes nothing.
    if (roll.cardBounds->scanPanelBounds.isEmpty())
        return false;

    auto& state = ScanPanelsState::of (roll);
    const auto l = layoutSpectrogramPanel (RollCoordinateSteps { roll }.getGridArea(), state, scanner, UserSettings::instance().scanPanelSections,
                                           currentUiScaleFactor());
    if (! l.shown || ! l.body.contains (at))
        return false;

    // Comes before the lock test, because this menu is the way to unlock a locked panel.
    if (e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        menu.addItem (headerMenuSettings, state.spectrogramPanelCollapsed ? "Show Settings" : "Hide Settings");
        menu.addItem (headerMenuLock, roll.panelFlags.spectrogramPanelLocked ? "Unlock" : "Lock");
        // Captures the editor itself rather than this: handlers are built as short-lived
        // temporaries, and the answer arrives after the press has returned.
        roll.showRollMenu (std::move (menu), e.getPosition(), 0, [&roll = roll] (int id) { onSpectrogramPanelMenuResult (roll, id); });
        return true;
    }

    // A locked panel lets ordinary presses through to whatever the caller tries next.
    if (roll.panelFlags.spectrogramPanelLocked)
        return false;

    auto& settings = scanner.settings;
    const auto targets = targetsOf (*roll.processor, state);

    if (l.fftButton.contains (at))
    {
        juce::PopupMenu menu;
        const int detail = settings.detail;
        // The list order is a display order, while each id stays detail + 1: detail 4 comes first,
        // with id 5.
        for (const int size : { 4, 0, 1, 2, 3 })
            menu.addItem (size + 1, juce::String (SpectrogramScanner::windowSize (size)), true, detail == size);
        menu.addSeparator();
        menu.addItem (SpectrogramScanner::kDetailBlend + 1, "BLEND (multi-res 1k-8k)", true, detail == SpectrogramScanner::kDetailBlend);
        // The blend modes are offered only while blending is the current detail.
        if (detail == SpectrogramScanner::kDetailBlend)
        {
            menu.addSectionHeader ("Blend mode");
            const char* modes[] { "Sharp - resolutions must agree", "Bright - union of all", "Bands - bass long, treble short" };
            for (int m = 0; m < 3; ++m)
                menu.addItem (fftMenuFirstBlendMode + m, modes[m], true, settings.blendMode == m);
        }
        auto* owner = &scanner;
        roll.showRollMenu (std::move (menu), e.getPosition(), 0, [&roll = roll, owner] (int id) { onFftMenuResult (roll, *owner, id); });
        return true;
    }

    if (l.titleStrip.contains (at))
    {
        state.spectrogramPanelDragging = true;
        // Keeps the distance between pointer and offset, so the panel does not jump when the drag
        // begins. A press at (120, 50) with offset (20, 10) stores (100, 40); moving to (130, 55)
        // gives offset (30, 15).
        state.scanPanelGrab = at - state.spectrogramPanelOffset;
        roll.repaint();
        return true;
    }

    for (int id = 0; id < numSliderIds; ++id)
    {
        // The row reaches a little past both track ends, so a press there sets 0 or 1.
        if (! l.sliderRows[(size_t) id].expanded (kSliderReach * l.s, 0.0f).contains (at))
            continue;

        // Remembered so that the drag stays with this slider even when the pointer leaves its row.
        state.spectrogramActiveSlider = id;
        // The row decides whether the slider is hit, but the value is measured on the track. The
        // image is rebuilt only when setSliderPosition returns true.
        if (setSliderPosition (id, PanelLayout::sliderFractionAt (l.sliders[(size_t) id], at.x), targets))
            scanner.rebuildImage();
        roll.repaint();
        return true;
    }

    // Common ending for the controls below: the flags choose a rebuild of the image, a new scan of
    // the file, or only a repaint, and the result is true so that callers can return it directly.
    const auto act = [this, &scanner] (bool rebuild, bool rescanFile)
    {
        if (rebuild)
            scanner.rebuildImage();
        if (rescanFile)
            rescan (roll, scanner);
        roll.repaint();
        return true;
    };

    if (l.overlaySwitch.contains (at))
    {
        auto& user = UserSettings::instance();
        user.setScanOverlayOnTop (! user.getScanOverlayOnTop());
        return act (false, false);
    }
    if (l.traceSwitch.contains (at))
    {
        state.traceEnabled = ! state.traceEnabled;
        return act (false, false);
    }
    if (const int step = PanelLayout::indexContaining (l.octaveSteps, at); step >= 0)
    {
        // Step 0 is the down button, any other the up button. At 4 a press on up stays at 4.
        settings.octaveShift = juce::jlimit (-4, 4, settings.octaveShift + (step == 0 ? -1 : 1));
        return act (true, false);
    }
    if (const int step = PanelLayout::indexContaining (l.tuneSteps, at); step >= 0)
    {
        // Moves by 1 Hz within 420 to 460, and unlike the octave shift it needs a new scan.
        settings.tuneHz = juce::jlimit (420.0f, 460.0f, settings.tuneHz + (step == 0 ? -1.0f : 1.0f));
        return act (false, true);
    }
    if (l.channelBox.contains (at))
    {
        // Cycles 0, 1, 2 and back to 0.
        settings.channel = (settings.channel + 1) % 3;
        return act (false, true);
    }
    if (const int mode = PanelLayout::indexContaining (l.monitor, at); mode >= 0)
    {
        setMonitorMode (mode, targets);
        return act (false, false);
    }
    if (l.bpmBox.contains (at))
    {
        openSpectrogramBpmField (roll, scanner, l.bpmBox);
        return true;
    }
    if (l.offsetBox.contains (at))
    {
        askAudioOffset (roll, scanner);
        return true;
    }
    if (l.extract.contains (at))
    {
        // The notes come back as one undo step, cleaned like a voice take, and selected.
        state.extraction (roll, scanner).extractMidi ([&roll = roll] (std::vector<NoteData> notes)
        {
            // Builds a fresh handler around the editor, since the one that took the press may be
            // gone when the notes arrive.
            RollMouseHandlers { roll }.onExtractMidiFinished (std::move (notes));
        });
        return act (false, false);
    }
    if (const int section = PanelLayout::indexContaining (l.headers, at); section >= 0)
    {
        auto& user = UserSettings::instance();
        // Each section owns one bit, and the exclusive or flips just that one: with sections at 5,
        // pressing section 2 flips the bit worth 4 and leaves 1.
        user.setScanPanelSections (user.scanPanelSections ^ (1 << section));
        return act (false, false);
    }
    if (l.clear.contains (at))
    {
        // The stop is requested before the data is cleared, and playback is switched off last.
        scanner.requestStop();
        scanner.clear();
        scanner.audioPlayback.store (false, std::memory_order_release);
        return act (false, false);
    }

    // Bare panel surface still uses up the press, so it does not reach the notes underneath.
    return true;
}

//==================================================================================================
void ScanPanels::askAudioOffset (PianoRollEditor& roll, SpectrogramScanner& scanner)
{
    auto& state = ScanPanelsState::of (roll);
    // The prompt is a replaceable function kept in the panel state; the window is only the
    // default, filled in on first use.
    if (! state.askOffset)
        state.askOffset = showAudioOffsetWindow;

    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    auto* owner = &scanner;
    // The scanner pointer is used only after the editor proves to be alive. The current offset is
    // shown with two decimals.
    state.askOffset (roll, juce::String (scanner.settings.offsetBeats, 2), [safe, owner] (int result, const juce::String& text)
    {
        if (safe != nullptr)
            onAudioOffsetResult (*safe, *owner, result, text);
    });
}

void ScanPanels::onAudioOffsetResult (PianoRollEditor& roll, SpectrogramScanner& scanner, int result, const juce::String& text)
{
    // 1 is the result of the OK button; any other leaves the offset alone and skips the scan.
    if (result != 1)
        return;
    scanner.settings.offsetBeats = readAudioOffsetBeats (text.trim());
    rescan (roll, scanner);
    roll.repaint();
}

void ScanPanels::showAudioOffsetWindow (PianoRollEditor& roll, const juce::String& initialText, AudioOffsetPromptResult done)
{
    // OK and Cancel answer clicks only: Return and Escape stay with the text field.
    auto prompt = std::make_shared<juce::AlertWindow> ("Set Audio Offset", "Enter the start offset in beats.\n0 = no offset.",
                                                       juce::MessageBoxIconType::QuestionIcon, &roll);
    prompt->addTextEditor ("offset", initialText, "Beats");
    prompt->addButton ("OK", 1);
    prompt->addButton ("Cancel", 0);

    // The callback holds the shared pointer that keeps the window alive while it is open. The
    // final false stops JUCE from deleting the window on dismissal, which would free it twice.
    prompt->enterModalState (true, juce::ModalCallbackFunction::create ([prompt, done = std::move (done)] (int result) mutable
    {
        // Read first, because the pointer to the window is moved away on the next statement.
        const auto text = prompt->getTextEditorContents ("offset");
        // The modal manager still watches the window while it calls back: release it afterwards.
        juce::MessageManager::callAsync ([window = std::move (prompt)] {});
        // Runs while the window still exists, as its release waits for a later message; the text
        // is a separate copy anyway.
        done (result, text);
    }), false);
}

// A dismissed menu gives id 0, which matches neither action and only causes a repaint.
void ScanPanels::onSpectrogramPanelMenuResult (PianoRollEditor& roll, int id)
{
    if (id == headerMenuSettings)
        ScanPanelsState::of (roll).spectrogramPanelCollapsed = ! ScanPanelsState::of (roll).spectrogramPanelCollapsed;
    else if (id == headerMenuLock)
        roll.panelFlags.spectrogramPanelLocked = ! roll.panelFlags.spectrogramPanelLocked;
    roll.repaint();
}

// Turns an id back into a setting: 8 becomes blend mode 1, 5 becomes detail 4, and 0, a dismissed
// menu, does nothing.
void ScanPanels::onFftMenuResult (PianoRollEditor& roll, SpectrogramScanner& scanner, int id)
{
    auto& settings = scanner.settings;
    bool changed = false;

    if (id >= fftMenuFirstBlendMode)
    {
        changed = settings.blendMode != id - fftMenuFirstBlendMode;
        settings.blendMode = id - fftMenuFirstBlendMode;
    }
    else if (id > 0)
    {
        changed = settings.detail != id - 1;
        settings.detail = id - 1;
    }

    // Picking the entry already in force does not start another scan.
    if (changed)
    {
        rescan (roll, scanner);
        roll.repaint();
    }
}

// Returns true as long as a panel or slider drag owns the mouse, even if the value did not change.
// Moving the panel takes precedence over a slider.
bool ScanPanels::dragSpectrogramPanel (PianoRollEditor& roll, SpectrogramScanner& scanner, juce::Point<float> mouse)
{
    auto& state = ScanPanelsState::of (roll);
    if (state.spectrogramPanelDragging)
    {
        state.spectrogramPanelOffset = mouse - state.scanPanelGrab;
        roll.repaint();
        return true;
    }

    if (state.spectrogramActiveSlider < 0)
        return false;

    const auto l = layoutSpectrogramPanel (RollCoordinateSteps { roll }.getGridArea(), state, scanner, UserSettings::instance().scanPanelSections,
                                           currentUiScaleFactor());
    const int id = juce::jlimit (0, numSliderIds - 1, state.spectrogramActiveSlider);
    const auto track = l.sliders[(size_t) id];
    // An empty track has no usable width to measure a fraction on, so the value is kept.
    if (! track.isEmpty() && setSliderPosition (id, PanelLayout::sliderFractionAt (track, mouse.x), targetsOf (*roll.getProcessor(), state)))
        scanner.rebuildImage();
    roll.repaint();
    return true;
}

// Must run when the button goes up: an active slider or drag flag left set would make later drags
// move the panel or the slider. -1 stands for no slider.
void ScanPanels::releaseSpectrogramPanel (PianoRollEditor& roll)
{
    auto& state = ScanPanelsState::of (roll);
    state.spectrogramActiveSlider = -1;
    state.spectrogramPanelDragging = false;
}

//==================================================================================================
bool ScanPanels::startTrace (PianoRollEditor& roll, juce::Point<float> at, juce::ModifierKeys mods)
{
    // Ctrl keeps the tool's own stroke over the image.
    if (mods.isCtrlDown() || ! RollHitTestSteps { roll }.hitTestSpectrogram (at.x, at.y))
        return false;

    // The path starts with one point, x holding the frame and y the pitch. extendTrace treats a
    // path with points as a running trace.
    auto& state = ScanPanelsState::of (roll);
    const auto position = RollHitTestSteps { roll }.pointToSpectrogramPosition (at.x, at.y);
    state.spectrogramTracePath.assign (1, { position.frame, position.pitch });
    roll.startTimer (kTraceTimerMs);
    return true;
}

// Returns nothing when no trace is running or the pointer has barely moved, so the caller can tell
// that from a trace that found no notes.
std::optional<std::vector<DetectedNote>> ScanPanels::extendTrace (PianoRollEditor& roll, SpectrogramScanner& scanner,
                                                                 juce::Point<float> mouse)
{
    auto& state = ScanPanelsState::of (roll);
    if (state.spectrogramTracePath.empty())
        return std::nullopt;

    const auto position = RollHitTestSteps { roll }.pointToSpectrogramPosition (mouse.x, mouse.y);
    const auto& last = state.spectrogramTracePath.back();
    // Either axis is enough to add a point: a move of 0.05 frames and 0.02 in pitch is skipped,
    // while 0.06 in pitch alone counts.
    if (std::abs (position.frame - last.x) <= kTraceFrameStep && std::abs (position.pitch - last.y) <= kTracePitchStep)
        return std::nullopt;

    // The reference last points into this vector and may dangle after the push, so it must not be
    // used below. The whole path, not just the new point, is traced again.
    state.spectrogramTracePath.push_back ({ position.frame, position.pitch });
    return state.extraction (roll, scanner).trace (state.spectrogramTracePath);
}
