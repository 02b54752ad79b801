/*
 * Builds the value copy that the MIDI exports work from. The processor overload passes its own
 * sequence and time signature to the general one, which expands chopped notes and adds tempo,
 * output mode and bend ranges.
 */
#include "files/midi/MidiExportSource.h"

#include "model/ChopExpansion.h"
#include "processor/GlimmerodeAudioProcessor.h"

MidiExportSource MidiExportSource::collect (const NoteSequence& sequence, const GlimmerodeAudioProcessor* processor,
                                            TimeSignature signature)
{
    MidiExportSource source;
    // A chopped note sounds as its slices; the file carries what the user hears.
    source.notes = expandChoppedNotes (sequence.getNotes());
    source.lanes = sequence.getCCLanes();
    source.timeSignature = signature;

    // Without a processor the struct's defaults stand: 120 bpm, MPE output, bend ranges of 12 and
    // 48 semitones. In either case mpeOptions stays unset for the caller to fill.
    if (processor != nullptr)
    {
        source.hasProcessor = true;
        source.tempoBpm = processor->getCurrentBpm();
        source.outputMode = processor->midiOutputMode.load (std::memory_order_acquire);
        source.monoBendRange = processor->monoBendRange.load (std::memory_order_acquire);
        source.mpeBendRange = processor->mpePitchBendRange.load (std::memory_order_acquire);
    }
    return source;
}

MidiExportSource MidiExportSource::collect (GlimmerodeAudioProcessor& processor)
{
    return collect (processor.getNoteSequence(), &processor, processor.getTimeSignature());
}
