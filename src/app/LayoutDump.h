// The stand-alone application's layout dump: a text listing of every showing window and the bounds
// of every showing component inside it. It exists for the end-to-end tests, which drive the app
// through the X server and cannot see JUCE components otherwise; the app writes it only when it was
// started with the test switch (see StandaloneApp.cpp). Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace LayoutDump
{
/** One line per window, "window", its title in double quotes and its screen bounds (x y w h);
    then one line per showing component below it, indented by two spaces per level: its class
    name, its bounds relative to the window's top-left corner (x y w h) and its component name in
    double quotes. Hidden components and everything inside them are left out. */
juce::String describeWindow (juce::Component& window);

/** Every showing window on the desktop, in the desktop's order. */
juce::String describeDesktop();

/** The class name a line shows: the demangled dynamic type of the component. */
juce::String classNameOf (const juce::Component& component);

/** What the tests cannot see in the bounds, unindented after the windows, one line each:
    "transport" with the transport chip's text in double quotes, 1 or 0 for the play button showing
    a playing state and the play head in beats; "view" with the roll's horizontal and vertical
    zoom, its left beat and its top row; "expression" with 1 or 0 for the expression panel open
    and its slide (0 closed to 1 open); "pitchname" with a note number and, in double quotes, the
    key column's and the chord ghost's names of it (notes 58 and 60); "panels" with 1 or 0 for the
    Help panel open and the expression panel's tab; "tooltip" with the text of the tooltip the
    editor's window shows, in double quotes (empty when none shows); "grid" with the note grid's bounds in the window
    (its height may be negative when nothing is left of it); in the stand-alone application
    "audiodevice" with the current device's type and name in double quotes, 1 or 0 for open and
    for playing, the milliseconds since the last audio block (-1 before the first) and the
    device's last error in double quotes, or "audiodevice none" and that age without a device;
    and one "rollcontrol" line for each
    control the roll paints itself, its name in double quotes and its bounds in the window. */
juce::String describeEditorState (juce::Component& editor);
} // namespace LayoutDump
