// Side panels: segment shapes and the Help panel's hint table, read with the current key bindings.
#include "pianoroll/panels/SegmentPath.h"

#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"

#include <algorithm>

// Builds the outline of one segment in a strip and the text lines for each Help tab. The outline
// depends on the segment's place: the two ends get a rounded and a cut corner on their outer side,
// the rest stay rectangular. The hint lines are put together anew on each call from fixed text,
// the shortcut registry and the user settings, so a caller has to ask again after a binding
// changes.
juce::Path makeSegmentPath (juce::Rectangle<float> r, float radius, float cut, bool isFirst, bool isLast)
{
    juce::Path p;
    // Equal flags mean a middle segment (neither) or a lone one (both); both are plain rectangles.
    if (isFirst == isLast)
    {
        p.addRectangle (r);
        return p;
    }

    // Limited to half of each side so that two corners on the same edge cannot overlap: radius 8
    // on a segment 10 high becomes 5.
    const float rad = std::min ({ radius, r.getWidth() / 2.0f, r.getHeight() / 2.0f });
    const float c = std::min ({ cut, r.getWidth() / 2.0f, r.getHeight() / 2.0f });
    const float x0 = r.getX(), y0 = r.getY(), x1 = r.getRight(), y1 = r.getBottom();

    if (isFirst)
    {
        // Clockwise from the top left: a straight right edge to meet the neighbour, the cut at the
        // bottom left, the rounding at the top left.
        p.startNewSubPath (x0 + rad, y0);
        p.lineTo (x1, y0);
        p.lineTo (x1, y1);
        p.lineTo (x0 + c, y1);
        p.lineTo (x0, y1 - c);
        p.lineTo (x0, y0 + rad);
        p.quadraticTo (x0, y0, x0 + rad, y0);
    }
    else
    {
        // The first segment's shape turned by 180 degrees: cut at the top right, rounded at the
        // bottom right, straight on the left.
        p.startNewSubPath (x0, y0);
        p.lineTo (x1 - c, y0);
        p.lineTo (x1, y0 + c);
        p.lineTo (x1, y1 - rad);
        p.quadraticTo (x1, y1, x1 - rad, y1);
        p.lineTo (x0, y1);
    }
    p.closeSubPath();
    return p;
}

namespace HelpHints
{
namespace
{
juce::String key (ShortcutAction action)
{
    return ShortcutRegistry::instance().getKeyLabel (action);
}

juce::String modifierLabel()
{
    const auto& registry = ShortcutRegistry::instance();
    return modifierChoiceLabel (registry.getModifierBinding (ModifierBinding::kHighlightSelect));
}
} // namespace

juce::String tabName (int tab)
{
    // The order has to match the cases of linesOf, as both are indexed by the same tab number.
    static const char* const names[numTabs] = { "Notes", "Curves", "Select", "Navigate", "Synth", "More", "Trackpad" };
    return tab >= 0 && tab < numTabs ? juce::String (names[tab]) : juce::String();
}

// Each case copies its own table into a common array of slots, and the loop at the end collects
// the filled ones. A tab outside 0..6 leaves all slots empty and gives an empty list.
juce::StringArray linesOf (int tab)
{
    using A = ShortcutAction;
    const auto m = modifierLabel();
    // std::copy below does not check the size, so slotsPerTab must be at least as large as the
    // longest table, the nine lines of "Select".
    juce::String slots[slotsPerTab];

    switch (tab)
    {
        case 0:
        {
            // The right-click line depends on a user setting: mode 1 shows the erase hint, any
            // other value the context menu hint.
            const bool quickDelete = UserSettings::instance().getRightClickMode() == 1;
            const juce::String notes[] = { "Click to place a note", "Shift+drag = set length",
                                           quickDelete ? "Right-click drag = erase" : "Right-click = context menu",
                                           m + "+drag to highlight", "Dbl-click for pitch pts", "Alt = free time",
                                           "Ctrl = pitch desnap", "Esc = stop all notes" };
            std::copy (std::begin (notes), std::end (notes), slots);
            break;
        }
        case 1:
        {
            // Only the parts made with key() follow the user's bindings; "Ctrl+L" and "Ctrl+R" are
            // fixed text.
            const juce::String curves[] = { "Drag pitch points around", "Mid / Alt+click = curve", "Alt+drag handle = bezier",
                                            key (A::quickJoin) + " = join notes/points",
                                            key (A::quickLFO) + " = quick LFO, Ctrl+L = editor",
                                            key (A::quickRamp) + " = quick ramp, Ctrl+R = editor",
                                            "Delete = remove points", "Scroll to zoom" };
            std::copy (std::begin (curves), std::end (curves), slots);
            break;
        }
        case 2:
        {
            const juce::String select[] = { m + "+drag = box select", m + "+Right-drag = select points",
                                            "Hold+drag = whole note", "Shift+click = multi-select", "Ctrl+A = select all",
                                            "Ctrl+C / Ctrl+V to copy", "Ctrl+B = duplicate at end", "Shift+drag = duplicate",
                                            "Highlight top bar = loop" };
            std::copy (std::begin (select), std::end (select), slots);
            break;
        }
        case 3:
        {
            // With seven lines this is the shortest table; the slots after it stay empty and end
            // the collecting loop.
            const juce::String navigate[] = { "Scroll = pan, Shift+Scroll = time", "Mid-click+drag = pan view", "Ctrl+Scroll = H zoom",
                                              "Alt+Scroll = V zoom", key (A::zoomToFit) + " = zoom to fit all notes",
                                              key (A::zoomToFit) + " (with selection) = fit sel",
                                              key (A::cycleFollow) + " = toggle follow mode" };
            std::copy (std::begin (navigate), std::end (navigate), slots);
            break;
        }
        case 4:
        {
            const juce::String synth[] = { "Click synth panel top right", "Pick an MPE synth for full compat", "Load a VST3 plugin",
                                           "Pitch bend range: 48st", "Space = play/stop your DAW", "Esc = kill stuck notes",
                                           "Velocity in bottom panel", "Param strip maps CCs" };
            std::copy (std::begin (synth), std::end (synth), slots);
            break;
        }
        case 5:
        {
            const juce::String more[] = { "Drag+drop file icon = MIDI", "Starting bar sets offset", "File > New Workspace",
                                          ShortcutRegistry::instance().getKeyLabelWithAlt (A::toggleHelp) + " = shortcuts reference",
                                          "Shift+Up/Down = transpose", "Ctrl+Z = undo, Ctrl+Y = redo",
                                          key (A::toolPencil) + "=Pencil " + key (A::toolPoint) + "=Point " + key (A::toolSelect) + "=Select",
                                          key (A::toolCut) + "=Cut " + key (A::toolBrush) + "=Brush " + key (A::toolStamp) + "=Stamp" };
            std::copy (std::begin (more), std::end (more), slots);
            break;
        }
        case 6:
        {
            const juce::String trackpad[] = { "Two-finger drag = pan view", "Ctrl + scroll = H zoom", "Alt + scroll = V zoom",
                                              "Alt+click = mid-click", "Pinch to zoom (if supported)", "Alt+click curve = bend it",
                                              "Alt+click point = bezier", "No middle button needed" };
            std::copy (std::begin (trackpad), std::end (trackpad), slots);
            break;
        }
        default:
            break;
    }

    juce::StringArray lines;
    for (const auto& line : slots)
    {
        // The first empty slot ends the list, so an empty string inside a table would also hide
        // the lines after it.
        if (line.isEmpty())
            break;
        lines.add (line);
    }
    return lines;
}
} // namespace HelpHints
