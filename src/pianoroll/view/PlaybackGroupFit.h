// Menus, overlays and expression editor: where the toolbar band's playback group goes (the label
// "Playback:", AUTO / TRIGGER / OFF, the gear and, in a host, the Space switch) between the glyph
// buttons on the left and the tool buttons on the right, and how much room the tool buttons leave
// it. Pure layout, shared by the band's painter and the tool-button row.
#pragma once

/** The band's room, roll pixels; the widths at the current UI scale. */
struct PlaybackGroupRoom
{
    float width = 0.0f;              // the roll's width
    float scale = 1.0f;              // UI scale factor
    float scaleButtonRight = 0.0f;   // right edge of the scale-highlight glyph
    float keyLabelWidth = 0.0f;      // the scale's key label, 0 when none is shown
    float labelWidth = 0.0f;         // "Playback:" with its spacing
    float spaceWidth = 0.0f;         // the Space switch, 0 when it cannot exist
    float toolRowLeft = 0.0f;        // left edge of the tool-button row
};

struct PlaybackGroupFit
{
    float x0 = 0.0f;                 // left edge of the group (of its label when shown)
    float labelWidth = 0.0f;         // 0 when "Playback:" is left out
    bool keyLabelShown = false;
    bool spaceShown = false;
};

/** Space kept between the group and its neighbours (x UI scale). */
inline constexpr float kPlaybackGroupGap = 8.0f;
/** The group's controls without the label: AUTO, TRIGGER and OFF (154), the gap and the gear (x UI scale). */
inline constexpr float kPlaybackControlsWidth = 154.0f + 10.0f + 22.0f;
/** Between the gear and the Space switch (x UI scale). */
inline constexpr float kSpaceSwitchGap = 10.0f;
/** The group's width for centring it, the label's width not counted (x UI scale). */
inline constexpr float kPlaybackGroupWidth = 196.0f;
/** Right edge of the glyph buttons without a key label: grid button, snapping, scale and groove. */
inline constexpr float kGlyphRowFixed = 6.0f + 6.0f + 2.0f + 2.0f;
inline constexpr float kGlyphRowScaled = 27.0f + 3.0f * 25.0f;

/** Centred (shifted left by 31 x s, with the Space switch when it fits beside the tool buttons) when
    the row has room; otherwise as close to the centre as the groove glyph and the tool buttons
    allow, leaving out first the Space switch, then the label, then the key label. */
PlaybackGroupFit fitPlaybackGroup (const PlaybackGroupRoom& room);

/** The least room the glyph buttons and the playback group's controls need left of the tool
    buttons, the gaps on both sides of the group included. */
inline constexpr float playbackRowLeftRoom (float scale) noexcept
{
    return kGlyphRowFixed + (kGlyphRowScaled + 2.0f * kPlaybackGroupGap + kPlaybackControlsWidth) * scale;
}
