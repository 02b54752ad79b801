// Notes found by the audio analysis made into ordinary notes: one note each, its pitch curve copied
// point by point, with doubtful ones coloured so that the musician sees what to check.
#include "voice/AudioNotesToNotes.h"

namespace
{
constexpr double kDoubtfulBelow = 0.1;
constexpr std::uint32_t kDoubtfulColourA = 0x80F59E0Bu, kDoubtfulColourB = 0x80D97706u;
} // namespace

std::vector<NoteData> audioNotesToNotes (const std::vector<DetectedNote>& detected, bool ghosted)
{
    std::vector<NoteData> notes;
    notes.reserve (detected.size());

    for (const auto& d : detected)
    {
        NoteData note;
        note.noteNumber = d.pitch;
        note.startBeat = d.startBeat;
        note.lengthBeats = d.lengthBeats;
        note.velocity = d.velocity;
        note.ghosted = ghosted;

        if (d.confidence < kDoubtfulBelow)
        {
            note.hasCustomColours = true;
            note.colourA = kDoubtfulColourA;
            note.colourB = kDoubtfulColourB;
        }

        for (const auto& p : d.points)
        {
            PitchPoint point (p.time, p.value);

            if (p.hasHandles())
            {
                point.handleInX = p.handleInX;
                point.handleInY = p.handleInY;
                point.handleOutX = p.handleOutX;
                point.handleOutY = p.handleOutY;
            }

            note.pitchPoints.push_back (point);
        }

        note.ensurePressureCurve();
        note.ensureSlideCurve();
        note.ensurePanCurve();
        notes.push_back (std::move (note));
    }

    return notes;
}
