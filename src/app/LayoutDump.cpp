// The stand-alone application's layout dump: the text form of the showing windows and components.
#include "app/LayoutDump.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/stamps/ChordNaming.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "voice/panel/VoiceSettingsComponent.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace
{
// Writes the state of the user interface as plain text lines, each starting with a word or class
// name that tells its kind. The desktop dump goes through the showing windows, and each window is
// walked depth first, with indentation giving the nesting. The editor state is a separate dump of
// values that the component tree does not hold, ending with the controls the roll paints itself.
// Nothing is kept between calls, and the functions read live components, so they belong on the
// message thread.
void describeChildren (juce::Component& window, juce::Component& parent, int depth, juce::String& out)
{
    for (auto* child : parent.getChildren())
    {
        // A hidden child is skipped together with everything below it, even if its own children
        // are marked visible.
        if (child == nullptr || ! child->isVisible())
            continue;

        // Bounds are converted to the window's coordinates at every depth, so a reader need not
        // add up the offsets of the parents.
        const auto area = window.getLocalArea (child, child->getLocalBounds());
        out << juce::String::repeatedString ("  ", depth) << LayoutDump::classNameOf (*child) << ' ' << area.getX() << ' '
            << area.getY() << ' ' << area.getWidth() << ' ' << area.getHeight() << " \"" << child->getName() << "\"\n";

        // The voice window's switches are painted, not components: each is listed as a
        // "VoiceSwitch" named by its caption, one level below the panel.
        if (auto* voice = dynamic_cast<VoiceSettingsComponent*> (child))
            for (const auto& [caption, bounds] : voice->paintedSwitches())
            {
                // The switch bounds are relative to the voice panel, so they are converted from
                // the child, not from its parent.
                const auto at = window.getLocalArea (child, bounds);
                out << juce::String::repeatedString ("  ", depth + 1) << "VoiceSwitch " << at.getX() << ' ' << at.getY() << ' '
                    << at.getWidth() << ' ' << at.getHeight() << " \"" << caption << "\"\n";
            }

        describeChildren (window, *child, depth + 1, out);
    }
}
/** The roll's note grid, "grid" and its bounds in the window (the height may be negative when
    nothing is left of it), and the controls the roll paints itself: one "rollcontrol" line each,
    its name in double quotes and its bounds in the window. */
void describeRollControls (PianoRollEditor& roll, juce::String& out)
{
    auto* window = roll.getTopLevelComponent();
    const auto grid = RollCoordinateSteps { roll }.getGridArea();
    // The height is clamped to zero for the conversion only, and the line below prints the
    // unclamped one: a grid of height -20 gives a valid position and still reports -20, which
    // shows how far the space is overrun.
    const auto gridInWindow = window->getLocalArea (&roll, grid.withHeight (std::max (grid.getHeight(), 0)));
    out << "grid " << gridInWindow.getX() << ' ' << gridInWindow.getY() << ' ' << gridInWindow.getWidth() << ' ' << grid.getHeight() << '\n';

    for (const auto& [name, r] : RollPanelCommands { roll }.paintedControls())
    {
        // The painted controls have float bounds, which are rounded to whole pixels before the
        // conversion.
        const auto area = window->getLocalArea (&roll, r.toNearestIntEdges());
        out << "rollcontrol \"" << name << "\" " << area.getX() << ' ' << area.getY() << ' ' << area.getWidth() << ' ' << area.getHeight()
            << '\n';
    }
}
} // namespace

// Because components are polymorphic, typeid gives the class of the actual object, not
// juce::Component. The name includes any namespace.
juce::String LayoutDump::classNameOf (const juce::Component& component)
{
    const char* mangled = typeid (component).name();
    int status = 0;
    // The demangler returns a buffer from malloc, which the caller owns, hence std::free as the
    // deleter. On failure the status is not zero and the mangled name is returned instead.
    std::unique_ptr<char, void (*) (void*)> demangled (abi::__cxa_demangle (mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled != nullptr ? juce::String (demangled.get()) : juce::String (mangled);
}

// The window's own line uses screen coordinates while the lines below it are relative to the
// window, so a child's place on screen is the sum of the two.
juce::String LayoutDump::describeWindow (juce::Component& window)
{
    const auto screen = window.getScreenBounds();
    juce::String out;
    out << "window \"" << window.getName() << "\" " << screen.getX() << ' ' << screen.getY() << ' ' << screen.getWidth() << ' '
        << screen.getHeight() << '\n';
    describeChildren (window, window, 1, out);
    return out;
}

juce::String LayoutDump::describeDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    juce::String out;

    // Windows that are not showing, such as minimised ones, are left out; the rest come in the
    // desktop's own order.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            out << describeWindow (*window);

    return out;
}

juce::String LayoutDump::describeEditorState (juce::Component& component)
{
    auto* editor = dynamic_cast<GlimmerodeAudioProcessorEditor*> (&component);
    // An empty string is the answer both for a component that is not the editor and for an editor
    // without a roll, so callers can try any component.
    auto* roll = editor != nullptr ? editor->getPianoRoll() : nullptr;
    if (roll == nullptr)
        return {};

    juce::String out;
    // Flags are written as 1 or 0 and numbers with a fixed count of decimals, so equal states give
    // equal text. The playhead is atomic and is loaded once.
    out << "transport \"" << editor->getTransportChipText() << "\" " << (editor->isPlayButtonShowingPlaying() ? 1 : 0) << ' '
        << juce::String (roll->playheadBeat.load (std::memory_order_acquire), 4) << '\n';
    const auto& view = roll->viewModel;
    out << "view " << juce::String (view.horizontalZoom, 6) << ' ' << juce::String (view.verticalZoom, 6) << ' '
        << juce::String (view.scrollBeat, 6) << ' ' << juce::String (view.scrollKey, 6) << '\n';

    out << "expression " << (roll->expressionPanel.expressionPanelOpen ? 1 : 0) << ' '
        << juce::String (roll->expressionPanel.expressionPanelSlide, 3) << '\n';

    // One black key and one white key, each with the label from the roll and the name from the
    // chord naming code, so the two can be compared.
    for (const int note : { 58, 60 })
        out << "pitchname " << note << " \"" << roll->getKeyLabel (note) << "\" \"" << noteNameWithOctave (note) << "\"\n";

    out << "panels " << (roll->panelFlags.helpPanelOpen ? 1 : 0) << ' ' << roll->expressionPanel.expressionTab << '\n';
    out << "tooltip \"" << editor->getShownTooltip() << "\"\n";
    if (auto* devices = editor->findStandaloneDeviceManager())
    {
        // The age of the last block is read before the device is looked up, because it is reported
        // with or without an open device. With no device manager there is no audiodevice line at
        // all, which differs from "audiodevice none".
        const auto blockAge = editor->getProcessor().millisecondsSinceLastBlock();
        if (auto* device = devices->getCurrentAudioDevice())
            out << "audiodevice \"" << device->getTypeName() << "\" \"" << device->getName() << "\" " << (device->isOpen() ? 1 : 0) << ' '
                << (device->isPlaying() ? 1 : 0) << ' ' << blockAge << " \"" << device->getLastError() << "\"\n";
        else
            out << "audiodevice none " << blockAge << '\n';
    }
    describeRollControls (*roll, out);
    return out;
}
