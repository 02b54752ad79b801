// What the synthesizer and sampler pages draw alike: their fixed design canvas, the SYNTH/SAMPLER
// tab pair, the gear button, the section frame, the filter response and the envelope's segment
// widths. Both pages scale their whole canvas themselves, so every font they use goes through
// builtInPanelFont. Stateless; message thread, like all painting.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** The same font with its height divided by the UI scale factor: the canvas already carries the
    scale, so the font makers' own scaling is undone. */
juce::Font builtInPanelFont (juce::Font font);

/** A fixed design canvas fitted into a component: scaled uniformly by the smaller ratio and centred. */
struct DesignCanvas
{
    /** Components narrower than this paint nothing. */
    static constexpr int minPaintWidth = 100;
    static constexpr float minMappingScale = 0.001f;

    float scale = 1.0f;
    juce::Point<float> offset;

    static DesignCanvas fit (int width, int height, float designWidth, float designHeight) noexcept;
    /** Component position to design units. */
    juce::Point<float> toDesign (juce::Point<float> componentPosition) const noexcept;
    /** Design units to component position. */
    juce::Point<float> toComponent (juce::Point<float> designPosition) const noexcept;
    juce::AffineTransform transform() const noexcept;
};

namespace BuiltInPanelColours
{
const juce::Colour backgroundTop (0xFF0C1120);
const juce::Colour backgroundBottom (0xFF090D18);
const juce::Colour displayFill (0xFF0A0F1A);
const juce::Colour displayOutline (0xFF27324A);
const juce::Colour boxOutline (0xFF2C3750);
const juce::Colour sectionTitle (0xFFA8B8CE);
const juce::Colour knobLabel (0xFF8496AD);
const juce::Colour subHeading (0xFF5B6C84);
const juce::Colour handleFill (0xFF0D1322);
const juce::Colour pointerResting (0xFFDFE7F2);
const juce::Colour tabGreen (0xFF22C55E);
const juce::Colour glyphResting (0xFF8FA0B5);
const juce::Colour amber (0xFFFBBF24);
const juce::Colour amberDeep (0xFFF59E0B);
const juce::Colour sky (0xFF38BDF8);
const juce::Colour violet (0xFFA78BFA);
} // namespace BuiltInPanelColours

/** Rectangles that contain a point when x <= px < right and y <= py < bottom. */
inline bool designContains (juce::Rectangle<float> r, juce::Point<float> p) noexcept
{
    return p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom();
}

/** The outline cog both pages show on their settings button, as path data in a 24-unit box. */
const juce::String& gearIconPath();
/** The four-way arrow of the routing grips, in a 24-unit box. */
extern const char* const fourWayArrowIconPath;

/** A layer of a page that never changes while the page keeps its size: painted once into an
    image at the screen's pixel density and copied on every frame, because full-page gradients
    are the slowest thing a frame draws. */
class PanelBackdrop
{
public:
    /** Copies the layer into g, first painting it with `render` (component coordinates, covering
        every pixel of the page) when the page's size or the screen's density changed. */
    void draw (juce::Graphics& g, juce::Rectangle<int> pageBounds, const std::function<void (juce::Graphics&)>& render);

private:
    juce::Image image;
    juce::Rectangle<int> renderedBounds;
    float renderedDensity = 0.0f;
};

/** The whole component in the page background gradient. */
void fillBuiltInPanelBackground (juce::Graphics& g, juce::Rectangle<float> componentBounds);

/** The joined SYNTH and SAMPLER pills; the active one is lit green. */
void drawInstrumentTabs (juce::Graphics& g, juce::Rectangle<float> synthTab, juce::Rectangle<float> samplerTab,
                         bool synthActive);

/** The 22-unit settings button with its cog. */
void drawGearButton (juce::Graphics& g, juce::Rectangle<float> bounds, bool hovered);

/** A section's card: gradient body, outline, accent bar and title. */
void drawBuiltInSectionFrame (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour accent,
                              const juce::String& title);

/** The sizes of a rotary knob; both pages share its colours. */
struct PanelKnobGeometry
{
    float bodyRadius, gradientHalfHeight, trackRadius, trackWidth, pointerInner, pointerOuter, pointerWidth;
};

/** Arc angles of the knobs, clockwise from twelve o'clock: 225 to 495 degrees. */
constexpr float knobArcStart = juce::MathConstants<float>::pi * 1.25f;
constexpr float knobArcEnd = juce::MathConstants<float>::pi * 2.75f;

/** A knob's body, track and value arc (none for a negative position); returns the pointer angle. */
float drawPanelKnobFace (juce::Graphics& g, juce::Point<float> centre, const PanelKnobGeometry& geometry, float position,
                         juce::Colour accent, bool hot);
/** The pointer line at an angle. */
void drawPanelKnobPointer (juce::Graphics& g, juce::Point<float> centre, const PanelKnobGeometry& geometry, float angle, bool hot);

/** The filter on/off tick box (13 units square) at its top-left corner. */
void drawFilterPowerBox (juce::Graphics& g, juce::Point<float> topLeft, bool enabled);

/** Filter types of both instruments, in their stored order. */
enum BuiltInFilterType
{
    filterLowPass12 = 0,
    filterLowPass24 = 1,
    filterHighPass12 = 2,
    filterBandPass12 = 3,
    filterNotch = 4,
    numBuiltInFilterTypes = 5
};

/** Level in dB (-24..+18) of the displayed filter response at frequency / cutoff, with the dry
    signal mixed back in by 1 - mix. Unknown types have no output (the floor). */
double filterResponseDb (int type, double frequencyOverCutoff, double resonance, double mix) noexcept;

/** Horizontal position (0..1) of a frequency on the 20 Hz to 20 kHz log axis, and back. */
double frequencyAxisPosition (double hz) noexcept;
double frequencyAtAxisPosition (double position) noexcept;

/** Widths of attack, hold, decay, sustain plateau and release filling `width`: each stage takes its
    share of the total time (the plateau stands for a fixed 0.2 s), at least 4 units when it is
    present, and the five are then scaled to fill the width exactly. */
std::array<float, 5> envelopeSegmentWidths (double attack, double hold, double decay, double release, float width) noexcept;

/** Shows a menu asynchronously at the target (screen pixels; the pointer when empty). A non-zero
    result reaches the handler only while the owner still exists. */
void showPanelMenu (juce::Component& owner, juce::PopupMenu menu, juce::Rectangle<int> screenTarget,
                    std::function<void (int result)> handler);

/** The space key of both pages: with "synthSpaceLock" on it goes to the plug-in editor around the
    component (false when there is none); off, the page swallows it. Other keys: false. */
bool handleBuiltInPanelKey (juce::Component& page, const juce::KeyPress& key);
