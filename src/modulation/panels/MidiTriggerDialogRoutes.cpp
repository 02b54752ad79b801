// The trigger dialog's MOD MATRIX: the route list, its rows, menus and anchor slider, source
// learning, the live input values, the curve editor it opens, and the drawing of the section.
#include "modulation/panels/MidiTriggerDialog.h"

#include "model/CurveEvaluation.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
// Full scale of a 14-bit wheel value and of a 7-bit MIDI value. Being doubles, they make the
// divisions in routeLiveInput fractional even for whole-number inputs.
constexpr double kWheelMax = 16383.0, kMidiMax = 127.0;
const juce::Colour kLive (0xff22c55e), kRemove (0xffef4444), kMuted (0xff94a3b8), kSlate (0xff64748b), kDim (0xff475569);

juce::String glyph (juce::juce_wchar c) { return juce::String::charToString (c); }

juce::Font symbolFont (float height) { return makeSymbolFont (height); }

/** Text in the interface face followed by a symbol in the system's sans, as one attributed line. */
void drawTextWithSymbol (juce::Graphics& g, const juce::String& text, const juce::String& symbol, const juce::Font& font,
                         juce::Colour colour, juce::Rectangle<float> area, juce::Justification just)
{
    // One attributed line lets two fonts share a single justification, so the symbol follows
    // directly after text of any length without measuring it.
    juce::AttributedString line;
    line.append (text, font, colour);
    // The other callers give symbolFont an unscaled height such as 13. The height of a finished
    // font is therefore divided by the interface scale first, or the scale would be applied to the
    // symbol twice.
    line.append (symbol, symbolFont (font.getHeight() / currentUiScaleFactor()), colour);
    line.setJustification (just);
    line.setWordWrap (juce::AttributedString::none);
    line.draw (g, area);
}

// A controller number with its menu text. The number also forms the menu id, as 100 plus the
// number.
struct NamedCc
{
    int number;
    const char* name;
};
// These names are plain because the source menu appends the number itself, giving "Pan (CC10)".
// The target names below already contain it and are shown as they are.
const NamedCc kMoreSourceCcs[] = { { 1, "Mod Wheel" }, { 2, "Breath" }, { 7, "Volume" }, { 10, "Pan" },
                                   { 11, "Expression" }, { 64, "Sustain" }, { 71, "Resonance" }, { 74, "Timbre" } };
const NamedCc kTargetCcs[] = { { 1, "CC1 Mod Wheel" }, { 7, "CC7 Volume" }, { 10, "CC10 Pan" }, { 11, "CC11 Expression" },
                               { 71, "CC71 Resonance" }, { 74, "CC74 Brightness" }, { 91, "CC91 Reverb" }, { 93, "CC93 Chorus" } };
} // namespace

// Hands out the processor's own list, so edits made through the reference act on the live routes;
// without a processor the dialog falls back to a list of its own. References to single routes go
// stale when a route is added or removed, so look them up again by index afterwards.
std::vector<TriggerModRoute>& MidiTriggerDialog::routes() noexcept
{
    return processor != nullptr ? processor->getTriggerModRoutes() : localRoutes;
}

// Has to choose the same list as the overload above, or reading and editing would work on
// different routes.
const std::vector<TriggerModRoute>& MidiTriggerDialog::routes() const noexcept
{
    return processor != nullptr ? processor->getTriggerModRoutes() : localRoutes;
}

// Without a processor the matrix counts as closed, so the local routes are neither drawn nor given
// click areas.
bool MidiTriggerDialog::isModMatrixExpanded() const noexcept
{
    return processor != nullptr && processor->modMatrixExpanded;
}

// Appends a velocity route and returns false only when the list is at its limit. The curve is
// filled in before the route enters the list, so it never sits there without one.
bool MidiTriggerDialog::addRoute()
{
    auto& list = routes();
    if ((int) list.size() >= kMaxRoutes)
        return false;

    TriggerModRoute route;
    route.source = TriggerModRoute::sourceVelocity;
    route.ensureDefaultCurve();
    list.push_back (route);
    changed();
    return true;
}

// Removing a route shifts the later ones down by one, and the dialog remembers routes by index.
// The remembered indices are therefore cancelled or moved along here. An index out of range
// changes nothing.
void MidiTriggerDialog::removeRoute (int index)
{
    auto& list = routes();
    if (index < 0 || index >= (int) list.size())
        return;

    list.erase (list.begin() + index);

    // A learn armed for the removed route is cancelled, and one for a later route follows it, so a
    // learned source never lands on a route the player did not pick.
    if (learningRoute == index)
    {
        learningRoute = -1;
        if (processor != nullptr)
        {
            processor->triggerPlayer.modSourceLearn.learning.store (false, std::memory_order_release);
            // Also drops a report that has already come in. With learningRoute at -1,
            // takeLearnedRouteSource would otherwise turn it into a new route.
            processor->triggerPlayer.modSourceLearn.kind.store (ModSourceLearn::kNoReport, std::memory_order_release);
        }
    }
    else if (learningRoute > index)
    {
        // With a learn armed for route 3, removing route 1 makes it route 2.
        --learningRoute;
    }

    if (curveEditorRoute == index)
    {
        // The editor can be destroyed at once here, unlike in dismissCurveEditor, because the
        // click on the remove button comes from the dialog and not from one of the editor's
        // callbacks.
        curveEditor.reset();
        curveEditorRoute = -1;
    }
    else if (curveEditorRoute > index)
    {
        // Moving the index is enough for an open editor: its callbacks look the route up through
        // curveEditorRoute each time they run.
        --curveEditorRoute;
    }
    // A drag in progress could now point at a different route, so it ends.
    anchorDragRoute = -1;
    changed();
}

// Returns the current input of a route scaled to 0..1 for the curve displays: a pressure of 64
// gives 64 / 127, about 0.504, and a wheel value of 8192 about 0.5. An invalid index, an unknown
// source or a missing processor gives 0. Relaxed loads are enough, since each value is shown on
// its own and nothing else depends on it.
double MidiTriggerDialog::routeLiveInput (int index) const
{
    const auto& list = routes();
    if (processor == nullptr || index < 0 || index >= (int) list.size())
        return 0.0;

    const auto& values = processor->triggerPlayer.triggerSourceValues;
    const auto& route = list[(size_t) index];
    switch (route.source)
    {
        case TriggerModRoute::sourceNoteBend: return values.noteBend.load (std::memory_order_relaxed) / kWheelMax;
        case TriggerModRoute::sourcePressure: return values.pressure.load (std::memory_order_relaxed) / kMidiMax;
        case TriggerModRoute::sourceSlide: return values.slide.load (std::memory_order_relaxed) / kMidiMax;
        case TriggerModRoute::sourceChannel1Wheel: return values.wheel.load (std::memory_order_relaxed) / kWheelMax;
        case TriggerModRoute::sourceController:
        {
            // The controller number indexes an array, so it is limited to 0..127 before the
            // lookup.
            const int cc = juce::jlimit (0, 127, route.cc);
            return juce::jlimit (0, 127, values.controllers[(size_t) cc].load (std::memory_order_relaxed)) / kMidiMax;
        }
        case TriggerModRoute::sourceVelocity: return values.velocity.load (std::memory_order_relaxed) / kMidiMax;
        default: return 0.0;
    }
}

// Text for the source box of a route row. A filled diamond in front marks a route that follows its
// trigger, a hollow one a route bound to a single cue, and a global route has no mark.
juce::String MidiTriggerDialog::routeSourceLabel (const TriggerModRoute& route)
{
    juce::String mark;
    if (route.bind == TriggerModRoute::bindPerTrigger)
        mark = glyph (0x25c6) + " ";
    else if (route.bind == TriggerModRoute::bindCue)
        mark = glyph (0x25c7) + " ";

    switch (route.source)
    {
        case TriggerModRoute::sourceNoteBend: return mark + "Note Bend";
        case TriggerModRoute::sourcePressure: return mark + "Pressure";
        case TriggerModRoute::sourceSlide: return mark + "Slide (CC74)";
        case TriggerModRoute::sourceChannel1Wheel: return mark + "Pitch Wheel";
        case TriggerModRoute::sourceController: return mark + "CC " + juce::String (route.cc);
        case TriggerModRoute::sourceVelocity: return mark + "Velocity";
        default: return mark + "Select...";
    }
}

// Names the input axis of the curve editor. It leaves out the binding mark, and an unknown source
// reads "Input", not the "Select..." of the row.
juce::String MidiTriggerDialog::routeSourceName (const TriggerModRoute& route)
{
    switch (route.source)
    {
        case TriggerModRoute::sourceNoteBend: return "MPE Note Bend";
        case TriggerModRoute::sourcePressure: return "Pressure";
        case TriggerModRoute::sourceSlide: return "Slide (CC74)";
        case TriggerModRoute::sourceChannel1Wheel: return "Pitch Wheel";
        case TriggerModRoute::sourceController: return "CC " + juce::String (route.cc);
        case TriggerModRoute::sourceVelocity: return "Velocity";
        default: return "Input";
    }
}

// The short form for the narrow target box, with the controller number attached directly, as in
// "CC74".
juce::String MidiTriggerDialog::routeTargetText (const TriggerModRoute& route)
{
    switch (route.target)
    {
        case TriggerModRoute::targetPitch: return "Pitch";
        case TriggerModRoute::targetPressure: return "Pressure";
        case TriggerModRoute::targetSlide: return "Slide";
        case TriggerModRoute::targetController: return "CC" + juce::String (route.targetCC);
        case TriggerModRoute::targetVelocity: return "Velocity";
        default: return "None";
    }
}

// Names the output axis of the curve editor. Controller targets have no case of their own and read
// "Output", the same as a route without a target.
juce::String MidiTriggerDialog::routeTargetName (const TriggerModRoute& route)
{
    switch (route.target)
    {
        case TriggerModRoute::targetPitch: return "Pitch (st)";
        case TriggerModRoute::targetPressure: return "Pressure";
        case TriggerModRoute::targetSlide: return "Slide";
        case TriggerModRoute::targetVelocity: return "Velocity";
        default: return "Output";
    }
}

//==================================================================================================
juce::PopupMenu MidiTriggerDialog::buildRouteSourceMenu (int index) const
{
    // The item ids are a contract with applyRouteSourceMenuResult: 1 for learning, 10 to 13 and 20
    // to 22 for fixed sources, 50 and 51 for the bindings, 60 to 79 for cues and 100 to 227 for
    // controllers. An id changed here must be changed there as well. A stale index gives an empty
    // menu.
    juce::PopupMenu menu;
    const auto& list = routes();
    if (index < 0 || index >= (int) list.size())
        return menu;

    const auto& route = list[(size_t) index];
    // There is a single learn flag for all routes, so while it is armed the menu of any route
    // offers to cancel it.
    const bool armed = processor != nullptr && processor->triggerPlayer.modSourceLearn.learning.load (std::memory_order_acquire);
    if (armed)
        menu.addItem (1, "Cancel Learn", true, true);
    else
        menu.addItem (1, "Learn...");
    menu.addSeparator();

    juce::PopupMenu binding;
    binding.addItem (50, "Global (all voices)", true, route.bind == TriggerModRoute::bindGlobal);
    binding.addItem (51, "Follow Trigger (per-cue)", true, route.bind == TriggerModRoute::bindPerTrigger);
    if (processor != nullptr && ! processor->getTriggerCues().empty())
    {
        juce::PopupMenu bound;
        const auto& liveCues = processor->getTriggerCues();
        // Stopping at 20 cues keeps the ids within 60 to 79, the range that is read back as a cue.
        // An id of 80 would be ignored.
        for (int k = 0; k < (int) liveCues.size() && k < 20; ++k)
            bound.addItem (60 + k, liveCues[(size_t) k].name.isNotEmpty() ? liveCues[(size_t) k].name : "Trigger " + juce::String (k + 1),
                           true, route.bind == TriggerModRoute::bindCue && route.boundCue == k);
        binding.addSubMenu ("Cue-Bound", bound);
    }
    menu.addSubMenu ("Binding", binding);
    menu.addSeparator();

    menu.addItem (13, "Velocity (trigger key)", true, route.source == TriggerModRoute::sourceVelocity);
    juce::PopupMenu mpe;
    mpe.addItem (10, "Note Bend", true, route.source == TriggerModRoute::sourceNoteBend);
    mpe.addItem (11, "Pressure (Aftertouch)", true, route.source == TriggerModRoute::sourcePressure);
    mpe.addItem (12, "Slide (CC74)", true, route.source == TriggerModRoute::sourceSlide);
    menu.addSubMenu ("MPE", mpe);

    // Without this test a route from another source would show a tick for whatever controller
    // number it still carries.
    const bool controller = route.source == TriggerModRoute::sourceController;
    juce::PopupMenu controllers;
    controllers.addItem (20, "Pitch Wheel", true, route.source == TriggerModRoute::sourceChannel1Wheel);
    controllers.addItem (21, "Mod Wheel (CC1)", true, controller && route.cc == 1);
    controllers.addItem (22, "Expression (CC11)", true, controller && route.cc == 11);
    juce::PopupMenu more;
    // Controllers 1 and 11 appear here as well as in the items above. Both entries lead to the
    // same route state, so both are ticked.
    for (const auto& cc : kMoreSourceCcs)
        more.addItem (100 + cc.number, juce::String (cc.name) + " (CC" + juce::String (cc.number) + ")", true,
                      controller && route.cc == cc.number);
    controllers.addSubMenu ("More CCs...", more);
    menu.addSubMenu ("Controller", controllers);
    return menu;
}

// Carries out a choice from buildRouteSourceMenu. The index is checked again because the result
// comes back through a callback, when the list may have changed since the menu was built.
void MidiTriggerDialog::applyRouteSourceMenuResult (int index, int itemId)
{
    auto& list = routes();
    if (index < 0 || index >= (int) list.size())
        return;

    auto& route = list[(size_t) index];
    if (itemId == 1)
    {
        if (processor != nullptr)
        {
            auto& learn = processor->triggerPlayer.modSourceLearn;
            // Choosing the item flips the flag, and the value it had before tells which way: if it
            // was armed, this was a cancel and no route is waiting; otherwise this route now waits
            // for a source.
            const bool wasArmed = learn.learning.exchange (! learn.learning.load (std::memory_order_acquire), std::memory_order_acq_rel);
            // Discards a report left from an earlier learn, which would otherwise be taken as the
            // answer to this one.
            learn.kind.store (ModSourceLearn::kNoReport, std::memory_order_release);
            learningRoute = wasArmed ? -1 : index;
        }
        // Arming alone changes no route, so the dialog is repainted without calling changed().
        repaint();
        return;
    }

    switch (itemId)
    {
        case 10: route.source = TriggerModRoute::sourceNoteBend; break;
        case 11: route.source = TriggerModRoute::sourcePressure; break;
        case 12: route.source = TriggerModRoute::sourceSlide; break;
        case 13: route.source = TriggerModRoute::sourceVelocity; break;
        case 20: route.source = TriggerModRoute::sourceChannel1Wheel; break;
        case 21: route.source = TriggerModRoute::sourceController; route.cc = 1; break;
        case 22: route.source = TriggerModRoute::sourceController; route.cc = 11; break;
        // The cue index is cleared along with the binding, so no old cue number stays behind on a
        // route that is not bound to a cue.
        case 50: route.bind = TriggerModRoute::bindGlobal; route.boundCue = -1; break;
        case 51: route.bind = TriggerModRoute::bindPerTrigger; route.boundCue = -1; break;
        default:
            // The id is the cue index plus 60, so 63 binds the route to cue 3, the fourth in the
            // list.
            if (itemId >= 60 && itemId <= 79)
            {
                route.bind = TriggerModRoute::bindCue;
                route.boundCue = itemId - 60;
            }
            else if (itemId >= 100 && itemId <= 227)
            {
                // Id 174 selects controller 74. This stays a controller source, distinct from the
                // Slide source set by id 12.
                route.source = TriggerModRoute::sourceController;
                route.cc = itemId - 100;
            }
            else
            {
                // An id outside the known ranges, such as the 0 that JUCE uses for a dismissed
                // menu, leaves without reporting a change.
                return;
            }
    }
    changed();
}

// Uses ids of its own, read back by applyRouteTargetMenuResult: 1 for none, 2 to 4 and 6 for the
// fixed targets, and 100 plus the number for controllers.
juce::PopupMenu MidiTriggerDialog::buildRouteTargetMenu (int index) const
{
    juce::PopupMenu menu;
    const auto& list = routes();
    if (index < 0 || index >= (int) list.size())
        return menu;

    const auto& route = list[(size_t) index];
    menu.addItem (1, "None", true, route.target == TriggerModRoute::targetNone);
    menu.addSeparator();
    menu.addItem (2, "Pitch", true, route.target == TriggerModRoute::targetPitch);
    menu.addItem (3, "Pressure", true, route.target == TriggerModRoute::targetPressure);
    menu.addItem (4, "Slide (CC74)", true, route.target == TriggerModRoute::targetSlide);
    menu.addItem (6, "Velocity", true, route.target == TriggerModRoute::targetVelocity);
    menu.addSeparator();

    const bool controller = route.target == TriggerModRoute::targetController;
    juce::PopupMenu ccs;
    for (const auto& cc : kTargetCcs)
        ccs.addItem (100 + cc.number, cc.name, true, controller && route.targetCC == cc.number);
    ccs.addSeparator();
    juce::PopupMenu all;
    // The full list repeats the ids of the named controllers above. Volume gives 107 from either
    // place, so one branch handles both.
    for (int n = 0; n < 128; ++n)
        all.addItem (100 + n, "CC" + juce::String (n), true, controller && route.targetCC == n);
    ccs.addSubMenu ("All CCs...", all);
    menu.addSubMenu ("CC", ccs);
    return menu;
}

// Sets the target and, except for "None", an output range that suits it. A range left from another
// target, such as one for pitch, would make no sense in the units of the new one.
void MidiTriggerDialog::applyRouteTargetMenuResult (int index, int itemId)
{
    auto& list = routes();
    if (index < 0 || index >= (int) list.size())
        return;

    auto& route = list[(size_t) index];
    if (itemId == 1)
    {
        route.target = TriggerModRoute::targetNone;   // the range stays as it was
    }
    else if (itemId >= 2 && itemId <= 4)
    {
        // Ids 2, 3 and 4 become the target values 1, 2 and 3. This ties the menu order to the
        // values of the pitch, pressure and slide constants, so renumbering either side breaks the
        // mapping.
        route.target = itemId - 1;
        // Takes no argument and works from the route itself, so the target has to be assigned
        // first.
        route.applyTargetRange();
    }
    else if (itemId == 6)
    {
        route.target = TriggerModRoute::targetVelocity;
        route.applyTargetRange();
    }
    else if (itemId >= 100 && itemId <= 227)
    {
        route.target = TriggerModRoute::targetController;
        route.targetCC = itemId - 100;
        // Controllers get the full MIDI value range directly.
        route.outMin = 0.0;
        route.outMax = TriggerModRoute::kMidiValueMax;
    }
    else
    {
        return;
    }
    changed();
}

// Turns a mouse x in dialog coordinates into an anchor of 0..1, measured on the slider area of the
// last paint. It does not report the change; dispatchRouteClick calls changed() after it.
void MidiTriggerDialog::setRouteAnchorFromX (int index, float x, bool snap)
{
    auto& list = routes();
    if (index < 0 || index >= (int) list.size() || index >= (int) areas.routes.size())
        return;

    const auto area = areas.routes[(size_t) index].anchor;
    // The area is empty when the slider was not drawn. Leaving here also avoids a division by a
    // width of zero.
    if (area.isEmpty())
        return;

    // With a slider from 438 to 490, an x of 451 gives 13 / 52 = 0.25. Positions past either end
    // are held at 0 or 1, so a drag may leave the slider.
    double value = juce::jlimit (0.0, 1.0, (double) ((x - area.getX()) / area.getWidth()));
    // Snapping picks 0, 0.5 or 1, the three ticks drawn on the track. The limits themselves belong
    // to the middle: exactly 0.25 or 0.75 becomes 0.5.
    if (snap)
        value = value < 0.25 ? 0.0 : value > 0.75 ? 1.0 : 0.5;
    list[(size_t) index].anchor = value;
}

void MidiTriggerDialog::showRouteSourceMenu (int index)
{
    showMenuAt (buildRouteSourceMenu (index), [this, index] (int id) { applyRouteSourceMenuResult (index, id); });
}

// Opens the editor on one route. Edits are written to the route while the editor is open, so Apply
// only has to close it and Cancel has to restore what was there before.
void MidiTriggerDialog::openRouteCurveEditor (int index)
{
    auto& list = routes();
    if (index < 0 || index >= (int) list.size())
        return;

    // At most one editor exists. An earlier one goes first, and the edits it made stay in its
    // route.
    curveEditor.reset();
    auto& route = list[(size_t) index];
    route.ensureDefaultCurve();

    curveEditor = std::make_unique<ModCurveEditor>();
    curveEditorRoute = index;
    auto& editor = *curveEditor;
    editor.setRoute (route, route.target);
    editor.inputLabel = routeSourceName (route);
    editor.outputLabel = routeTargetName (route);
    editor.anchor = route.anchor;
    editor.overrideMode = route.override;
    // The index is read at each call and not captured, so the display follows its route when an
    // earlier one is removed. At -1 it shows 0.
    editor.liveInput = [this] { return routeLiveInput (curveEditorRoute); };

    // Copies and not references, because onChange overwrites these very fields while the editor is
    // open.
    const auto keptCurve = route.curve;
    const double keptMin = route.outMin, keptMax = route.outMax;

    // Looks the route up afresh each time, since the list may have grown or shrunk since the
    // editor was opened. If either the editor or its route is gone, the edit is dropped.
    editor.onChange = [this]
    {
        auto& live = routes();
        if (curveEditor == nullptr || curveEditorRoute < 0 || curveEditorRoute >= (int) live.size())
            return;
        auto& r = live[(size_t) curveEditorRoute];
        r.curve = curveEditor->canvas.getPoints();
        r.outMin = curveEditor->outMin;
        r.outMax = curveEditor->outMax;
        changed();
    };
    editor.onApply = [this]
    {
        // The edits already went out live; deleting later keeps the editor alive through its own callback.
        dismissCurveEditor();
        repaint();
    };
    // Restores the curve and the two range limits, which are exactly the fields that onChange
    // writes.
    editor.onCancel = [this, keptCurve, keptMin, keptMax]
    {
        auto& live = routes();
        if (curveEditorRoute >= 0 && curveEditorRoute < (int) live.size())
        {
            auto& r = live[(size_t) curveEditorRoute];
            r.curve = keptCurve;
            r.outMin = keptMin;
            r.outMax = keptMax;
        }
        // Comes after the restore because dismissing sets curveEditorRoute to -1, and the route
        // could no longer be found.
        dismissCurveEditor();
        changed();
    };

    const int percent = UserSettings::instance().getUiScalePercent();
    // Multiplying before dividing matters in whole numbers: 125 / 100 on its own would be 1 and
    // the scale would be lost.
    editor.setSize (ModCurveEditor::kNominalWidth * percent / 100, ModCurveEditor::kNominalHeight * percent / 100);
    // Placed in the dialog's parent where there is one, so the editor is not cut off at the
    // dialog's bounds.
    auto* host = getParentComponent() != nullptr ? getParentComponent() : static_cast<juce::Component*> (this);
    editor.setCentrePosition (host->getLocalBounds().getCentre());
    host->addAndMakeVisible (editor);
}

// Closes the editor from within its own callbacks. The index is cleared even if no editor exists,
// and after the release curveEditor is null, so a new editor can be opened before the old one is
// freed.
void MidiTriggerDialog::dismissCurveEditor()
{
    curveEditorRoute = -1;
    if (curveEditor == nullptr)
        return;

    // The editor's own Apply or Cancel is still on the stack: hide it now and free it later.
    auto* editor = curveEditor.release();
    if (auto* parent = editor->getParentComponent())
        parent->removeChildComponent (editor);
    editor->setVisible (false);
    // The queued message now owns the editor and deletes it once the current callback has
    // returned. Deleting it here would destroy the callback that is still running.
    juce::MessageManager::callAsync ([editor] { delete editor; });
}

// Takes over a source reported by the learn state, if there is one. It uses the processor without
// a check, so it may be called only when there is one.
void MidiTriggerDialog::takeLearnedRouteSource()
{
    auto& learn = processor->triggerPlayer.modSourceLearn;
    if (learn.kind.load (std::memory_order_acquire) < 0)
        return;

    // Reading and clearing in one step means a report is handled once. The second test covers a
    // report that was withdrawn after the first look.
    const int source = learn.kind.exchange (ModSourceLearn::kNoReport, std::memory_order_acq_rel);
    if (source < 0)
        return;
    const int cc = learn.cc.load (std::memory_order_acquire);

    auto& list = routes();
    // The report goes to the waiting route. Only a controller report changes its controller
    // number; any other source leaves the number as it was.
    if (learningRoute >= 0 && learningRoute < (int) list.size())
    {
        list[(size_t) learningRoute].source = source;
        if (source == TriggerModRoute::sourceController)
            list[(size_t) learningRoute].cc = cc;
    }
    else if ((int) list.size() < kMaxRoutes)
    {
        // With no valid route waiting, the learned source gets a route of its own. If the list is
        // full, the report is dropped.
        TriggerModRoute route;
        route.enabled = true;
        route.source = source;
        route.cc = source == TriggerModRoute::sourceController ? cc : 1;
        route.ensureDefaultCurve();
        list.push_back (route);
    }
    learningRoute = -1;
    changed();
}

//==================================================================================================
bool MidiTriggerDialog::dispatchRouteClick (const juce::MouseEvent& event)
{
    // Returns true once a click has been used, so that the caller can go on looking when it was
    // not. It tests the areas recorded by the last paint.
    const auto p = event.position;
    auto& list = routes();
    // At the limit the button is still drawn, in dimmed colours, so the count is checked here and
    // not through the area.
    if (areas.addRoute.contains (p) && (int) list.size() < kMaxRoutes)
    {
        addRoute();
        return true;
    }

    // Bounded by both sizes, because the areas date from the last paint while the list may have
    // changed since. Each action returns at once; after removeRoute the remaining indices would no
    // longer match the areas.
    for (int i = 0; i < (int) areas.routes.size() && i < (int) list.size(); ++i)
    {
        const auto& a = areas.routes[(size_t) i];
        if (a.remove.contains (p))
        {
            removeRoute (i);
            return true;
        }
        if (a.source.contains (p))
        {
            showRouteSourceMenu (i);
            return true;
        }
        if (a.target.contains (p))
        {
            showMenuAt (buildRouteTargetMenu (i), [this, i] (int id) { applyRouteTargetMenuResult (i, id); });
            return true;
        }
        if (a.curve.contains (p))
        {
            openRouteCurveEditor (i);
            return true;
        }
        if (a.mode.contains (p))
        {
            // The left half of the switch selects override and the right half add, matching the
            // order in which paintRouteRow draws them.
            list[(size_t) i].override = p.x < a.mode.getX() + a.mode.getWidth() * 0.5f;
            changed();
            return true;
        }
        if (! a.anchor.isEmpty() && a.anchor.contains (p))
        {
            setRouteAnchorFromX (i, p.x, event.mods.isShiftDown());
            // Remembered so that the drag that follows keeps moving the same route's anchor.
            anchorDragRoute = i;
            changed();
            return true;
        }
    }
    return false;
}

// T is the section's top edge in window coordinates and s the interface scale. Besides drawing, it
// limits routeScroll and records the header, button and row areas that dispatchRouteClick and the
// other mouse handling depend on.
void MidiTriggerDialog::paintMatrix (juce::Graphics& g, float T, float s)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto accent = ThemeManager::instance().getAccentColour();

    juce::Path panel;
    // Only the bottom corners are rounded, to follow the window's edge; the top meets the cue list
    // with square ones.
    panel.addRoundedRectangle (1.0f, T - 4 * s, W - 2.0f, H - 1.0f - (T - 4 * s), 5.0f, 5.0f, false, false, true, true);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf5080c16), 0.0f, T, juce::Colour (0xf5050910), 0.0f, H, false));
    g.fillPath (panel);
    g.setColour (juce::Colour (0xff1e293b));
    g.fillRect (20 * s, T, W - 40 * s, 1.0f);

    const bool expanded = isModMatrixExpanded();
    // Recorded in both states, since the header is what remains visible of a closed matrix.
    areas.matrixHeader = { 20 * s, T + 2 * s, W - 40 * s, 18 * s };
    {
        const auto colour = areas.matrixHeader.contains (mouse) ? juce::Colour (0xffcbd5e1) : kMuted;
        juce::AttributedString line;
        line.append (glyph (expanded ? 0x25bc : 0x25b6), symbolFont (10.0f), colour);
        line.append ("  MOD MATRIX", makeUiFontSemiBold (10.0f), colour);
        line.setJustification (juce::Justification::centredLeft);
        line.setWordWrap (juce::AttributedString::none);
        line.draw (g, areas.matrixHeader);
    }
    g.setFont (makeUiFont (9.0f));
    g.setColour (kDim);
    g.drawText ("All Triggers", juce::Rectangle<float> (W - 100 * s, T + 2 * s, 80 * s, 16 * s), juce::Justification::centredRight, false);

    // Leaving here keeps the button and row areas empty, as paint cleared them, so a closed matrix
    // takes no clicks for them.
    if (! expanded)
        return;

    const auto& list = routes();
    const bool full = (int) list.size() >= kMaxRoutes;
    areas.addRoute = { 20 * s, T + 22 * s, 80 * s, 18 * s };
    const bool hovered = ! full && areas.addRoute.contains (mouse);
    g.setColour (full ? juce::Colour (0xff0a0d14) : hovered ? juce::Colour (0xff1a2334) : juce::Colour (0xff141a26));
    g.fillRoundedRectangle (areas.addRoute, 4.0f);
    g.setColour (full ? juce::Colour (0xff1e293b) : hovered ? accent.withAlpha (0.55f) : juce::Colour (0xff33405a));
    g.drawRoundedRectangle (areas.addRoute, 4.0f, hovered ? 1.0f : 0.7f);
    g.setFont (makeUiFontSemiBold (9.0f));
    g.setColour (full ? juce::Colour (0xff334155) : hovered ? accent : kMuted);
    g.drawText ("+ Add Route", areas.addRoute, juce::Justification::centred, false);

    const float content = 34 * s * (float) list.size();
    const auto viewport = juce::Rectangle<float> (20 * s, T + 44 * s, W - 40 * s, std::min (130 * s, content));
    // Five routes need 170 units against the 130 shown, so scrolling ends at 40. Three routes need
    // 102 and cannot scroll. Repeated at each paint, since removing a route lowers the limit.
    routeScroll = juce::jlimit (0.0f, std::max (0.0f, content - 130 * s), routeScroll);
    // Sized before the rows are painted, as paintRouteRow writes by index. Rows skipped below keep
    // empty areas.
    areas.routes.resize (list.size());

    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (viewport.toNearestInt());
        for (int i = 0; i < (int) list.size(); ++i)
        {
            const float y = viewport.getY() + 34 * s * i - routeScroll;
            if (y + 34 * s <= viewport.getY() || y >= viewport.getBottom())
                continue;
            paintRouteRow (g, i, y, s);
            // As for the cue rows: a row half scrolled out reacts only where it shows.
            auto& a = areas.routes[(size_t) i];
            for (auto* r : { &a.source, &a.target, &a.curve, &a.mode, &a.anchor, &a.remove })
                *r = r->getIntersection (viewport);
        }
    }

    if (content > 130 * s)
    {
        // The bar takes the same share of the view as the view takes of the content: with five
        // routes 130 * 130 / 170, about 99 units. Its top moves through the remaining 31 as the
        // scroll goes from 0 to 40.
        const float h = viewport.getHeight() * viewport.getHeight() / content;
        const float top = viewport.getY() + routeScroll / (content - 130 * s) * (viewport.getHeight() - h);
        g.setColour (kDim.withAlpha (0.5f));
        g.fillRoundedRectangle ((W - 20 * s) - 3 * s, top, 3 * s, h, 1.5f);
    }
}

// Draws one route and stores its full control areas, which paintMatrix then clips to the viewport.
// Both the route list and areas.routes must hold index i.
void MidiTriggerDialog::paintRouteRow (juce::Graphics& g, int i, float y, float s)
{
    const float W = (float) getWidth();
    const auto accent = ThemeManager::instance().getAccentColour();
    auto& route = routes()[(size_t) i];
    auto& a = areas.routes[(size_t) i];
    // May write to the route while painting, which is why the reference is not const. It gives a
    // route that arrived without a curve one to draw.
    route.ensureDefaultCurve();

    const auto box = [&] (juce::Rectangle<float> area)
    {
        const bool hovered = area.contains (mouse);
        g.setColour (hovered ? juce::Colour (0xff1e293b) : juce::Colour (0xff141a26));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (hovered ? accent.withAlpha (0.45f) : juce::Colour (0xff33405a));
        g.drawRoundedRectangle (area, 4.0f, hovered ? 1.0f : 0.7f);
    };

    a.source = { 20 * s, y + 3 * s, 168 * s, 28 * s };
    box (a.source);
    drawTextWithSymbol (g, routeSourceLabel (route) + "  ", glyph (0x25be), makeUiFont (11.0f),
                        route.enabled ? juce::Colours::white : kSlate, a.source.reduced (8 * s, 0.0f), juce::Justification::centredLeft);

    g.setFont (symbolFont (13.0f));
    g.setColour (kDim);
    g.drawText (glyph (0x2192), juce::Rectangle<float> (188 * s, y, 20 * s, 34 * s), juce::Justification::centred, false);

    a.target = { 208 * s, y + 3 * s, 90 * s, 28 * s };
    box (a.target);
    drawTextWithSymbol (g, routeTargetText (route) + " ", glyph (0x25be), makeUiFont (11.0f), route.enabled ? accent : kSlate,
                        a.target.reduced (6 * s, 0.0f), juce::Justification::centred);

    a.curve = { 304 * s, y + 4 * s, 38 * s, 26 * s };
    const bool curveHovered = a.curve.contains (mouse);
    g.setColour (curveHovered ? juce::Colour (0xff1a2030) : juce::Colour (0xff0a0e16));
    g.fillRoundedRectangle (a.curve, 3.0f);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (a.curve, 3.0f, 0.6f);
    const int columns = (int) a.curve.getWidth();
    // Maps a curve output of 0..1 to a height in the box. The box is 26 units tall and the curve
    // uses 22, leaving 2 free at the top and bottom, so a value of 0.5 lands in the middle.
    const auto yAt = [&] (double v)
    {
        return a.curve.getBottom() - 2 * s - 22 * s * (float) juce::jlimit (0.0, 1.0, evaluateCurveHeld (route.curve, v));
    };
    // The curve is sampled once per pixel column. At least two columns are needed, as the step
    // divides by columns - 1.
    if (route.curve.size() >= 2 && columns > 1)
    {
        juce::Path path;
        for (int j = 0; j < columns; ++j)
        {
            const auto point = juce::Point<float> (a.curve.getX() + j, yAt ((double) j / (columns - 1)));
            if (j == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        g.setColour (route.enabled ? accent : kSlate);
        g.strokePath (path, juce::PathStrokeType (1.4f));
        if (route.enabled && processor != nullptr)
        {
            // The dot sits where the current input meets the curve. It uses the same width less
            // one pixel as the samples, so an input of 1 falls on the last column.
            const double v = routeLiveInput (i);
            g.setColour (kLive);
            g.fillEllipse (a.curve.getX() + (a.curve.getWidth() - 1.0f) * (float) v - 3 * s, yAt (v) - 3 * s, 6 * s, 6 * s);
        }
    }

    a.mode = { 348 * s, y + 5 * s, 84 * s, 24 * s };
    const auto ovr = a.mode.withWidth (42 * s), add = ovr.translated (42 * s, 0.0f);
    const auto half = [&] (juce::Rectangle<float> area, bool left, bool active, juce::Colour colour, const char* label)
    {
        juce::Path shape;
        // The flags round the outer corners only, so the two halves join with a straight edge and
        // look like one switch.
        shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 4.0f, 4.0f, left, ! left, left, ! left);
        g.setColour (active ? colour.withAlpha (0.25f) : juce::Colour (0xff0e1220));
        g.fillPath (shape);
        g.setColour (active ? colour.withAlpha (0.5f) : juce::Colour (0xff334155));
        g.strokePath (shape, juce::PathStrokeType (0.6f));
        g.setFont (makeUiFontSemiBold (9.0f));
        g.setColour (active ? colour : kSlate);
        g.drawText (label, area, juce::Justification::centred, false);
    };
    // Both halves depend on the same flag, so exactly one of them is lit.
    half (ovr, true, route.override, accent, "Ovr");
    half (add, false, ! route.override, kLive, "Add");
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRect (390 * s, y + 5 * s + 2, 1.0f, 24 * s - 4);

    // The space from the slider's start to 4 units before the remove button. At scale 1 a window
    // 560 wide leaves 78, so the slider has its full 52; at 520 it shrinks to 38; at 500 only 18
    // are left and it is not drawn.
    const float room = (W - 20 * s) - 438 * s - 24 * s;
    // The anchor is offered in add mode only. In override mode its area stays empty, so
    // setRouteAnchorFromX ignores it.
    if (! route.override && room > 24 * s)
    {
        a.anchor = { 438 * s, y + 5 * s, std::min (52 * s, room), 24 * s };
        // The visible track is thinner than the clickable area, which keeps the full 24 units of
        // height. Track and knob are both centred 17 units down, half the row height.
        const auto track = juce::Rectangle<float> (438 * s, y + 14.5f * s, a.anchor.getWidth(), 5 * s);
        g.setColour (juce::Colour (0xff1a2030));
        g.fillRoundedRectangle (track, 2.5f);
        g.setColour (kLive.withAlpha (0.3f));
        g.fillRoundedRectangle (track.withWidth (track.getWidth() * (float) route.anchor), 2.5f);
        g.setColour (juce::Colour (0xff334155));
        for (float f : { 0.0f, 0.5f, 1.0f })
            g.fillRect (track.getX() + track.getWidth() * f, track.getY() - 1.0f, 1.0f, track.getHeight() + 2.0f);
        g.setColour (kLive);
        // The knob is centred on the anchor value and so reaches 3 units past the track at either
        // end.
        g.fillEllipse (438 * s + (float) route.anchor * track.getWidth() - 3 * s, y + 12.5f * s, 6 * s, 9 * s);
    }

    a.remove = { W - 40 * s, y + 4 * s, 20 * s, 26 * s };
    g.setFont (symbolFont (12.0f));
    g.setColour (a.remove.contains (mouse) ? kRemove : kDim);
    g.drawText (glyph (0x2715), a.remove, juce::Justification::centred, false);
}
