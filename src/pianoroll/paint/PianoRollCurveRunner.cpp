// Painting: the curve runner. During playback a small figure runs along the primary note's pitch
// curve at the playhead, leaning with the curve, in the note's colour, faster at higher tempos; its
// frames are cut once from the embedded sprite strip and tinted again only when the colour changes.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/paint/RollPaintSteps.h"
#include "theme/ThemeManager.h"
#include "pianoroll/paint/RollCurveRunner.h"

#include <GlimmerodeBinaryData.h>

#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"

namespace
{
// The frames lie side by side in one row, so the strip is read across 36 * 64 = 2304 pixels.
constexpr int kFrameCount = 36, kFrameSize = 64;
constexpr int kLowestTintedAlpha = 5;      // fainter pixels keep their value
constexpr double kSlopeReach = 0.005;      // of the note, either side of the playhead
constexpr double kDefaultBpm = 120.0;
constexpr float kShortestFigure = 28.0f, kFigureRows = 2.5f;
constexpr float kGlowScale = 1.15f, kGlowOpacity = 0.3f;
} // namespace

void PianoRollEditor::paintFollowNoteMarker (juce::Graphics& g)
{
    RollPaintSteps { *this }.paintCurveRunner (g);
}

// Derives the frame from tempo and beat alone, with no stored animation state, so the figure stops
// and jumps with the playhead. Speed is in cycles per beat, held at 0.4 from 74 bpm down and at
// 1.2 from 202 bpm up. At 120 bpm it is 0.6875, so beat 2 is 1.375 cycles, and 0.375 * 36 gives
// frame 13.
int RollPaintSteps::runnerFrameAt (double bpm, double beat) noexcept
{
    const double speed = juce::jlimit (0.4, 1.2, (bpm - 90.0) * 0.00625 + 0.5);
    const double cycle = std::fmod (speed * beat, 1.0);
    // fmod keeps the sign of a negative beat, so one cycle is added: -0.25 becomes 0.75, which is
    // frame 27.
    const int index = static_cast<int> ((cycle < 0.0 ? cycle + 1.0 : cycle) * kFrameCount);
    // A tiny negative cycle plus 1 can round to exactly 1.0 and give index 36; the modulo brings
    // it back to 0.
    return ((index % kFrameCount) + kFrameCount) % kFrameCount;
}

void RollPaintSteps::loadRunnerFrames()
{
    if (! roll.curveRunner->runnerFrames.empty())
        return;

    auto strip = juce::ImageFileFormat::loadFrom (GlimmerodeBinaryData::CurveRunnerStrip_png,
                                                  static_cast<size_t> (GlimmerodeBinaryData::CurveRunnerStrip_pngSize));
    // On failure the frame list stays empty, so the caller draws nothing and the next paint tries
    // again.
    if (! strip.isValid())
        return;

    strip = strip.convertedToFormat (juce::Image::ARGB);

    for (int k = 0; k < kFrameCount; ++k)
    {
        // The frame is cleared to transparent first, because drawImage blends the strip's pixels
        // over what is already there.
        juce::Image frame (juce::Image::ARGB, kFrameSize, kFrameSize, true);
        juce::Graphics g (frame);
        g.drawImage (strip, 0, 0, kFrameSize, kFrameSize, k * kFrameSize, 0, kFrameSize, kFrameSize);
        roll.curveRunner->runnerFrames.push_back (frame);
    }
}

void RollPaintSteps::tintRunnerFrames (juce::uint32 argb)
{
    // The colour alone is not enough: before the first tint the stored value could already equal
    // the requested one while no frames exist.
    if (argb == roll.curveRunner->runnerTintColour && ! roll.curveRunner->tintedRunnerFrames.empty())
        return;

    roll.curveRunner->runnerTintColour = argb;
    roll.curveRunner->tintedRunnerFrames.clear();
    const juce::Colour tint (argb);

    for (const auto& source : roll.curveRunner->runnerFrames)
    {
        // Copies of a juce::Image share their pixels, so without createCopy the tint would be
        // written into runnerFrames and the next colour would be applied on top of it.
        auto frame = source.createCopy();
        juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < pixels.height; ++y)
        {
            for (int x = 0; x < pixels.width; ++x)
            {
                const auto pixel = pixels.getPixelColour (x, y);

                if (pixel.getAlpha() < kLowestTintedAlpha)
                    continue;

                // Brightness scales the tint, so white pixels take the full colour and black ones
                // stay black. Transparency comes from the sprite, and the tint's own alpha is
                // ignored.
                const float v = pixel.getBrightness();
                pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA (v * tint.getFloatRed(), v * tint.getFloatGreen(),
                                                                          v * tint.getFloatBlue(), pixel.getFloatAlpha()));
            }
        }

        roll.curveRunner->tintedRunnerFrames.push_back (frame);
    }
}

void RollPaintSteps::paintCurveRunner (juce::Graphics& g)
{
    if (! roll.curveRunner->curveRunnerEnabled || ! roll.isPlaying.load (std::memory_order_acquire) || roll.noteSelection.primaryNoteId < 0)
        return;

    const NoteData* note = RollNoteQueries { roll }.findLocalNote (roll.noteSelection.primaryNoteId);
    const double beat = roll.playheadBeat.load (std::memory_order_acquire);

    // Both ends of the note count as inside, and a note without pitch points has no runner.
    if (note == nullptr || note->pitchPoints.empty() || beat < note->startBeat || beat > note->startBeat + note->lengthBeats)
        return;

    loadRunnerFrames();

    if (roll.curveRunner->runnerFrames.empty())
        return;

    // Must follow loadRunnerFrames, since the tinted set is built from the frames it cuts.
    tintRunnerFrames (note->hasCustomColours ? note->colourA : ThemeManager::instance().getAccentColour().getARGB());

    const float keyHeight = RollCoordinateSteps { roll }.getKeyHeight();
    const float noteWidth = RollCoordinateSteps { roll }.getPixelsPerBeat() * static_cast<float> (note->lengthBeats);
    // The lower bound on the length prevents a division by zero for an empty note.
    const double t = juce::jlimit (0.0, 1.0, (beat - note->startBeat) / std::max (note->lengthBeats, 1.0e-9));
    const double exact = note->noteNumber + note->microPitch;
    const float x = roll.beatToX (beat);
    const float y = static_cast<float> (static_cast<double> (RollCoordinateSteps { roll }.fractionalPitchToY (exact)) + keyHeight / 2.0
                                        - note->pitchAtNormalizedTime (t) * keyHeight);

    // The slope is taken between two points around the playhead. At the note's ends the clamp
    // makes it one-sided, so t = 0 compares 0 with 0.005.
    const double t1 = juce::jlimit (0.0, 1.0, t - kSlopeReach), t2 = juce::jlimit (0.0, 1.0, t + kSlopeReach);
    // Both distances are in pixels, so the lean matches the curve at the current zoom. A rising
    // curve gives a negative angle, which turns the figure anticlockwise: 10 pixels up over 10
    // across is -45 degrees.
    const float angle = std::atan2 (static_cast<float> (-(note->pitchAtNormalizedTime (t2) - note->pitchAtNormalizedTime (t1)) * keyHeight),
                                    static_cast<float> (t2 - t1) * noteWidth);

    const double bpm = roll.tempoSource != nullptr && roll.tempoSource->load (std::memory_order_acquire) > 0.0
                           ? roll.tempoSource->load (std::memory_order_acquire) : kDefaultBpm;
    const int index = runnerFrameAt (bpm, beat);
    // Falls back to the untinted frame if the tinted set does not reach this index.
    const auto& frame = static_cast<int> (roll.curveRunner->tintedRunnerFrames.size()) > index ? roll.curveRunner->tintedRunnerFrames[(size_t) index]
                                                                            : roll.curveRunner->runnerFrames[(size_t) index];
    // With 20-pixel keys the figure is 50 pixels high; below 11.2-pixel keys the minimum of 28
    // applies.
    const float length = std::max (kShortestFigure, keyHeight * kFigureRows);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (RollCoordinateSteps { roll }.getGridArea());

    // The order matters: the scaled frame is shifted first, so that the rotation turns around the
    // origin, and only then moved to the curve. An offset of (-0.5, -1) puts the frame's bottom
    // centre on the curve point.
    const auto place = [&] (float scale, float dx, float dy)
    {
        return juce::AffineTransform::scale (scale * length / kFrameSize)
            .translated (dx * length, dy * length)
            .rotated (angle)
            .translated (x, y);
    };

    // The glow is the same frame, 15% larger and drawn first. Its offsets leave an even border of
    // 0.075 of the figure's length on all four sides.
    g.setOpacity (kGlowOpacity);
    g.drawImageTransformed (frame, place (kGlowScale, -0.575f, -1.075f));
    g.setOpacity (1.0f);
    g.drawImageTransformed (frame, place (1.0f, -0.5f, -1.0f));
}
