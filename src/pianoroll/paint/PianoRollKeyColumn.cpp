// Painting: the key column. One key per row (flat shades or realistic black and white keys), lit by
// what happens on its pitch (scale, audition, playback, computer keyboard, incoming MIDI, the root of
// a just-intonation tuning), labelled with its name (and its just ratio) and its colour dot.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/core/NoteNames.h"
#include "pianoroll/paint/TriggerDisplay.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/ScaleDefinition.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/core/RollKeyboardState.h"

namespace
{
constexpr int kSemitones = 12;
// Indexed by pitch class counted from C, so 1, 3, 6, 8 and 10 are the black keys.
constexpr bool kBlackKeys[kSemitones] = { false, true, false, true, false, false, true, false, true, false, true, false };

// Realistic keys.
const juce::Colour kRealWhiteKey { 0xFFEDF0F4 };
const juce::Colour kRealBlackKey { 0xFF1B2027 };
const juce::Colour kBlackKeyEdge { 0x33000000 };
const juce::Colour kKeySeparator { 0x2E000000 };
const juce::Colour kWhiteKeyTopLine { 0x26FFFFFF };
const juce::Colour kBlackKeyTopLine { 0x12FFFFFF };
// Share of the column's width a realistic black key covers; the rest of its row stays white.
constexpr float kBlackKeyShare = 0.74f;
constexpr float kMinKeyHeightForLines = 4.0f;

// Highlights: fill alpha and the alpha of the 3 px bar at the key's right edge.
constexpr float kHighlightBarWidth = 3.0f;
constexpr float kScaleRootLift = 0.35f, kScaleRootAlpha = 0.16f, kScaleAlpha = 0.06f;
constexpr float kAuditionAlpha = 0.45f, kAuditionBarAlpha = 0.7f;
// These alphas are bytes while the audition ones are floats, and the type picks the overload of
// Colour::withAlpha: 0 to 255 here, 0 to 1 there. 0x59 is 89 of 255, about 0.35. Changing a
// constant's type without converting its value changes its meaning.
constexpr juce::uint8 kPlayingAlpha = 0x59, kPlayingBarAlpha = 0x99;
constexpr juce::uint8 kKeyboardAlpha = 0x66, kKeyboardBarAlpha = 0xA6;
constexpr juce::uint8 kInputAlpha = 0x80, kInputBarAlpha = 0xCC;
const juce::Colour kTuningRoot { 0xFFFBBF24 };
constexpr juce::uint8 kTuningRootAlpha = 0x4C, kTuningRootBarAlpha = 0xA6;

// Labels.
constexpr float kMinLabelledKeyHeight = 14.0f;
constexpr float kLightFlatKey = 0.45f, kLightPalette = 0.5f;
const juce::Colour kRootLabelOnLight { 0xFFB45309 };
const juce::Colour kRootLabelOnDark { 0xFFFBBF24 };
const juce::Colour kTunedLabelOnLight { 0xD91E293B };
const juce::Colour kTunedLabelOnDark { 0xE6FFFFFF };
const juce::Colour kLabelOnLight { 0xFF555555 };
const juce::Colour kLabelOnDark { 0xFFB0BEC5 };
const juce::Colour kOutOfScaleOnLight { 0xFF2A2A2A };
const juce::Colour kOutOfScaleOnDark { 0xFFB0BEC5 };
constexpr float kOutOfScaleAlpha = 0.32f, kInScaleDarker = 0.3f;
constexpr float kTunedMaxFont = 12.0f, kMaxFont = 13.0f;
constexpr int kLabelInset = 2, kLabelRightGap = 4, kMinLabelWidth = 12;
constexpr float kDotInset = 8.0f, kDotTop = 2.0f, kDotSize = 5.0f;
constexpr double kCentsPerSemitone = 100.0, kCentsPerOctave = 1200.0;

// The second modulo brings negative pitches back into range. The painter asks about the key below
// pitch 0: -1 becomes 11, a white key, instead of reading before the table.
bool isBlackKey (int pitch) noexcept
{
    return kBlackKeys[((pitch % kSemitones) + kSemitones) % kSemitones];
}

/** Fills the key's row and its right-edge bar. */
void highlight (juce::Graphics& g, float keyWidth, float yTop, float keyHeight, juce::Colour fill, juce::Colour bar)
{
    g.setColour (fill);
    g.fillRect (0.0f, yTop, keyWidth, keyHeight);
    g.setColour (bar);
    g.fillRect (keyWidth - kHighlightBarWidth, yTop, kHighlightBarWidth, keyHeight);
}
} // namespace

// Works in two stages. It first gathers, once per paint, what every key needs: the tuning root,
// the keys sounding in playback, those held on the computer keyboard and the incoming note mask.
// It then walks the visible rows from top to bottom, drawing for each the key, its translucent
// highlights, its label and its colour dot. State shared with other threads is read through
// atomics, while notes, selection and view settings are read directly.
void PianoRollEditor::paintKeyColumn (juce::Graphics& g)
{
    const auto& theme = ThemeManager::instance();
    const auto accent = theme.getAccentColour();
    const bool realistic = UserSettings::instance().realisticPianoKeys;
    const float s = currentUiScaleFactor();
    const float kh = RollCoordinateSteps { *this }.getKeyHeight();
    const int J = viewModel.keyColumnWidth;
    const float keyWidth = static_cast<float> (J);
    const float header = static_cast<float> (viewModel.headerHeight);
    const float height = static_cast<float> (getHeight());
    const auto whiteKey = theme.getWhiteKeyColour();
    const auto blackKey = theme.blackKeyColour();

    // A root-dependent tuning snaps: keys carry their just ratio above the root of the selection.
    const bool justMode = tuningState.tuneSnapOn && tuningState.tuningLoaded && tuningState.currentTuning.rootDependent;
    // A pitch class from 0 to 11, taken from the primary selected note, else from the lowest
    // selected note, else left at 0, which is C. A primary note 64 gives 4, so every E is marked
    // as the root.
    int root = 0;
    if (justMode)
    {
        const auto primary = std::find_if (localNotes.begin(), localNotes.end(),
                                           [this] (const NoteData& n) { return n.id == noteSelection.primaryNoteId; });
        // The id is tested as well as the search result, so a negative id is not accepted as a
        // primary note even if some note carries the same value.
        if (noteSelection.primaryNoteId >= 0 && primary != localNotes.end())
        {
            root = ((primary->noteNumber % kSemitones) + kSemitones) % kSemitones;
        }
        else
        {
            // The largest int stands for "nothing selected"; it is tested again before use so that
            // it never becomes a root.
            int lowest = std::numeric_limits<int>::max();
            for (const auto& note : localNotes)
                if (noteSelection.selectedNoteIds.count (note.id) != 0)
                    lowest = std::min (lowest, note.noteNumber);
            if (lowest != std::numeric_limits<int>::max())
                root = ((lowest % kSemitones) + kSemitones) % kSemitones;
        }
    }

    // Keys sounding in playback, found once per paint: by the playhead, or in polyphonic trigger
    // playback by where each sounding slot is in the sketch.
    std::bitset<kNumKeys> playing;
    if (isPlaying.load (std::memory_order_acquire))
    {
        // Read once, so all notes and slots in this paint are compared with the same position even
        // if the play head moves meanwhile.
        const double head = playheadBeat.load (std::memory_order_acquire);
        // Room for eight positions. The slotCount test below guards the array, and further
        // sounding slots add no lit keys.
        double slotPositions[8];
        int slotCount = 0;

        // In polyphonic trigger playback only the sounding slots play: the play head itself sounds
        // nothing, so with no slot sounding no key is lit. The saved polyphony alone means nothing
        // in ordinary playback, and one cue at a time moves the play head itself.
        const bool bySlots = processor != nullptr
                             && processor->playbackMode.load (std::memory_order_acquire) == GlimmerodeAudioProcessor::kPlaybackModeTrigger
                             && processor->triggerPolyMode.load (std::memory_order_acquire) == 1;
        if (bySlots)
            for (const auto& slot : processor->triggerPlayer.triggerSlotStates)
            {
                // The acquire load of active comes before the relaxed loads of the slot's other
                // values, which keeps those reads from being moved ahead of it. Keep this order.
                if (! slot.active.load (std::memory_order_acquire))
                    continue;
                // Negative while the play head is still before the slot's start: head 10 with
                // start 12 gives -2, and the slot is passed over.
                const double elapsed = head - slot.start.load (std::memory_order_relaxed);
                if (elapsed >= 0.0 && slotCount < 8)
                    triggerSlotSketchPosition (elapsed, slot.cueStart.load (std::memory_order_relaxed),
                                               slot.length.load (std::memory_order_relaxed),
                                               slot.loopBackOffset.load (std::memory_order_relaxed), true,
                                               slotPositions[slotCount++]);
            }

        for (const auto& note : localNotes)
        {
            // The range test protects the bitset, whose set() throws for an index past its end.
            // Ghosted notes don't light a key.
            if (note.ghosted || note.noteNumber < 0 || note.noteNumber >= kNumKeys)
                continue;
            // The end is exclusive: a note at beat 4 lasting 1 beat covers 4.0 but not 5.0, so at
            // a boundary between two back-to-back notes just the later one counts.
            const auto covers = [&note] (double q) { return note.startBeat <= q && q < note.startBeat + note.lengthBeats; };
            // With slots, one covering position is enough to light the note's key. An empty slot
            // list matches nothing, so the play head is not used as a fallback.
            if (bySlots ? std::any_of (slotPositions, slotPositions + slotCount, covers) : covers (head))
                playing.set ((size_t) note.noteNumber);
        }
    }

    // Keys held on the computer keyboard, by the note each plays (two keys may play one note).
    std::bitset<kNumKeys> keyboardHeldPitches;
    for (const auto& [keyCode, note] : keyboardState->heldKeyNotes)
        if (note >= 0 && note < kNumKeys)
            keyboardHeldPitches.set ((size_t) note);

    // Two 64-bit words, one bit per pitch from 0 to 127: pitch 69 is bit 5 of word 1. With no
    // processor both stay zero and no input highlight appears.
    std::uint64_t inputMask[2] = { 0, 0 };
    if (processor != nullptr)
        for (int word = 0; word < 2; ++word)
            inputMask[word] = processor->soundingNoteMask[(size_t) word].load (std::memory_order_acquire);

    const bool whitePaletteIsLight = whiteKey.getBrightness() > kLightPalette;
    // The text shrinks with the row until it reaches the cap. A 21 px row at UI scale 2 gives (21
    // - 1) / 2 = 10; tuned labels stop at 12 because the ratio needs room beside the name.
    const auto labelFont = makeDisplayFontSemiBold (std::min ((kh - 1.0f) / s, justMode ? kTunedMaxFont : kMaxFont));
    // The same black key width twice: k for float rectangles and K cut to whole pixels for the key
    // body. A 60 px column gives 44.4 and 44.
    const float k = kBlackKeyShare * keyWidth;
    const int K = static_cast<int> (k);

    const int r0 = std::max (0, static_cast<int> (viewModel.scrollKey) - 1);   // the row above may peek in by under a device pixel
    // The number of rows in view is kNumKeys divided by the zoom, a quarter of the keyboard at
    // zoom 4. The extra row covers one cut by the bottom edge, and the limits keep the pitch
    // worked out from r within 0 and kNumKeys - 1.
    const int r1 = std::min (kNumKeys - 1, static_cast<int> (viewModel.scrollKey + static_cast<float> (kNumKeys) / viewModel.verticalZoom) + 1);

    for (int r = r0; r <= r1; ++r)
    {
        // Rows count down from the top of the keyboard, so row 0 is the highest pitch. Since p
        // can't be negative here, the plain modulo on the next step is enough.
        const int p = kNumKeys - 1 - r;
        const int c = p % kSemitones;
        const bool black = kBlackKeys[c];
        const float E = RollCoordinateSteps { *this }.rowToY (static_cast<double> (r));
        if (E + kh < header || E > height)
            continue;

        // A row partly scrolled under the header starts at the header's edge, so its key doesn't
        // paint over it.
        const float yTop = std::max (E, header);
        const int H = static_cast<int> (std::floor (yTop));
        // The height is the difference of the two floored edges, not the floored row height, so
        // neighbouring rows meet without gaps or overlap. A row from 100.6 to 111.1 fills 11 px
        // from 100, and the next begins at 111. At least 1 px is kept so very thin rows don't
        // vanish.
        const int h = std::max (1, static_cast<int> (std::floor (std::max (E + kh, header))) - H);

        // The key.
        juce::Colour flatShade;
        if (realistic)
        {
            // White goes across the full width first even on a black key's row; the black body
            // then covers the left part and leaves the white keys showing at the right.
            g.setColour (kRealWhiteKey);
            g.fillRect (0, H, J, h);
            if (black)
            {
                g.setColour (kRealBlackKey);
                g.fillRect (0, H, K, h);
                g.setColour (kBlackKeyEdge);
                g.fillRect (K - 1, H, 1, h);
            }

            // On rows under 4 px the 1 px lines would swallow much of the key, so they are left
            // out.
            if (kh >= kMinKeyHeightForLines)
            {
                g.setColour (kKeySeparator);
                const float bottomLine = static_cast<float> (H + h - 1);
                if (black)
                {
                    g.fillRect (0.0f, bottomLine, k, 1.0f);
                    // Right of a black key its two white neighbours meet, so their separator runs
                    // through the middle of the black key's row.
                    g.fillRect (k, static_cast<float> (H + h / 2), keyWidth - k, 1.0f);
                }
                else
                {
                    // With a black key below, the line stops at k, because the white key carries
                    // on to the right into that row. D (2) sits above C sharp and gets the short
                    // line; F (5) sits above E and gets the full one.
                    g.fillRect (0.0f, bottomLine, isBlackKey (p - 1) ? k : keyWidth, 1.0f);
                }

                g.setColour (black ? kBlackKeyTopLine : kWhiteKeyTopLine);
                // The same rule seen from above: the light line stops at k on a black key, or
                // under one, where the white area continues upwards.
                g.fillRect (0.0f, yTop + 1.0f, black || isBlackKey (p + 1) ? k : keyWidth, 1.0f);
            }
        }
        else
        {
            flatShade = black ? blackKey : whiteKey;
            g.setColour (flatShade);
            g.fillRect (0, H, J, h);
        }

        // What happens on the key, each highlight over the previous.
        const bool inScale = gridState.scaleHighlight && RollSnapSteps { *this }.isPitchInScale (p);
        // inScale needs the scale highlight to be on. With it off, no key is tinted and scale
        // degrees don't replace the names further down.
        if (inScale)
        {
            g.setColour (c == gridState.scaleRoot ? accent.brighter (kScaleRootLift).withAlpha (kScaleRootAlpha) : accent.withAlpha (kScaleAlpha));
            g.fillRect (0.0f, yTop, keyWidth, kh);
        }

        // A key counts as auditioned if it matches one of the three pitches kept by the gesture,
        // or belongs to the held chord while that mode is on.
        const bool auditioned = p == gesture->lastAuditionPitch || p == gesture->keyAuditionNote || p == gesture->auditionNote
                                || (toolbarState->heldChordOn && std::find (toolbarState->heldChordPitches.begin(), toolbarState->heldChordPitches.end(), p) != toolbarState->heldChordPitches.end());
        if (auditioned)
            highlight (g, keyWidth, yTop, kh, accent.withAlpha (kAuditionAlpha), accent.withAlpha (kAuditionBarAlpha));
        // The fills are translucent, so a key in several states at once builds up colour. The
        // right-edge bar is stronger than its fill, and the state drawn last shows most clearly
        // there.
        if (playing[(size_t) p])
            highlight (g, keyWidth, yTop, kh, accent.withAlpha (kPlayingAlpha), accent.withAlpha (kPlayingBarAlpha));
        if (keyboardHeldPitches[(size_t) p])
            highlight (g, keyWidth, yTop, kh, accent.withAlpha (kKeyboardAlpha), accent.withAlpha (kKeyboardBarAlpha));
        if ((inputMask[p / 64] >> (p % 64)) & 1u)
            highlight (g, keyWidth, yTop, kh, accent.withAlpha (kInputAlpha), accent.withAlpha (kInputBarAlpha));
        // Compares pitch classes, so the root is marked in every octave, not just at the selected
        // note.
        const bool tuningRoot = justMode && c == root;
        if (tuningRoot)
            highlight (g, keyWidth, yTop, kh, kTuningRoot.withAlpha (kTuningRootAlpha), kTuningRoot.withAlpha (kTuningRootBarAlpha));

        // The label, on every key when keys are tall enough, else on C and on keys of their own.
        const auto custom = noteLook.keyNoteSettings.find (p);
        const bool hasSettings = custom != noteLook.keyNoteSettings.end();
        // Leaving the row here also skips the colour dot. Keys with settings never take this exit,
        // so their dot survives on short rows.
        if (c != 0 && kh < kMinLabelledKeyHeight && ! hasSettings)
            continue;

        auto label = getKeyLabel (p);
        // A custom name wins over the degree number. Keys outside the scale have no degree to show
        // and keep their ordinary label.
        if (gridState.showScaleDegrees && inScale && ! (hasSettings && custom->second.customName.isNotEmpty()))
            label = juce::String (scaleDegreeNumber (getBuiltInScale (gridState.scaleMode), gridState.scaleRoot, p));
        if (justMode)
        {
            const int n = tuningState.currentTuning.numIntervals;
            juce::String ratio;
            // A tuning without intervals names no ratio (and never divides by its interval count).
            if (n > 0 && ! tuningState.currentTuning.centOffsets.empty())
            {
                // Wraps by the tuning's own interval count, not by 12, and stays positive below
                // the root: pitch 3 with root 7 and 12 intervals gives -4, which becomes degree 8.
                const int degree = (((p - root) % n) + n) % n;
                // Table entries are deviations from 100-cent steps: degree 7 with an offset of 2
                // names the ratio for 702 cents. A degree beyond the table falls back to equal
                // divisions of the octave, so degree 11 of 19 gives about 694.7 cents.
                ratio = degree < static_cast<int> (tuningState.currentTuning.centOffsets.size())
                            ? justIntonationRatioName (degree * kCentsPerSemitone + tuningState.currentTuning.centOffsets[(size_t) degree])
                            : justIntonationRatioName (degree * kCentsPerOctave / n);
            }
            if (ratio.isNotEmpty())
                label << "  " << ratio;
        }

        // Theme colours can make either flat key light or dark, so the flat look measures
        // brightness. flatShade is set on the flat path alone and must not be read for realistic
        // keys.
        const bool light = realistic ? ! black : flatShade.getBrightness() > kLightFlatKey;
        juce::Colour colour;
        // The order is the priority: tuning root, then any key in just mode, then plain labels
        // when no scale is highlighted, then in or out of scale. Out-of-scale text follows the
        // white palette's brightness, not that of the key itself.
        if (tuningRoot)
            colour = light ? kRootLabelOnLight : kRootLabelOnDark;
        else if (justMode)
            colour = light ? kTunedLabelOnLight : kTunedLabelOnDark;
        else if (! gridState.scaleHighlight)
            colour = light ? kLabelOnLight : kLabelOnDark;
        else if (inScale)
            colour = light ? accent.darker (kInScaleDarker) : accent;
        else
            colour = (whitePaletteIsLight ? kOutOfScaleOnLight : kOutOfScaleOnDark).withAlpha (kOutOfScaleAlpha);

        g.setFont (labelFont);
        g.setColour (colour);
        // On a realistic black key the label is centred within the black body instead of the whole
        // column: in a 60 px column it gets 40 px, elsewhere 56.
        const int w = (realistic && black) ? std::max (kMinLabelWidth, K - kLabelRightGap) : std::max (kMinLabelWidth, J - kLabelRightGap);
        g.drawText (label, juce::Rectangle<int> (kLabelInset, static_cast<int> (yTop), w, static_cast<int> (kh)),
                    juce::Justification::centred, true);

        if (hasSettings && custom->second.autoColour)
        {
            g.setColour (juce::Colour (custom->second.colour));
            // In a 60 px column the dot spans 52 to 57 and ends where the 3 px highlight bar
            // begins, so the two don't overlap.
            g.fillEllipse (keyWidth - kDotInset, yTop + kDotTop, kDotSize, kDotSize);
        }
    }

    // Without room below the header the rectangle's height would be zero or negative, so the
    // dividing line is skipped.
    if (height > header)
    {
        g.setColour (theme.gridLineColour());
        g.fillRect (keyWidth, header, 1.0f, height - header);
    }
}
