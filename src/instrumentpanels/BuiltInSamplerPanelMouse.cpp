// The sampler page's input: the press dispatch over the rectangles of the last paint, control
// drags and the wheel, the LOAD chooser, the gear and root menus, file drops and the keys.
#include "instrumentpanels/BuiltInSamplerPanel.h"

#include "files/NativeFileChooserLauncher.h"
#include "instruments/BuiltInSampler.h"

namespace
{
// Design units the pointer must travel vertically since the last accepted step before mouseDrag
// changes a control. Smaller moves leave lastDragY alone, so a slow drag adds up instead of being
// lost.
constexpr float kMinDragStep = 2.0f;
// Converts wheel travel into the drag distance adjustControl expects: a deltaY of 0.25 acts like
// dragging up by 10 design units.
constexpr float kWheelUnits = 40.0f;
// A JUCE popup menu reports 0 when it is dismissed, so item ids have to start at 1.
constexpr int kGearInitialise = 1;
// Eleven octaves of twelve give 132 slots, enough for notes 0 to 127; the last octave is cut short
// by kHighestNote.
constexpr int kNumRootOctaves = 11;
constexpr int kHighestNote = 127;

// Keep this list in step with the patterns in loadSampleRequest, or the chooser and file drops
// will accept different files. The dot belongs to each entry because isSampleFile compares from
// the dot onwards.
const char* const kSampleExtensions[] = { ".wav", ".aif", ".aiff", ".flac", ".ogg", ".mp3" };

} // namespace

FileChooserRequest BuiltInSamplerPanel::loadSampleRequest()
{
    FileChooserRequest request;
    request.title = "Load Sample";
    request.patterns = "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    request.slot = ChooserSlot::open;
    return request;
}

// Judges the path text alone and never touches the disk, so it is cheap enough to run while a drag
// hovers.
bool BuiltInSamplerPanel::isSampleFile (const juce::String& path)
{
    const auto dot = path.lastIndexOfChar ('.');
    // A dot counts only when it comes after the last separator of either kind: "/kits.wav/kick" is
    // refused, while a bare "kick.WAV" passes because a missing separator gives -1.
    const auto separator = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    if (dot < 0 || dot < separator)
        return false;

    const auto extension = path.substring (dot);
    for (const auto* accepted : kSampleExtensions)
        if (extension.equalsIgnoreCase (accepted))
            return true;
    return false;
}

//==================================================================================================
void BuiltInSamplerPanel::mouseMove (const juce::MouseEvent& e)
{
    hoverPos = toDesign (e.position);
    repaint();
}

void BuiltInSamplerPanel::mouseExit (const juce::MouseEvent&)
{
    hoverPos = kNoHover;
    repaint();
}

// The first matching area takes the press and returns, so the order of the tests is the priority
// between overlapping areas. LOAD and the SYNTH tab come before the engine check, which keeps the
// tab working when no sampler is set.
void BuiltInSamplerPanel::mouseDown (const juce::MouseEvent& e)
{
    // JUCE asserts when a component that is not on screen asks for keyboard focus.
    if (isShowing())
        grabKeyboardFocus();

    const auto p = toDesign (e.position);

    if (designContains (loadButtonArea, p))
    {
        if (engine != nullptr)
            launchLoadChooser();
        return;
    }

    if (designContains (synthTabArea, p))
    {
        if (onSwitchToSynth)
            onSwitchToSynth();
        return;
    }

    // Everything below may reach code that dereferences engine unchecked, such as pressButton and
    // dragWaveform.
    if (engine == nullptr)
        return;

    if (designContains (gearButtonArea, p))
    {
        showGearMenu();
        return;
    }

    if (designContains (rootBoxArea, p))
    {
        showRootMenu();
        return;
    }

    if (designContains (filterPowerArea, p))
    {
        engine->setFilterEnabled (! engine->getFilterEnabled());
        repaint();
        return;
    }

    // The crossfade handle sits inside the loop-end marker's strip: it is tested first, or it
    // could never be grabbed.
    const std::pair<juce::Rectangle<float>, int> markers[] = { { crossfadeHandleArea, markerCrossfade },
                                                               { startMarkerArea, markerStart },
                                                               { endMarkerArea, markerEnd },
                                                               { loopStartMarkerArea, markerLoopStart },
                                                               { loopEndMarkerArea, markerLoopEnd } };
    // Where strips overlap, the earlier entry wins: with the play end and the loop end on the same
    // frame, the press takes the play end.
    for (const auto& marker : markers)
    {
        // An empty rectangle stands for a marker that has no place on screen, so it can't be
        // grabbed.
        if (marker.first.getWidth() > 0.0f && marker.first.getHeight() > 0.0f && designContains (marker.first, p))
        {
            beginMarkerDrag (marker.second);
            return;
        }
    }

    // Tested after the markers, whose strips lie inside this area; the other way round every
    // marker press would start a pan.
    if (designContains (waveformArea, p))
    {
        beginPanning (p.x);
        return;
    }

    for (const auto& hit : knobHits)
    {
        if (designContains (hit.bounds, p))
        {
            // Pressing a knob changes nothing yet. It only arms the drag, with lastDragY as the
            // reference for the first step.
            dragControl = hit.control;
            lastDragY = p.y;
            return;
        }
    }

    for (const auto& hit : buttonHits)
    {
        if (designContains (hit.bounds, p))
        {
            // Read before the press, so arming the drag below does not use the reference into
            // buttonHits after the setters have run.
            const auto control = hit.control;
            pressButton (hit);
            repaint();
            // A button also arms a vertical drag under its own id, so one gesture can click it and
            // then go on through adjustControl.
            dragControl = control;
            lastDragY = p.y;
            return;
        }
    }
}

// Needs a non-null engine, which mouseDown checks. Controls without a case here, such as the
// octave, ignore the press itself and are left to the drag.
void BuiltInSamplerPanel::pressButton (const SamplerButtonHit& hit)
{
    auto& s = *engine;
    switch (hit.control)
    {
        case controlLoopMode:
        {
            // Without a sample the mode counts as 0, so the press asks for 1. Otherwise the modes
            // cycle 0, 1, 2, 0, and an unexpected value falls back to 0.
            const auto mode = s.hasSample() ? s.getLoopMode() : 0;
            s.setLoopMode (mode == 0 ? 1 : mode == 1 ? 2 : 0);
            break;
        }
        case controlInterpolation: s.setInterpolation (s.getInterpolation() == 0 ? 1 : 0); break;
        case controlFilterPower:   s.setFilterEnabled (! s.getFilterEnabled()); break;
        case controlFilterType:
        {
            const auto type = s.getFilterType();
            // Steps to the next type and wraps to 0 after the last one; a value outside the range
            // also restarts at 0.
            s.setFilterType (type >= 0 && type < numBuiltInFilterTypes - 1 ? type + 1 : 0);
            break;
        }
        default: break;
    }
}

void BuiltInSamplerPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (engine == nullptr)
        return;

    const auto p = toDesign (e.position);
    // Waveform gestures take precedence over control drags. The empty-area test matters because
    // dragWaveform divides by the width of this rectangle.
    if (isPanning || (dragMarker != markerNone && ! waveformArea.isEmpty()))
    {
        dragWaveform (p, e.mods.isShiftDown());
        return;
    }

    // With lastDragY at 100, a move to 99 does nothing, and going on to 97 sends +3 and makes 97
    // the new reference.
    if (dragControl >= 0 && std::abs (lastDragY - p.y) >= kMinDragStep)
    {
        const auto previous = lastDragY;
        lastDragY = p.y;
        // Screen y grows downwards, so previous minus current makes an upward drag positive.
        adjustControl (dragControl, previous - p.y);
    }
}

// Ends whichever gesture was active. A flag left set would let the next drag continue the old
// gesture.
void BuiltInSamplerPanel::mouseUp (const juce::MouseEvent&)
{
    dragControl = -1;
    dragMarker = markerNone;
    isPanning = false;
}

void BuiltInSamplerPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (engine == nullptr)
        return;

    const auto p = toDesign (e.position);
    if (designContains (waveformArea, p))
    {
        zoomWaveform (p.x, wheel.deltaY);
        return;
    }

    for (const auto& hit : knobHits)
    {
        if (designContains (hit.bounds, p))
        {
            adjustControl (hit.control, wheel.deltaY * kWheelUnits);
            return;
        }
    }
}

bool BuiltInSamplerPanel::keyPressed (const juce::KeyPress& key)
{
    return handleBuiltInPanelKey (*this, key);
}

//==================================================================================================
void BuiltInSamplerPanel::launchLoadChooser()
{
    // Created on first use and held in a member, because the launcher must outlive this call while
    // its dialog is open.
    if (chooser == nullptr)
    {
        ownChooser = std::make_unique<NativeFileChooserLauncher>();
        chooser = ownChooser.get();
    }

    // The answer may arrive after the panel is gone; the safe pointer then reads as null. The
    // engine is looked up through the panel at that moment, so a sampler swapped in meanwhile gets
    // the file.
    juce::Component::SafePointer<BuiltInSamplerPanel> safe (this);
    chooser->launch (loadSampleRequest(), [safe] (const juce::File& chosen)
    {
        // An empty juce::File and a folder both fail existsAsFile, so neither reaches the sampler.
        if (safe == nullptr || safe->engine == nullptr || ! chosen.existsAsFile())
            return;
        safe->engine->loadSampleFile (chosen.getFullPathName());
        safe->repaint();
    });
}

juce::PopupMenu BuiltInSamplerPanel::buildGearMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (kGearInitialise, "Initialize sampler  (keeps the sample)");
    return menu;
}

// Puts level, tuning, envelope, filter and interpolation back to fixed starting values. Root key,
// loop mode, loop points and play range are not set here, so they stay with the sample.
void BuiltInSamplerPanel::handleGearMenuResult (int result)
{
    if (engine == nullptr || result != kGearInitialise)
        return;

    auto& s = *engine;
    s.setLevelDb (0.0f);
    s.setOctave (0);
    s.setSemitones (0);
    // Envelope times are in seconds, so this is 5 ms; sustain is a level, with 1.0 as full.
    s.setAttack (0.005);
    s.setHold (0.0);
    s.setDecay (0.1);
    s.setSustain (1.0);
    s.setRelease (0.05);
    s.setFilterEnabled (true);
    s.setFilterType (filterLowPass24);
    s.setFilterCutoff (20000.0);
    s.setFilterResonance (0.0);
    s.setFilterDrive (0.0);
    s.setFilterMix (1.0);
    s.setInterpolation (1);
    repaint();
}

void BuiltInSamplerPanel::showGearMenu()
{
    showPanelMenu (*this, buildGearMenu(), {}, [this] (int result) { handleGearMenuResult (result); });
}

juce::PopupMenu BuiltInSamplerPanel::buildRootMenu() const
{
    const auto root = engine != nullptr ? engine->getRootNote() : 60;
    juce::PopupMenu menu;
    // One submenu per octave, with the current root ticked. Ids are the note plus 1 to keep note 0
    // apart from a dismissed menu; handleRootMenuResult takes the 1 off again.
    for (int octave = 0; octave < kNumRootOctaves; ++octave)
    {
        juce::PopupMenu notes;
        for (int note = 12 * octave; note <= juce::jmin (12 * octave + 11, kHighestNote); ++note)
            notes.addItem (note + 1, samplerNoteName (note), true, note == root);
        menu.addSubMenu ("Octave " + juce::String (octave), notes);
    }
    return menu;
}

void BuiltInSamplerPanel::handleRootMenuResult (int result)
{
    if (engine == nullptr || result <= 0)
        return;
    // Written into the current sample in place; the audio thread reads either the old or the new root.
    engine->setRootNote (result - 1);
    repaint();
}

void BuiltInSamplerPanel::showRootMenu()
{
    // Rebuilds the canvas mapping from the scale and offset kept in the panel, to turn the root
    // box from design units into a screen position.
    DesignCanvas canvas;
    canvas.scale = scale;
    canvas.offset = { offsetX, offsetY };
    const auto bottomLeft = localPointToGlobal (canvas.toComponent (rootBoxArea.getBottomLeft()));
    // A strip one pixel high along the bottom edge of the root box, as wide as the box on screen,
    // serves as the menu's anchor.
    const auto target = juce::Rectangle<float> (bottomLeft.x, bottomLeft.y, rootBoxArea.getWidth() * scale, 1.0f).toNearestInt();

    showPanelMenu (*this, buildRootMenu(), target, [this] (int result) { handleRootMenuResult (result); });
}

//==================================================================================================
bool BuiltInSamplerPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One loadable file is enough to accept a mixed selection; filesDropped picks it out later.
    for (const auto& f : files)
        if (isSampleFile (f))
            return true;
    return false;
}

void BuiltInSamplerPanel::fileDragEnter (const juce::StringArray&, int, int)
{
    isFileDragOver = true;
    repaint();
}

void BuiltInSamplerPanel::fileDragExit (const juce::StringArray&)
{
    isFileDragOver = false;
    repaint();
}

// Loads the first audio file in list order and ignores the rest: from "a.txt", "b.wav", "c.wav" it
// takes "b.wav".
void BuiltInSamplerPanel::filesDropped (const juce::StringArray& files, int, int)
{
    // Cleared here as well, so the drop highlight goes away without relying on fileDragExit.
    isFileDragOver = false;
    if (engine != nullptr)
    {
        for (const auto& f : files)
        {
            if (isSampleFile (f))
            {
                engine->loadSampleFile (f);
                break;
            }
        }
    }
    repaint();
}
