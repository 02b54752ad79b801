// Typed note names as fractional pitches: the reverse of the roll's note names ("C5" is 60), with
// an optional cents offset.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/NoteNames.h"

namespace
{
constexpr int kDefaultOctave = 5;

bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }
} // namespace

double parseNoteName (const juce::String& input)
{
    const auto text = input.trim().toUpperCase();
    const int length = text.length();

    if (length == 0)
        return -1.0;

    static constexpr int letterClasses[] = { 9, 11, 0, 2, 4, 5, 7 };   // A..G
    const auto letter = text[0];

    if (letter < 'A' || letter > 'G')
        return -1.0;

    const int natural = letterClasses[letter - 'A'];
    int pc = natural, j = 1;

    if (length > 1 && text[1] == '#')
    {
        pc = natural + 1;
        j = 2;
    }
    else if (length > 1 && text[1] == 'B' && letter != 'B')
    {
        const bool nameGoesOn = length > 2 && ! isDigit (text[2]) && text[2] != ' ' && text[2] != '+' && text[2] != '-';
        if (! nameGoesOn)
        {
            pc = natural - 1;
            j = 2;
        }
    }

    int octave = kDefaultOctave;

    if (j + 1 < length && text[j] == '-' && isDigit (text[j + 1]))
    {
        octave = -(int) (text[j + 1] - '0');
        j += 2;
    }
    else if (j < length && isDigit (text[j]))
    {
        octave = (int) (text[j] - '0');
        ++j;

        // Note 127 is written "G10": a 1 followed by a 0 is octave 10; any other second digit is ignored.
        if (octave == 1 && j < length && text[j] == '0')
        {
            octave = 10;
            ++j;
        }
    }

    while (j < length && text[j] == ' ')
        ++j;

    double cents = 0.0;

    if (j < length && (text[j] == '+' || text[j] == '-'))
    {
        auto rest = text.substring (j);
        while (rest.endsWithChar ((juce::juce_wchar) 0xa2))
            rest = rest.dropLastCharacters (1);
        cents = rest.getDoubleValue();
    }

    return pc + 12.0 * octave + cents / 100.0;
}

juce::String referencePitchCaption()
{
    constexpr int kReferenceNote = 69;   // the A of the reference frequency
    return "REFERENCE PITCH (" + noteNameForPitch (kReferenceNote) + ")";
}
