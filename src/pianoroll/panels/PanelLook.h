// Side panels: the look every panel shares (veil, body, title, close box, text colours), so that each
// panel's painter only draws its own rows.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace PanelLook
{
// Text and control colours of every panel.
constexpr juce::uint32 headingColour  = 0xffffffff;
constexpr juce::uint32 bodyTextColour = 0xff94a3b8;
constexpr juce::uint32 labelColour    = 0xff64748b;
constexpr juce::uint32 disabledColour = 0xff475569;
constexpr juce::uint32 controlFill    = 0xff1e293b;
constexpr juce::uint32 controlBorder  = 0xff334155;

// Veils of the modal panels.
constexpr juce::uint32 veilSettings   = 0xcc0a0f1a;   // Preferences, Camera, Tuning Snap, MPE defaults, Recording, Stretch, Playback
constexpr juce::uint32 veilSetPitch   = 0x80000000;
constexpr juce::uint32 veilScanAudio  = 0xb8000208;
constexpr juce::uint32 veilExport     = 0xbb0a0a14;
constexpr juce::uint32 veilConfirm    = 0xcc000000;

/** How a panel's body is filled and outlined; the defaults are the common ones. */
struct BodyStyle
{
    juce::uint32 top = 0xf20e1220, bottom = 0xf2060a12;
    juce::uint32 outline = controlBorder;
    float radius = 8.0f;
};

BodyStyle designBodyStyle (float radius);     // Design, Link, Recording
BodyStyle cameraBodyStyle (float radius);     // a flat fill
BodyStyle tuningSnapBodyStyle (float radius); // opaque
BodyStyle scanAudioBodyStyle (float radius);

/** Fills a rounded rectangle with the current fill so that it looks the same whatever area is
    being repainted: a path that runs past a repaint's right edge is covered a 256th short in the
    last column, which shifts a translucent fill by a level there. Only the rounded top and bottom
    bands are filled as a path; between them the fill is a plain rectangle. */
void fillRoundedBody (juce::Graphics& g, juce::Rectangle<float> body, float radius);

/** Fills the whole area with a modal panel's veil. */
void paintVeil (juce::Graphics& g, juce::Rectangle<float> area, juce::uint32 colour);

/** The body: gradient fill, a 1 px outline inset by half a pixel and the highlight along the top edge. */
void paintBody (juce::Graphics& g, juce::Rectangle<float> body, const BodyStyle& style = {});

/** The title's box: 24 px right of and 20 px below the body's corner, 24 px high. */
juce::Rectangle<float> titleBounds (juce::Rectangle<float> body);

/** The title, white, in the SemiBold UI font of height 18 (the font scales itself by the UI scale). */
void paintTitle (juce::Graphics& g, juce::Rectangle<float> body, const juce::String& title);

/** The close box: 24 x 24, 42 px left of the right edge and 18 px below the top. */
juce::Rectangle<float> closeBounds (juce::Rectangle<float> body);

/** The close box's cross, white while hovered, otherwise the idle colour (grey unless the panel
    gives its own). */
void paintCloseBox (juce::Graphics& g, juce::Rectangle<float> box, bool hovered, juce::Colour idle = juce::Colour (labelColour));

/** Veil (when not 0), body, title and close box in one call; returns the close box it drew. */
juce::Rectangle<float> paintFrame (juce::Graphics& g, juce::Rectangle<float> area, juce::Rectangle<float> body,
                                   const juce::String& title, juce::uint32 veil, bool closeHovered,
                                   const BodyStyle& style = {});

/** A control's box: fill and border, or the accent colour when active. */
void paintControl (juce::Graphics& g, juce::Rectangle<float> box, bool active, juce::Colour accent, float radius = 4.0f);
} // namespace PanelLook
