// Voice settings panel: the long help texts that the first layout pass gives the knobs. Each one
// says what the control does, what its lowest and highest settings do, and often a tip; the
// tooltip look styles the "Lowest:", "Highest:" and "TIP:" lines.
#include "voice/panel/VoiceSettingsComponent.h"

namespace
{
// Called as ::setHelpText inside the panel, whose juce::Component::setHelpText would hide it.
void setHelpText (juce::SettableTooltipClient& control, const juce::String& description, const juce::String& lowest,
                  const juce::String& highest, const juce::String& tip = {})
{
    // The pieces are gathered in display order - description, lowest, highest, tip - and become
    // one line each. A prefix therefore stands at the start of its line; merging two pieces into
    // one entry would bury the second prefix in the middle.
    juce::StringArray lines;
    // An empty description is left out, since an empty entry would show as a blank line above
    // "Lowest:".
    if (description.isNotEmpty())
        lines.add (description);
    // These two lines are added without a test, so callers pass real text for both ends; an empty
    // argument would show as a bare "Lowest: ". The tooltip look styles lines by these prefixes,
    // so a change of spelling has to reach it too.
    lines.add ("Lowest: " + lowest);
    lines.add ("Highest: " + highest);
    // The tip defaults to empty. highCutKnob and flexKnob pass none and end up with three lines,
    // while a call with a tip gives four.
    if (tip.isNotEmpty())
        lines.add ("TIP: " + tip);
    // setTooltip replaces whatever tooltip the control held, so the text is built completely first
    // and set once. A later setTooltip on the same knob would drop the whole help text.
    control.setTooltip (lines.joinIntoString ("\n"));
}
} // namespace

// resized() calls this once, guarded by firstLayoutDone, so the texts are fixed strings that do
// not follow later changes of state or range. Several quote knob limits as plain words: -72 dB and
// -6 dB for quietKnob, -30 dB and 0 dB for fullKnob, 21 ms for averagingKnob. Those limits are set
// by the buildKnob calls in buildDynamicsControls, so a changed range there needs the same change
// here.
void VoiceSettingsComponent::installHelpTexts()
{
    // This sets a visible caption, not a tooltip; dontSendNotification keeps the label's listeners
    // from being told of a change that the user did not make.
    tuneBindLabel.setText ("Bind", juce::dontSendNotification);

    ::setHelpText (gainKnob, "Boosts the incoming mic signal before anything else sees it.", "no boost, the raw input",
                 "very loud, easy to clip", "Aim for the green band on the meter while singing your loudest.");
    ::setHelpText (averagingKnob,
                 "How long a slice of audio each level reading covers - a TIME, not a threshold. Everything level-driven waits on it, "
                 "the note gate included.",
                 "reacts instantly, and to every twitch", "smooth, but slow to respond",
                 "Leave it at the top for singing. Come down only for percussive work: a plosive is 5-15 ms, so at 21 ms it arrives "
                 "smeared into a plateau, and shortening this is the only thing that recovers its shape.");
    ::setHelpText (dynamicsKnob, "How the LOUD source reads level - this route only.", "average - steady, ignores spikes",
                 "peaks - snappy, catches accents", "This is the level itself; SMOOTH beside it is a separate lag applied AFTER it.");
    ::setHelpText (quietKnob,
                 "The quietest singing that counts as 'soft'. Everything level-driven starts here: the LOUD route, note VELOCITY, "
                 "channel PRESSURE and NOISE. It does NOT decide whether a note plays - that is the Note Gate, in the row above.",
                 "-72 dB, so even breath registers", "-6 dB, so only your loudest counts",
                 "Sing your softest and watch the meter: that level should sit just inside this range, not below it.");
    ::setHelpText (fullKnob,
                 "The loudest you intend to sing - at this you read 127. Tops the same things Quiet floors: the LOUD route, VELOCITY "
                 "and PRESSURE. NOISE is the exception - it keys off Quiet alone. Never starts or stops a note.",
                 "-30 dB, so a moderate voice already reaches full", "0 dB, needing your loudest to hit the top",
                 "If routes peg at 127 too easily, raise this before touching Gain.");
    ::setHelpText (lowCutKnob, "Removes everything below this frequency.", "off, nothing cut", "cuts into the voice itself",
                 "80-120 Hz kills rumble and handling noise without thinning you out.");
    ::setHelpText (highCutKnob, "Removes everything above this frequency.", "cuts into the voice itself", "off, nothing cut");
    ::setHelpText (noteOnKnob,
                 "How loud you must be before a note STARTS. A threshold - whether there is a note at all. (Loudness Range on INPUT is "
                 "a different job: how loud maps to expression once a note exists.)",
                 "starts on almost anything, including breath", "only starts on strong singing",
                 "Green marker on the meter. Raise this first if stray notes appear between phrases.");
    ::setHelpText (noteOffKnob,
                 "How quiet you must get before the note STOPS. The other half of the same threshold, so notes do not chatter at the edge.",
                 "notes hang on through quiet passages", "notes cut off quickly",
                 "Amber marker on the meter. Keep it below Gate On, or notes stutter as you sustain.");
    ::setHelpText (clarityKnob,
                 "How much pitch confidence a frame needs before it can START a note. Guards SUNG onsets; voiceless starts have their "
                 "own detector.",
                 "eager - breathy and soft onsets get through", "strict - only clean tone starts a note",
                 "A threshold, so higher is STRICTER - the same direction as NOTE ON. Holding a note on needs 55% of this.");
    ::setHelpText (breathKnob,
                 "How hard breath and air are ignored on a SUNG onset - it raises the clarity a note must reach. Nothing to do with the "
                 "voiceless-start checkbox, which never consults it.",
                 "breath can start notes", "only clearly-pitched sound starts notes",
                 "Raise for a breathy voice or a close mic. In Instant it also sets how long pitch must hold steady; in Smooth and "
                 "Melody that part comes from Note Entry instead.");
    ::setHelpText (velWinKnob, "How long the start of a note is watched to set its velocity.", "velocity from the very first instant",
                 "velocity from a fuller look", "Longer gives steadier velocities but delays the note slightly.");
    ::setHelpText (splitKnob, "How far you must jump for a new note instead of a bend.", "small moves split into separate notes",
                 "even big leaps stay one bending note", "Lower for stepwise melodies, higher for slides and scoops.");
    ::setHelpText (releaseKnob, "How long a note is held after you stop.", "cuts off the moment you stop", "rings on after you stop",
                 "Longer smooths over gaps between words.");
    ::setHelpText (smoothKnob,
                 "Removes single-frame dropouts and octave blips without moving the pitch. Not the same as Auto-Tune, which pulls "
                 "toward a scale.",
                 "off - every wobble and glitch kept", "heaviest - adds about 16 ms of delay",
                 "5 removes ~99% of the junk for 5 ms and leaves vibrato untouched.");
    ::setHelpText (autoTuneKnob, "How far notes are pulled toward the nearest scale note.", "no correction, exactly as sung",
                 "fully snapped to the scale", "Around halfway keeps the performance but tidies the pitch.");
    ::setHelpText (retuneKnob, "How quickly a note slides to its corrected pitch.", "instant, the hard-tuned effect",
                 "slow and gradual, natural", "Fast sounds deliberate; slow sounds like good singing.");
    ::setHelpText (flexKnob, "How much expressive pitch movement survives correction.", "vibrato and scoops flattened out",
                 "vibrato and scoops kept intact");
    ::setHelpText (humanizeKnob, "Adds small natural pitch drift back after correction.", "perfectly still", "loose and human",
                 "A little goes a long way - past halfway starts sounding unsure.");

    // The two transpose sliders bypass the helper because they have no lowest and highest lines to
    // show; the line break is written into the string by hand, in the same one-line-per-piece
    // form.
    octaveSlider.setTooltip ("Shifts every note by whole octaves.\nUse when your range sits below the synth patch you are playing.");
    // The "TIP:" prefix is typed out here, so it has to stay spelled like the one the helper adds
    // to get the same styling. The total it speaks of is twelve times the octaves plus the
    // semitones: octave 1 with semitone -5 is +7.
    semitoneSlider.setTooltip ("Shifts every note by semitones, on top of the octave setting.\nTIP: the two add together - check the "
                               "total before blaming the tracker.");
}
