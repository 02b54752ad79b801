// Core: what a note drawn in the roll takes from it (flat expression curves at the defaults, the
// note colours, its key's colour) and the pitch wheel that sounds a note at a point of it.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "theme/ThemeManager.h"

#include <algorithm>

namespace
{
// The second note colour is the first darkened by this ratio, channel by channel.
constexpr std::uint32_t kShadeNumerator = 20, kShadeDenominator = 23;

std::vector<PitchPoint> flatCurve (double value)
{
    return { PitchPoint (0.0, value), PitchPoint (1.0, value) };
}

std::uint32_t shaded (std::uint32_t argb) noexcept
{
    const auto channel = [argb] (int shift) { return ((argb >> shift) & 0xffu) * kShadeNumerator / kShadeDenominator; };
    return (argb & 0xff000000u) | (channel (16) << 16) | (channel (8) << 8) | channel (0);
}
} // namespace

void PianoRollEditor::applyExpressionDefaultsToNote (int noteId)
{
    const auto& defaults = autoExpressionDefaults;
    sequence->beginBatch();
    sequence->setPressurePoints (noteId, flatCurve (defaults.pressure));
    sequence->setSlidePoints (noteId, flatCurve (defaults.slide));
    sequence->setPanPoints (noteId, flatCurve (defaults.pan));
    sequence->endBatch();
}

void PianoRollEditor::applyCurrentDesignToNote (int noteId)
{
    const auto colour = ThemeManager::instance().getNoteColour().getARGB();
    sequence->beginBatch();
    sequence->setNoteColours (noteId, colour, shaded (colour));
    sequence->setNoteUsesDefaultDesign (noteId, true);
    sequence->endBatch();
}

void PianoRollEditor::applyKeyColourToNote (int noteId, int key)
{
    const auto it = keyNoteSettings.find (key);

    if (it != keyNoteSettings.end() && it->second.autoColour)
        sequence->setNoteColours (noteId, it->second.colour, it->second.colour);
}

void PianoRollEditor::adoptNoteDesign (int)
{
    // Without a design of its own the roll keeps giving new notes the theme's colours.
}

int PianoRollEditor::getNoteBendAt (int noteId, double fraction) const
{
    const NoteData* note = findLocalNote (noteId);

    if (note == nullptr)
        return kPitchWheelCentre;

    const double value = pitchCurveValueAt (note->pitchPoints, std::clamp (fraction, 0.0, 1.0));
    return previewBendFor (note->microPitch + value);
}
