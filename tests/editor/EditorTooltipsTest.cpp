// The editor's tooltips: the editor carries the tooltip window that shows them, wherever it is
// shown (a host's window or the stand-alone app's), and the header's buttons give their tips.
#include "EditorTestSupport.h"
#include "editor/FollowRevealButtons.h"
#include "editor/HeaderPanelButtons.h"
#include "editor/MetronomeButton.h"
#include "editor/TransportButtons.h"

#include <algorithm>

using namespace editortest;

namespace
{
class EditorTooltips : public EditorFixture {};

template <typename T>
juce::String tipOf (juce::Component& editor, size_t index = 0)
{
    std::vector<T*> found;
    findChildren<T> (editor, found);
    std::sort (found.begin(), found.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
    return index < found.size() ? found[index]->getTooltip() : juce::String ("(no such button)");
}
} // namespace

TEST_F (EditorTooltips, theEditorCarriesOneTooltipWindowOfItsOwnForEveryTipOfTheHeader)
{
    auto& e = openEditor();
    e.setSize (1400, 850);

    // Without a tooltip window the framework shows no tooltip at all; a child of the editor is
    // there in a host's window as in the stand-alone app.
    std::vector<juce::TooltipWindow*> windows;
    findChildren<juce::TooltipWindow> (e, windows);
    ASSERT_EQ (windows.size(), 1u);
    EXPECT_EQ (windows.front()->getParentComponent(), &e);

    const struct
    {
        const char* button;
        juce::String shown, expected;
    } cases[] = {
        { "File", tipOf<FileButton> (e), "File menu" },
        { "Undo", tipOf<UndoRedoButton> (e, 0), "Undo (Ctrl+Z)" },
        { "Redo", tipOf<UndoRedoButton> (e, 1), "Redo (Ctrl+Shift+Z)" },
        { "synth tab", tipOf<SynthTabButton> (e), "Switch between Piano Roll and Synth view" },
        { "Mic", tipOf<MicButton> (e), "Voice / audio recording - click to enable, right-click for settings" },
        { "Record", tipOf<RecordButton> (e), juce::String::fromUTF8 ("Arm MIDI recording \xe2\x80\x94 right-click for record options") },
        { "Play", tipOf<PlayButton> (e), "Play / Pause" },
        { "Sound", tipOf<SoundButton> (e), "Toggle audio output" },
        { "Follow", tipOf<FollowButton> (e), "Follow playback" },
        { "Reveal", tipOf<RevealButton> (e), juce::String::fromUTF8 ("Reveal mode \xe2\x80\x94 highlights active notes during playback") },
        { "Mixer", tipOf<MixerNavButton> (e), "Mixer" },
        { "Settings", tipOf<SettingsButton> (e), "Preferences" },
        { "Metronome", tipOf<MetronomeButton> (e), juce::String::fromUTF8 ("Metronome \xe2\x80\x94 click to toggle click track during playback") },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.shown, c.expected) << c.button;
}
