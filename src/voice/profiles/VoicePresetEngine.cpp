// Voice presets: the "Engine" element as a table of named settings written in one order and read
// in another, and the "Recorder" element.
#include "voice/profiles/VoicePresetEngine.h"
#include "platform/BoundedDocuments.h"

#include <cstring>
#include <limits>

namespace
{
// Saves voice settings as XML attributes and loads them through a table that ties an attribute
// name to a Kind and, for plain settings, to the address of the atomic behind it. Writing walks
// the table in its own order; reading walks kReadOrder and looks the names up, so a new setting
// needs an entry in both. Both directions switch on the Kind, and kinds without an address reach
// the engine, recorder or editor part through the Context. The recorder element has its own pair
// of functions and does not use the table.
constexpr int kNumRoutes = VoiceEngine::numRoutes;
// These limits are applied when a preset is read; writing saves the current values unchanged.
constexpr int kMinTrigWait = 1, kMaxTrigWait = 3;
constexpr float kMinLevelWindowMs = 3.0f, kMaxLevelWindowMs = 21.0f;
constexpr int kMinExprSpacingMs = 2, kMaxExprSpacingMs = 60;
constexpr int kMaxRouteSpacingMs = 60;
// Enumerations and controller numbers index tables on the analysis thread: a hand-edited preset
// must not reach it with a value no table has.
constexpr int kLowestTarget = VoiceEngine::kTargetPressure, kHighestTarget = 127;

// The kind decides which type an entry's address is cast back to: number is an atomic float,
// wideNumber an atomic double, integer and trigWait an atomic int, flag an atomic bool and mask16
// an atomic 16-bit word. The other kinds carry no address and are handled by name in writeEntry
// and readEntry.
enum class Kind
{
    number, wideNumber, integer, flag, mask16,
    releaseList, invertList, scopeList, scopeFallback, trigWait, levelWindow, exprSpacing, routeSpacing, templateLock, routeSlots
};

// The target is a borrowed address inside the engine, so an entry must not outlive it. The limits
// lo and hi are used for Kind::integer alone, and their defaults let any int through. The trigWait
// kind has its own range.
struct Entry
{
    const char* name;
    Kind kind;
    void* target = nullptr;
    int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
};

// Holds references, so passing it by value still lets readEntry change the caller's objects.
struct Context
{
    VoiceEngine& engine;
    InputRecorder& recorder;
    VoicePresetEditorPart& editor;
};

// The cast is unchecked: T must be exactly the type that the entry's kind stands for, and the
// target must not be null.
template <typename T>
T& at (const Entry& e)
{
    return *static_cast<T*> (e.target);
}

/** Every setting the element carries, in the order it is written. */
std::vector<Entry> entries (Context c)
{
    auto& e = c.engine;
    // These helpers take typed references, so pairing a setting with the wrong kind does not
    // compile. Entries written out in braces pass a bare address and lose that check, so their
    // kind must be matched by hand.
    const auto n = [] (const char* name, std::atomic<float>& a) { return Entry { name, Kind::number, &a }; };
    const auto i = [] (const char* name, std::atomic<int>& a, int lo = std::numeric_limits<int>::min(),
                       int hi = std::numeric_limits<int>::max()) { return Entry { name, Kind::integer, &a, lo, hi }; };
    const auto f = [] (const char* name, std::atomic<bool>& a) { return Entry { name, Kind::flag, &a }; };
    // Destination settings share one range; a preset that holds 200 for one of them is read as
    // 127.
    const auto target = [&i] (const char* name, std::atomic<int>& a) { return i (name, a, kLowestTarget, kHighestTarget); };

    // The list kinds need no address here because they cover one value per route and are read from
    // the Context.
    return {
        n ("sensitivity", e.sensitivity), i ("octaveShift", e.octaveShift), i ("semitoneShift", e.semitoneShift),
        n ("gateOn", e.gateOn), n ("gateOff", e.gateOff), f ("pressureEnabled", e.pressureEnabled),
        n ("autoTuneAmount", e.autoTuneAmount), n ("retuneMs", e.retuneMs), n ("flexAmount", e.flexAmount),
        n ("humanizeAmt", e.humanizeAmt), { "tuneScaleMask", Kind::mask16, &e.tuneScaleMask },
        n ("styleMaxSlew", e.styleMaxSlew), n ("styleSolidClarity", e.styleSolidClarity), n ("breathGuard", e.breathGuard),
        n ("velLookaheadMs", e.velLookaheadMs), n ("loudSmooth", e.loudSmooth), n ("mouthSmooth", e.mouthSmooth),
        f ("tuneGate", e.tuneGate), f ("slideFromBrightness", e.slideFromBrightness), f ("noiseRouteOn", e.noiseRouteOn),
        n ("noiseSmooth", e.noiseSmooth), f ("noiseInvert", e.noiseInvert), i ("noiseMode", e.noiseMode, 0, 1),
        i ("noteEntryMode", e.noteEntryMode, 0, 3), i ("attackHoldMs", e.attackHoldMs), target ("noiseCC", e.noiseCC),
        i ("pitchSmoothWin", e.pitchSmoothWin), f ("stacPreviewBend", e.stacPreviewBend), i ("retrigGuardMs", e.retrigGuardMs),
        f ("triggersActive", e.triggersActive), { "routeReleaseMs", Kind::releaseList }, { "routeInvert", Kind::invertList },
        { "routeCcScope", Kind::scopeList }, f ("offOnGateOffOnly", e.offOnGateOffOnly), target ("loudTarget", e.loudTarget),
        target ("mouthTarget", e.mouthTarget), f ("noiseStartsNotes", e.noiseStartsNotes), f ("jawRouteOn", e.jawRouteOn),
        n ("jawSmooth", e.jawSmooth), target ("jawTarget", e.jawTarget), f ("tongueRouteOn", e.tongueRouteOn),
        n ("tongueSmooth", e.tongueSmooth), target ("tongueTarget", e.tongueTarget), n ("splitInterval", e.splitInterval),
        i ("bendPolicy", e.bendPolicy, 0, 1), n ("renoteCents", e.renoteCents), f ("noteSnapKey", e.noteSnapKey),
        { "renoteStepBeats", Kind::wideNumber, &e.renoteStepBeats }, i ("velSource", e.velSource, 0, 2),
        f ("renoteLegato", e.renoteLegato), { "trigWait", Kind::trigWait, &e.trigWait }, n ("releaseMs", e.releaseMs),
        f ("cc14bit", e.cc14bit), f ("pitchRouteOn", e.pitchRouteOn), n ("pitchSmooth", e.pitchSmooth),
        target ("pitchTarget", e.pitchTarget), f ("growlRouteOn", e.growlRouteOn), n ("growlSmooth", e.growlSmooth),
        target ("growlTarget", e.growlTarget), n ("vowelTune", e.vowelTune), n ("formantScale", e.formantScale),
        n ("loudPeakMix", e.loudPeakMix), { "levelWindowMs", Kind::levelWindow }, { "exprSpacingMs", Kind::exprSpacing },
        { "routeSpacingMs", Kind::routeSpacing }, f ("mapShowOut", e.mapShowOut), f ("mapShowMeas", e.mapShowMeas),
        f ("mapShowTmpl", e.mapShowTmpl), { "templateLock", Kind::templateLock }, { "routeSlots", Kind::routeSlots },
        f ("resoRouteOn", e.resoRouteOn), n ("resoSmooth", e.resoSmooth), target ("resoTarget", e.resoTarget),
        f ("bendRouteOn", e.bendRouteOn), n ("bendSmooth", e.bendSmooth), target ("bendTarget", e.bendTarget),
        f ("clipRouteOn", e.clipRouteOn), n ("clipSmooth", e.clipSmooth), target ("clipTarget", e.clipTarget),
        f ("punchRouteOn", e.punchRouteOn), n ("punchSmooth", e.punchSmooth), target ("punchTarget", e.punchTarget),
        { "ccScope", Kind::scopeFallback },
    };
}

/** The order in which a preset is applied: "ccScope" after "routeCcScope", the route slots after
    the spacing values (storing the slots also stores the spacing into the processor). */
const char* const kReadOrder[] = {
    "sensitivity", "octaveShift", "semitoneShift", "gateOn", "pitchSmoothWin", "stacPreviewBend", "retrigGuardMs",
    "triggersActive", "routeReleaseMs", "routeInvert", "routeCcScope", "gateOff", "pressureEnabled", "autoTuneAmount",
    "retuneMs", "flexAmount", "humanizeAmt", "tuneScaleMask", "styleMaxSlew", "styleSolidClarity", "breathGuard",
    "velLookaheadMs", "loudSmooth", "mouthSmooth", "tuneGate", "noteEntryMode", "attackHoldMs", "slideFromBrightness",
    "noiseRouteOn", "noiseSmooth", "noiseInvert", "noiseMode", "noiseCC", "offOnGateOffOnly", "loudTarget", "mouthTarget",
    "noiseStartsNotes", "jawRouteOn", "jawSmooth", "jawTarget", "tongueRouteOn", "tongueSmooth", "tongueTarget",
    "splitInterval", "bendPolicy", "renoteCents", "noteSnapKey", "renoteStepBeats", "velSource", "renoteLegato", "trigWait",
    "releaseMs", "cc14bit", "pitchRouteOn", "pitchSmooth", "pitchTarget", "growlRouteOn", "growlSmooth", "growlTarget",
    "vowelTune", "ccScope", "formantScale", "loudPeakMix", "levelWindowMs", "exprSpacingMs", "routeSpacingMs", "mapShowOut",
    "mapShowMeas", "mapShowTmpl", "templateLock", "routeSlots", "resoRouteOn", "resoSmooth", "resoTarget", "bendRouteOn",
    "bendSmooth", "bendTarget", "clipRouteOn", "clipSmooth", "clipTarget", "punchRouteOn", "punchSmooth", "punchTarget",
};

/** Eleven values, each followed by a comma. */
template <typename Value>
juce::String routeListText (const std::array<std::atomic<Value>, kNumRoutes>& values)
{
    juce::String text;
    // The cast to int lets one template serve numbers and flags, with flags written as 0 or 1. The
    // reader stops after kNumRoutes tokens, so the trailing comma adds no route.
    for (const auto& v : values)
        text << juce::String ((int) v.load()) << ",";
    return text;
}

/** The first eleven comma-separated tokens, each given to `apply`; empty tokens leave their route. */
template <typename Apply>
void readRouteList (const juce::String& text, Apply apply)
{
    const auto tokens = BoundedDocuments::splitList (text);
    // A shorter list leaves the remaining routes as they are, and extra tokens are ignored. Text
    // that does not start with a number counts as 0, unlike a blank token, which is skipped.
    for (int r = 0; r < juce::jmin (tokens.size(), kNumRoutes); ++r)
        if (tokens[r].trim().isNotEmpty())
            apply (r, tokens[r].trim().getIntValue());
}

void writeEntry (juce::XmlElement& x, const Entry& e, Context c)
{
    const juce::Identifier key (e.name);
    switch (e.kind)
    {
        // XML attributes take doubles, so the float is widened here and narrowed again in
        // readEntry.
        case Kind::number:       x.setAttribute (key, (double) at<std::atomic<float>> (e).load()); break;
        case Kind::wideNumber:   x.setAttribute (key, at<std::atomic<double>> (e).load()); break;
        case Kind::integer:      x.setAttribute (key, at<std::atomic<int>> (e).load()); break;
        case Kind::flag:         x.setAttribute (key, at<std::atomic<bool>> (e).load() ? 1 : 0); break;
        case Kind::mask16:       x.setAttribute (key, (int) at<std::atomic<std::uint16_t>> (e).load()); break;
        case Kind::trigWait:     x.setAttribute (key, at<std::atomic<int>> (e).load()); break;
        case Kind::releaseList:  x.setAttribute (key, routeListText (c.engine.routeReleaseMs)); break;
        case Kind::invertList:   x.setAttribute (key, routeListText (c.engine.routeInvert)); break;
        case Kind::scopeList:    x.setAttribute (key, routeListText (c.engine.routeCcScope)); break;
        case Kind::levelWindow:  x.setAttribute (key, (double) c.recorder.levelWindowMs.load()); break;
        case Kind::exprSpacing:  x.setAttribute (key, c.editor.exprSpacingMs); break;
        // The recorder's value stands for the tracker's too, since readEntry stores the same
        // number in both.
        case Kind::templateLock: x.setAttribute (key, (double) c.recorder.vowelLean.load()); break;
        case Kind::routeSlots:   x.setAttribute (key, c.editor.routeSlots); break;
        case Kind::routeSpacing:
        {
            // This list is joined without a trailing comma, unlike the other route lists, and
            // comes from the editor part rather than the engine.
            juce::StringArray values;
            for (int ms : c.editor.routeSpacingMs)
                values.add (juce::String (ms));
            x.setAttribute (key, values.joinIntoString (","));
            break;
        }
        case Kind::scopeFallback:   // read only: older presets had one scope for every route
        default:
            break;
    }
}

// Works in two passes. The first switch handles kinds that act even when the attribute is missing
// and returns for them; the rest fall through to the presence test and the second switch. A new
// kind must be placed in the pass that fits what a missing attribute should do.
void readEntry (const juce::XmlElement& x, const Entry& e, Context c)
{
    const juce::Identifier key (e.name);
    const bool present = x.hasAttribute (key);

    switch (e.kind)
    {
        case Kind::trigWait:
            // Without the attribute the current value is the default, and it passes through the
            // same limits. A stored 7 becomes 3.
            at<std::atomic<int>> (e).exchange (juce::jlimit (kMinTrigWait, kMaxTrigWait, x.getIntAttribute (key, at<std::atomic<int>> (e).load())));
            return;
        case Kind::levelWindow:
        {
            const auto ms = (float) x.getDoubleAttribute (key, (double) c.recorder.levelWindowMs.load());
            // Goes through the recorder's setter rather than the atomic, and is called even when
            // the attribute is missing, then with the current window. A stored 50 is limited to 21
            // ms.
            c.recorder.setLevelWindowMs (juce::jlimit (kMinLevelWindowMs, kMaxLevelWindowMs, ms));
            return;
        }
        case Kind::exprSpacing:
            c.editor.exprSpacingMs = juce::jlimit (kMinExprSpacingMs, kMaxExprSpacingMs, x.getIntAttribute (key, c.editor.exprSpacingMs));
            return;
        case Kind::routeSlots:
            // A missing attribute gives an empty string, so slots from the preset loaded before do
            // not linger. For the other kinds a missing attribute keeps the current value, within
            // its limits.
            c.editor.routeSlots = x.getStringAttribute (key);
            return;
        case Kind::number:
        case Kind::wideNumber:
        case Kind::integer:
        case Kind::flag:
        case Kind::mask16:
        case Kind::releaseList:
        case Kind::invertList:
        case Kind::scopeList:
        case Kind::scopeFallback:
        case Kind::routeSpacing:
        case Kind::templateLock:
        default:
            break;
    }

    // A setting the preset does not mention keeps its current value, so the result of loading can
    // depend on what was set before.
    if (! present)
        return;

    switch (e.kind)
    {
        case Kind::number:     at<std::atomic<float>> (e).exchange ((float) x.getDoubleAttribute (key)); break;
        case Kind::wideNumber: at<std::atomic<double>> (e).exchange (x.getDoubleAttribute (key)); break;
        // The limits come from the table: noiseMode allows 0..1, so a stored 5 becomes 1, while
        // octaveShift has no limits and is taken as it is.
        case Kind::integer:    at<std::atomic<int>> (e).exchange (juce::jlimit (e.lo, e.hi, x.getIntAttribute (key))); break;
        case Kind::flag:       at<std::atomic<bool>> (e).exchange (x.getBoolAttribute (key)); break;
        // The cast keeps the low 16 bits, so 65537 would be read as 1.
        case Kind::mask16:     at<std::atomic<std::uint16_t>> (e).exchange ((std::uint16_t) x.getIntAttribute (key)); break;
        case Kind::releaseList:
            readRouteList (x.getStringAttribute (key), [&c] (int r, int v) { c.engine.routeReleaseMs[(size_t) r].exchange (v); });
            break;
        case Kind::invertList:
            // Any number other than 0 turns inversion on.
            readRouteList (x.getStringAttribute (key), [&c] (int r, int v) { c.engine.routeInvert[(size_t) r].exchange (v != 0); });
            break;
        case Kind::scopeList:
            readRouteList (x.getStringAttribute (key),
                           [&c] (int r, int v) { c.engine.routeCcScope[(size_t) r].exchange (v); });
            break;
        case Kind::scopeFallback:
        {
            const int scope = x.getIntAttribute (key);
            // A scope the engine does not name sends on both channels; only the sum must not overflow.
            if (scope > 0 && scope < std::numeric_limits<int>::max())
                for (auto& routeScope : c.engine.routeCcScope)
                    if (routeScope.load() == 0)
                        routeScope.exchange (scope + 1);
            break;
        }
        case Kind::routeSpacing:
        {
            const auto tokens = BoundedDocuments::splitList (x.getStringAttribute (key));
            for (int r = 0; r < juce::jmin (tokens.size(), kNumRoutes); ++r)
            {
                const int ms = tokens[r].trim().getIntValue();
                // The result is 0 or a spacing of 2..60 ms: -5 becomes 0, 1 becomes 2, 25 stays
                // and 250 becomes 60. A blank token reads as 0 and is stored, whereas
                // readRouteList would skip it.
                c.editor.routeSpacingMs[(size_t) r] = ms <= 0 ? 0 : ms == 1 ? 2 : juce::jmin (ms, kMaxRouteSpacingMs);
            }
            break;
        }
        case Kind::templateLock:
        {
            const auto lock = (float) x.getDoubleAttribute (key);
            // The recorder and its tracker each hold a copy, and both must change together, or the
            // next save would write a value the tracker does not use.
            c.recorder.vowelLean.exchange (lock);
            c.recorder.tracker.vowelLean.exchange (lock);
            break;
        }
        case Kind::trigWait:      // read above, present or not
        case Kind::levelWindow:
        case Kind::exprSpacing:
        case Kind::routeSlots:
        default:
            break;
    }
}
} // namespace

// Attributes of the same name already on the element are replaced and others are left alone.
// Because the casts below remove const, writeEntry must go on changing nothing it reaches through
// the Context.
void writeEngineElement (juce::XmlElement& element, const VoiceEngine& engine, const InputRecorder& recorder,
                         const VoicePresetEditorPart& editorPart)
{
    // The table holds writable references; writing only reads through them.
    Context c { const_cast<VoiceEngine&> (engine), const_cast<InputRecorder&> (recorder),
                const_cast<VoicePresetEditorPart&> (editorPart) };
    for (const auto& e : entries (c))
        writeEntry (element, e, c);
}

void readEngineElement (const juce::XmlElement& element, VoiceEngine& engine, InputRecorder& recorder,
                        VoicePresetEditorPart& editorPart)
{
    Context c { engine, recorder, editorPart };
    const auto table = entries (c);
    // The order of the names decides, not the order of attributes in the XML. A name without a
    // table entry is passed over silently, and a table entry whose name is not listed is written
    // but never read back.
    for (const char* name : kReadOrder)
        for (const auto& e : table)
            if (std::strcmp (e.name, name) == 0)
                readEntry (element, e, c);
}

// Flags are stored as 1 or 0, which getBoolAttribute reads back as true or false.
void writeRecorderElement (juce::XmlElement& element, const InputRecorder& recorder)
{
    element.setAttribute ("hpfHz", (double) recorder.hpfHz.load());
    element.setAttribute ("lpfHz", (double) recorder.lpfHz.load());
    element.setAttribute ("curveEnabled", recorder.curveEnabled.load() ? 1 : 0);
    element.setAttribute ("autoGain", recorder.autoGain.load() ? 1 : 0);
}

// A missing filter or curve attribute keeps the recorder's current value. Automatic gain is the
// exception: it ends up off whatever the element says, so the attribute saved for it has no effect
// on loading.
void readRecorderElement (const juce::XmlElement& element, InputRecorder& recorder)
{
    if (element.hasAttribute ("hpfHz"))
        recorder.hpfHz.exchange ((float) element.getDoubleAttribute ("hpfHz"));
    if (element.hasAttribute ("lpfHz"))
        recorder.lpfHz.exchange ((float) element.getDoubleAttribute ("lpfHz"));
    if (element.hasAttribute ("curveEnabled"))
        recorder.curveEnabled.exchange (element.getBoolAttribute ("curveEnabled"));
    // A preset never switches automatic gain on: it would ride over the gain the preset's levels assume.
    recorder.autoGain.exchange (false);
}
