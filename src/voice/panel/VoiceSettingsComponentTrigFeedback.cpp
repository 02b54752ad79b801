// Voice settings panel: what the timer makes of the engine's trigger reports on the TRIG tab. The
// capture pulse invites a hit, a guard measured from two hits lands on the selected pad, and every
// decision the engine publishes becomes a readable line, a tip and a line of trig_diag.log.
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/panel/VoiceTriggerFeedback.h"

#include "platform/PlatformFolders.h"
#include "voice/VoiceEngine.h"

#include <cmath>

namespace
{
// Radians added to the pulse phase per timer tick, so a full cycle takes about 30 ticks.
constexpr float kPulseStep = 0.21f;
constexpr float kGuardFactor = 0.8f, kGuardMinMs = 30.0f, kGuardMaxMs = 250.0f;
// Real gaps are positive, so negative values in guardMeasureResult can carry states: -2 reports
// that two hits weren't heard, and -1 means there is nothing to collect.
constexpr float kGuardNoTwoHits = -2.0f, kGuardNothing = -1.0f;
constexpr int kDiagReadAttempts = 4;
constexpr float kNearBarMargin = 0.1f;
constexpr int kHitFlashTicks = 5;

// Indexed by the verdict number, which triggerDiagnosticTip also casts to TriggerVerdict. The
// order must therefore follow that enum, or the name and the tip would describe different
// verdicts.
const char* const kVerdictNames[] = { "no template", "FIRED",  "shape too far", "ambiguous",     "too quiet",  "voiced",
                                      "wrong tone",  "guarded", "wrong balance", "died too fast", "background" };

// Turns the verdict, which is carried as a float, into an index into kVerdictNames. NaN and
// infinity become 0 before the cast, since converting them to int is undefined. Numbers outside
// the table go to its nearest end: 99 gives 10 and -3 gives 0.
int verdictCode (float verdict)
{
    if (! std::isfinite (verdict))
        return 0;
    return juce::jlimit (0, (int) std::size (kVerdictNames) - 1, (int) verdict);
}

/** The pad a decision concerns, null when its index names none. */
const TriggerPad* padOf (const TriggerDiagnostic& d, const std::vector<TriggerPad>& pads)
{
    // The range is tested as a float before the cast, so -0.5 names no pad instead of being cut to
    // pad 0. With two pads, index 2 is already out. The pointer returned refers into the vector
    // and lasts until the vector changes.
    if (! std::isfinite (d.pad) || d.pad < 0.0f || d.pad >= (float) pads.size())
        return nullptr;
    return &pads[(size_t) d.pad];
}
} // namespace

juce::String triggerVerdictName (float verdict)
{
    return kVerdictNames[verdictCode (verdict)];
}

juce::String triggerDiagnosticLine (const TriggerDiagnostic& d, const std::vector<TriggerPad>& pads)
{
    const auto* pad = padOf (d, pads);
    // Decibel figures are cut toward zero, so -37.8 prints as -37. The floor is printed 20 below
    // floorReference: a reference of -40 shows as -60.
    return triggerVerdictName (d.verdict) + "   score " + juce::String (d.score, 2) + " / bar " + juce::String (d.bar, 2) + "   "
           + juce::String ((int) d.levelDb) + " dB (floor " + juce::String ((int) (d.floorReference - 20.0f)) + ")   clar "
           + juce::String (d.clarity, 2) + "   br " + juce::String (d.tone, 2) + " bal " + juce::String (d.balance, 2) + "   "
           + (pad != nullptr ? pad->name : juce::String ("?"));
}

juce::String triggerDiagnosticTip (const TriggerDiagnostic& d, const std::vector<TriggerPad>& pads)
{
    const auto* pad = padOf (d, pads);
    const juce::String x = pad != nullptr ? pad->name : juce::String ("pad");
    switch ((TriggerVerdict) verdictCode (d.verdict))
    {
        case TriggerVerdict::shapeTooFar:
            // With a bar of 0.80, a score of 0.75 is within the 0.1 margin and counts as close,
            // while 0.65 gets the other text.
            return d.score > d.bar - kNearBarMargin ? "Close to " + x + " but under its bar. If that WAS it, click a chip to reteach one take."
                                                    : juce::String ("Not close to anything taught.");
        case TriggerVerdict::ambiguous: return "Two pads both matched. Set TYPE on both, or re-teach them with more contrast.";
        case TriggerVerdict::tooQuiet: return "Too quiet for " + x + ": hit harder, or CLEAR and teach softer takes.";
        case TriggerVerdict::voiced: return "Read as SINGING (too pitched). Shorter, breathier hit - or TYPE Kick loosens the veto.";
        case TriggerVerdict::wrongTone:
        {
            const auto span = " (tone " + juce::String (d.tone, 2) + " vs " + juce::String (d.toneLow, 2) + "-" + juce::String (d.toneHigh, 2) + ").";
            return d.tone < d.toneLow ? "Came DARKER than " + x + "'s takes" + span + " Brighten it - or add dark takes."
                                      : "Came BRIGHTER than " + x + "'s takes" + span + " Darken it - or add bright takes.";
        }
        case TriggerVerdict::guarded:
            return "Inside " + x + "'s GUARD window. Real roll? Right-click GUARD and set it from your two fastest hits.";
        case TriggerVerdict::wrongBalance:
            // The record carries a single bound, so the side of it on which the balance lies
            // decides between the thinner and the boomier text.
            return d.balance < d.balanceBound ? "Thinner (less low-end body) than " + x + "'s takes. If it was real, add it as a take."
                                              : "Boomier (more low-end body) than " + x + "'s takes. If it was real, add it as a take.";
        case TriggerVerdict::diedTooFast:
            return "Over before the decision - a click, not frication. If it WAS your hat, hold the tss a touch longer.";
        case TriggerVerdict::background: return "Matched your Reject pad - silent on purpose.";
        // These verdicts need no advice. The empty tip also makes the log line leave out its
        // separator.
        case TriggerVerdict::noTemplate:
        case TriggerVerdict::fired:
        default: return {};
    }
}

bool appendCappedLogLine (const juce::File& file, const juce::String& line, juce::int64 limitBytes)
{
    // The size is checked before writing, so the last accepted line may carry the file a little
    // past the limit. After that, lines are dropped and the older ones stay.
    if (file.getSize() >= limitBytes)   // a missing file has size 0
        return false;
    // JUCE opens an existing file for writing at its end, so this appends.
    juce::FileOutputStream out (file, 4096);
    if (! out.openedOk())
        return false;
    return out.writeText (line, false, false, nullptr);
}

//==================================================================================================
void VoiceSettingsComponent::tickTriggerFeedback()
{
    if (activeTab == tabTrig && triggersActiveToggle.getToggleState())
    {
        triggerFeedback->pulsePhase += kPulseStep;
        // Subtracting a full turn instead of resetting to zero keeps the remainder, so the pulse
        // doesn't jump when it wraps.
        if (triggerFeedback->pulsePhase > juce::MathConstants<float>::twoPi)
            triggerFeedback->pulsePhase -= juce::MathConstants<float>::twoPi;
        const auto* pad = getSelectedPad();
        // The pulse is repainted just while a take is awaited or the selected pad has none. The
        // null test must come before takeCount is read.
        if (takeCaptureArmed || (pad != nullptr && pad->takeCount == 0))
            for (const auto area : { takeCaptureButton.getBounds(), padBackdropBounds[0] })
                if (! area.isEmpty())
                    repaint (area.expanded (scaled (6)));
    }
    // These two run on whatever tab is open, so a measured guard or a new decision is still picked
    // up after the user leaves the TRIG tab.
    applyMeasuredGuard();
    readTriggerDiagnostic();
}

void VoiceSettingsComponent::tickHitFlash()
{
    auto& eng = engine();
    // Every fired pad flashes, also one whose hit the monitor mutes.
    const int counter = eng.padFireCount.load (std::memory_order_acquire);
    if (counter != triggerFeedback->lastPadHitSeen)
    {
        triggerFeedback->lastPadHitSeen = counter;
        // The count was read first with acquire order, so this relaxed read can't move ahead of
        // it. If several pads fire between two ticks, just the last one flashes.
        triggerFeedback->hitFlashPad = eng.lastFiredPad.load (std::memory_order_relaxed);
        triggerFeedback->hitFlashCountdown = kHitFlashTicks;
    }
    else if (triggerFeedback->hitFlashCountdown > 0)
    {
        // The tick that reaches 0 still goes on to the repaint, which draws the cell without its
        // flash. The next tick returns early.
        --triggerFeedback->hitFlashCountdown;
    }
    else
    {
        return;
    }
    // The flash fades a step each tick, so its cells are repainted while it counts.
    if (activeTab == tabTrig && juce::isPositiveAndBelow (triggerFeedback->hitFlashPad, TriggerPad::kMaxPads))
        repaint (padCellBounds[(size_t) triggerFeedback->hitFlashPad]);
}

void VoiceSettingsComponent::applyMeasuredGuard()
{
    auto& result = engine().guardMeasureResult;
    const float gap = result.load();
    if (gap > 0.0f)
    {
        // The result is taken before anything else, so one measurement is applied once. With no
        // pad selected it is dropped and doesn't wait for a later selection.
        result.store (kGuardNothing);
        auto* pad = getSelectedPad();
        if (pad == nullptr)
            return;
        // The guard is 80 % of the gap, held between 30 and 250 ms: a gap of 100 gives 80, 30
        // gives 30 (from 24), and 400 gives 250 (from 320).
        const float guard = juce::jlimit (kGuardMinMs, kGuardMaxMs, gap * kGuardFactor);
        pad->guardMs = guard;
        // The knob is set silently, so the changed pad has to be passed on by the explicit sync
        // that follows.
        padGuardKnob.setValue (guard, juce::dontSendNotification);
        syncTriggerKitToEngine();
        toast ("GUARD set from your hands", juce::String ((int) gap) + " ms between hits -> " + juce::String ((int) guard) + " ms guard.");
    }
    else if (gap == kGuardNoTwoHits)
    {
        result.store (kGuardNothing);
        toast ("GUARD unchanged", "Didn't hear two hits - right-click the knob to retry.");
    }
}

void VoiceSettingsComponent::readTriggerDiagnostic()
{
    auto& eng = engine();
    const int announced = eng.triggerDiagSeq.load (std::memory_order_acquire);
    // An odd sequence number means the record is being written. Returning without noting the
    // number lets a later tick pick it up.
    if (announced == triggerFeedback->lastTriggerDiagSeq || (announced & 1) != 0)
        return;

    TriggerDiagnostic d;
    int seen = 0;
    bool consistent = false;
    // The record is copied between two checks of the sequence number, and a copy that a write
    // overlapped is discarded and read again. The number of attempts is limited so that a busy
    // writer can't hold up the timer.
    for (int attempt = 0; attempt < kDiagReadAttempts && ! consistent; ++attempt)
    {
        if (! SeqLockedWords<TriggerDiagnostic>::beginRead (eng.triggerDiagSeq, seen))
            return;   // a write has begun: the next tick reads it whole
        eng.triggerDiagnostic.loadWords (d);
        consistent = SeqLockedWords<TriggerDiagnostic>::endRead (eng.triggerDiagSeq, seen);
    }
    // lastTriggerDiagSeq stays as it was, so the next tick tries again and no mixed record is
    // shown.
    if (! consistent)
        return;
    // The number that belongs to the copy is kept, not the one announced earlier: a newer record
    // may have arrived in between, and it would otherwise be reported twice.
    triggerFeedback->lastTriggerDiagSeq = seen;

    triggerFeedback->triggerStatusLine = triggerDiagnosticLine (d, pads);
    triggerFeedback->triggerStatusDetail = triggerDiagnosticTip (d, pads);

    const auto base = PlatformFolders::get (PlatformFolders::Kind::roamingAppData);
    // Without an application data folder just the log is skipped; the status line and tip are
    // already set. A failed log write is ignored for the same reason.
    if (base != juce::File())
    {
        const auto folder = base.getChildFile (PlatformFolders::kProductFolderName);
        folder.createDirectory();
        appendCappedLogLine (folder.getChildFile ("trig_diag.log"),
                             juce::Time::getCurrentTime().formatted ("%H:%M:%S  ") + triggerFeedback->triggerStatusLine
                                 + (triggerFeedback->triggerStatusDetail.isEmpty() ? juce::String() : "   | " + triggerFeedback->triggerStatusDetail) + "\r\n",
                             VoiceTriggerFeedback::kTriggerLogLimitBytes);
    }
    if (activeTab == tabTrig)
        repaint();
}
