/*
 * Presents a finished render as a small card from which the file can be dragged into another
 * application, saved elsewhere or shown in its folder. The mouse handlers share two flags: one
 * tracks whether the pointer is over the drop zone and drives the highlight in paint, the other
 * limits each press to one drag. The card only refers to the file on disk and does not copy or
 * delete it; saving is left to whoever sets onSaveAs.
 */
#include "files/audio/AudioExportResultComp.h"

#include "theme/UiFonts.h"

#include <cmath>

namespace
{
    const juce::Colour kHeaderBand (0xFF111827), kBadge (0x2622C55E), kGreen (0xFF22C55E), kTitle (0xFFE2E8F0);
    const juce::Colour kSubLine (0xFF64748B), kSeparator (0xFF1E293B), kHoverGlow (0x1422C55E);
    const juce::Colour kBoxHovered (0xFF0C2018), kBox (0xFF07070C), kBoxOutline (0xFF2D4A6A), kArrow (0xFF38BDF8);
    const juce::Colour kDropHint (0xFF475569), kStaysOpen (0xFF3A3A48);
    constexpr int kDropZoneX = 12, kDropZoneY = 38, kDropZoneHeight = 70;
    constexpr int kButtonY = 174, kButtonWidth = 172, kButtonHeight = 24;
}

AudioExportResultComp::AudioExportResultComp (const juce::File& renderedFile, const juce::String& durationText,
                                              const juce::String& sizeText, const juce::String& descriptionText,
                                              const juce::String& statisticsLine)
    : file (renderedFile), duration (durationText), size (sizeText), description (descriptionText), statistics (statisticsLine)
{
    setSize (kWidth, kHeight);

    // The two buttons sit side by side: this one spans x 14 to 186 and the next 194 to 366,
    // leaving a gap of 8.
    saveAsButton.setBounds (14, kButtonY, kButtonWidth, kButtonHeight);
    // Tested at the click, so the handler can be assigned after construction, and without one the
    // button does nothing.
    saveAsButton.onClick = [this] { if (onSaveAs) onSaveAs(); };
    addAndMakeVisible (saveAsButton);

    showInFolderButton.setBounds (194, kButtonY, kButtonWidth, kButtonHeight);
    showInFolderButton.onClick = [this] { file.revealToUser(); };
    addAndMakeVisible (showInFolderButton);
}

AudioExportResultComp::~AudioExportResultComp() = default;

juce::Rectangle<int> AudioExportResultComp::getDropZoneBounds() const
{
    // The same margin is left on both sides: a width of 380 gives a zone 356 wide.
    return { kDropZoneX, kDropZoneY, getWidth() - 2 * kDropZoneX, kDropZoneHeight };
}

void AudioExportResultComp::mouseMove (const juce::MouseEvent& event)
{
    const bool now = getDropZoneBounds().contains (event.getPosition());
    // Repaints only when the pointer crosses the zone's edge, not on each movement.
    if (now != hovered)
    {
        hovered = now;
        repaint();
    }
}

void AudioExportResultComp::mouseEnter (const juce::MouseEvent& event)
{
    // The pointer can enter the component straight into the zone, so entering runs the same test
    // as moving.
    mouseMove (event);
}

void AudioExportResultComp::mouseExit (const juce::MouseEvent&)
{
    if (! hovered)
        return;
    hovered = false;
    repaint();
}

void AudioExportResultComp::mouseDrag (const juce::MouseEvent& event)
{
    // The press itself must have begun in the zone, so a drag that merely passes over it does
    // nothing. The distance threshold keeps a slightly shaky click from starting a drag.
    if (dragStarted || ! getDropZoneBounds().contains (event.getMouseDownPosition())
        || (int) std::round (event.getDistanceFromDragStart()) <= kDragThreshold)
        return;

    // Set before the file is checked, so a missing file is looked up once per press and not on
    // every further movement. mouseUp arms it again.
    dragStarted = true;
    if (file.existsAsFile())
        startFileDrag (file);
}

void AudioExportResultComp::mouseUp (const juce::MouseEvent&)
{
    dragStarted = false;
}

void AudioExportResultComp::startFileDrag (const juce::File& fileToDrag)
{
    // The target may only copy, so the rendered file stays in place for another drag or for the
    // buttons.
    constexpr bool kTargetMayMoveFile = false;
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ fileToDrag.getFullPathName() }, kTargetMayMoveFile);
}

void AudioExportResultComp::paint (juce::Graphics& g)
{
    const int w = getWidth();
    // Inner width of the box, with 14 pixels free on each side: 352 for a width of 380. The glow
    // uses c + 4 from x 12, so it reaches 2 pixels past the box on either side.
    const float c = (float) (w - 28);
    const float fw = (float) w;

    g.setColour (kHeaderBand);
    g.fillRect (0, 0, w, 32);
    g.setColour (kBadge);
    g.fillEllipse (10.0f, 6.0f, 20.0f, 20.0f);
    g.setColour (kGreen);
    g.setFont (makeUiFontSemiBold (11.0f));
    g.drawText ("OK", 10, 6, 20, 20, juce::Justification::centred, true);

    g.setColour (kTitle);
    g.setFont (makeUiFontSemiBold (12.0f));
    g.drawText ("Audio Rendered", 36, 4, w - 40, 14, juce::Justification::centredLeft, true);
    g.setColour (kSubLine);
    g.setFont (makeUiFont (10.5f));
    g.drawText (duration + "  |  " + size + "  |  " + description, 36, 18, w - 40, 12, juce::Justification::centredLeft, true);

    g.setColour (kSeparator);
    g.fillRect (0, 32, w, 1);

    if (hovered)
    {
        g.setColour (kHoverGlow);
        g.fillRoundedRectangle (12.0f, 38.0f, c + 4.0f, 92.0f, 8.0f);
    }

    g.setColour (hovered ? kBoxHovered : kBox);
    g.fillRoundedRectangle (14.0f, 40.0f, c, 88.0f, 7.0f);
    g.setColour (hovered ? kGreen : kBoxOutline);
    // The half-pixel offset centres a one-pixel stroke on whole pixels, which keeps the outline
    // sharp.
    g.drawRoundedRectangle (14.5f, 40.5f, c - 1.0f, 87.0f, 7.0f, hovered ? 1.5f : 1.0f);

    const auto arrowColour = hovered ? kGreen : kArrow;
    juce::Path arrow;
    arrow.addTriangle (fw / 2.0f, 56.0f, fw / 2.0f - 10.0f, 68.0f, fw / 2.0f + 10.0f, 68.0f);
    g.setColour (arrowColour);
    g.fillPath (arrow);
    // The stem starts at 67, one pixel above the triangle's base at 68, so no seam shows between
    // the two shapes.
    g.fillRect (fw / 2.0f - 3.0f, 67.0f, 6.0f, 8.0f);

    g.setColour (hovered ? kGreen : kTitle);
    g.setFont (makeUiFontSemiBold (13.0f));
    g.drawText ("Drag to DAW", 0, 78, w, 18, juce::Justification::centred, true);
    g.setColour (kDropHint);
    g.setFont (makeUiFont (10.0f));
    g.drawText ("Drop into your DAW's arrangement or sample browser", 22, 100, w - 44, 14, juce::Justification::centred, true);

    g.setColour (kStaysOpen);
    g.setFont (makeUiFont (9.5f));
    g.drawText ("or use the buttons below - this window stays open", 0, 136, w, 14, juce::Justification::centred, true);
    g.setColour (kSubLine);
    g.drawText (statistics, 14, 156, w - 28, 12, juce::Justification::centredLeft, true);
}
