// Core: what the editor window asks of the roll (playback toggle, the status-bar hint).
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/core/PianoRollToolHints.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/core/RollTickState.h"

#include <array>

namespace
{
// Decides what a playback toggle does and which text and icon the status line shows. A toggle is
// refused, stops playback, cancels a running count-in or starts, in that order of precedence. A
// start either calls onTogglePlayback at once or fills tickState->countIn and starts the timer,
// and both ways take their beat from getPlaybackStartBeat. The processor's flags are read through
// acquire loads, while the count-in and hover texts are used here without a lock.
constexpr double kDefaultCountInBpm = 120.0;
constexpr int kStatusIconPixels = 32;

/** The status line's icon of a tool, drawn from the tool button's drawable at twice the status
    bar's 16 px so that it stays sharp up to a UI scale of 200 %; null for a tool without one. Every
    roll draws the same tool icons, so one image per tool serves them all (message thread only). */
const juce::Image* statusIconOf (const RollToolbarState& toolbar, PianoRollTool which)
{
    static std::array<juce::Image, 8> icons;
    const auto index = (size_t) which;
    // Both bounds are tested before the drawable is looked up; a negative tool value turns into a
    // huge index and is refused here too.
    if (index >= toolbar.toolIcons.size() || index >= icons.size() || toolbar.toolIcons[index] == nullptr)
        return nullptr;

    auto& image = icons[index];
    // Drawn on the first request only, so a drawable replaced later does not change the cached
    // icon.
    if (! image.isValid())
    {
        image = juce::Image (juce::Image::ARGB, kStatusIconPixels, kStatusIconPixels, true);
        juce::Graphics g (image);
        toolbar.toolIcons[index]->drawWithin (g, juce::Rectangle<float> ((float) kStatusIconPixels, (float) kStatusIconPixels),
                                              juce::RectanglePlacement::centred, 1.0f);
    }
    return &image;
}
} // namespace

void PianoRollEditor::togglePlayback()
{
    // Tested first: with the output disabled, a toggle neither stops playback nor cancels a
    // count-in.
    if (processor != nullptr && ! processor->outputEnabled.load (std::memory_order_acquire))
    {
        toastOutputDisabled();
        return;
    }

    if (processor != nullptr && processor->internalPlaying.load (std::memory_order_acquire))
    {
        // Stopping uses the same callback as starting, with 0.0 in place of a start beat.
        if (onTogglePlayback)
            onTogglePlayback (0.0);
        return;
    }

    if (tickState->countIn.active)
    {
        // Playback has not begun yet, so dropping the count-in is enough and the callback is not
        // called.
        tickState->countIn = {};
        repaint();
        return;
    }

    if (RollCoreSteps { *this }.isCountInWanted())
        RollCoreSteps { *this }.startCountIn (RollCoreSteps { *this }.getPlaybackStartBeat(), false);
    else if (onTogglePlayback)
        onTogglePlayback (RollCoreSteps { *this }.getPlaybackStartBeat());
}

double RollCoreSteps::getPlaybackStartBeat() const
{
    // An empty or reversed time range falls back to the playhead marker.
    double start = roll.toolbarState->timeRangeShown && roll.toolbarState->timeRangeStart < roll.toolbarState->timeRangeEnd ? roll.toolbarState->timeRangeStart : roll.playbackState.playheadMarkerBeat;
    const double offset = UserSettings::instance().getFollowOffset();

    // With following on and an offset of 2, a start at beat 8 becomes 6, and one at beat 1 is held
    // at 0.
    if (roll.playbackState.followMode != followOff && offset > 0.0)
        start = std::max (0.0, start - offset);

    return start;
}

bool RollCoreSteps::isCountInWanted() const
{
    // The perform tool counts in whether or not recording is armed and whatever the user setting
    // says.
    if (roll.tool == PianoRollTool::perform)
        return true;

    return roll.processor != nullptr && roll.processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire)
        && UserSettings::instance().getRecordCountIn();
}

void RollCoreSteps::startCountIn (double startBeat, bool forHost)
{
    double bpm = roll.processor != nullptr ? roll.processor->getOwnPlayHead().tempo.load (std::memory_order_acquire) : 0.0;
    // Written as a negated comparison so that a NaN tempo also takes the default.
    if (! (bpm > 0.0))
        bpm = kDefaultCountInBpm;

    const auto now = roll.tickClocks.wallMs ? roll.tickClocks.wallMs() : juce::Time::currentTimeMillis();
    roll.tickState->countIn.active = true;
    roll.tickState->countIn.startBeat = startBeat;
    roll.tickState->countIn.forHost = forHost;
    // The tempo counts quarter notes, the count-in counts the signature's own beats: 6/8 at 120
    // gives 4/8 * 60000 / 120 = 250 ms a beat.
    roll.tickState->countIn.beatMs = (4.0 / roll.gridState.timeSigDenominator) * 60000.0 / bpm;
    // The first beat is clicked below, so 6/8 leaves 5 to come.
    roll.tickState->countIn.beatsLeft = std::max (0, roll.gridState.timeSigNumerator - 1);
    roll.tickState->countIn.nextClickMs = now + (std::int64_t) roll.tickState->countIn.beatMs;

    if (roll.processor != nullptr)
        roll.processor->metronome.downbeatClickVoice.start (0);

    roll.startTimer (PianoRollEditor::kTimerPeriodMs);
    roll.repaint();
}

// The first source with something to say wins: timed status text, hover hint, item hint, MIDI-in
// notice, then the tool's hint. The icon stays null unless an item or tool hint sets it; it points
// into the shared cache, so the caller must not delete it.
juce::String PianoRollEditor::getStatusHint (const juce::Image*& icon)
{
    icon = nullptr;

    if (hoverHints->statusText.isNotEmpty())
    {
        if (juce::Time::getMillisecondCounter() < hoverHints->statusUntilMs)
            return hoverHints->statusText;
        // Expired text is cleared here, on reading, and the lower sources get their turn in the
        // same call.
        hoverHints->statusText.clear();
    }

    if (hoverHints->hoverHint.isNotEmpty())
        return hoverHints->hoverHint;

    if (hoverHints->itemHint.isNotEmpty())
    {
        icon = statusIconOf (*toolbarState, tool == PianoRollTool::point || tool == PianoRollTool::brush ? tool : PianoRollTool::pencil);
        return hoverHints->itemHint;
    }

    // Notes played in while the roll would not record them: say why nothing lands.
    if (processor != nullptr
        && (processor->soundingNoteMask[0].load (std::memory_order_acquire) != 0 || processor->soundingNoteMask[1].load (std::memory_order_acquire) != 0))
    {
        if (processor->playbackMode.load (std::memory_order_acquire) != 0)
            return "MIDI in - TRIGGER mode: notes launch cues. Switch to AUTO to play and record them.";
        // When armed, the notice is skipped and the tool's hint shows as usual.
        if (! processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire))
            return "MIDI in - press the transport RECORD dot to capture what you play.";
    }

    // A tool value outside the range up to camera borrows the pencil's icon, though the hint below
    // is still asked for the actual tool.
    const auto shown = static_cast<int> (tool) >= 0 && static_cast<int> (tool) <= static_cast<int> (PianoRollTool::camera) ? tool : PianoRollTool::pencil;
    icon = statusIconOf (*toolbarState, shown);
    ToolHintState state { stamp->stampChordFamily, stamp->getCurrentChord().name };
    state.pitchPainting = performTake->pitchPainting;
    state.performTarget = performTake->performExpressionTarget;
    state.performValue = performTake->performExpressionValue;
    return toolHint (tool, ToolHintPlace::statusBar, state);
}
