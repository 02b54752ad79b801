// What an instance sets aside while it is linked to another instance. Message thread only.
#pragma once

#include "fx/MappableParameter.h"
#include "processor/GlimmerodeAudioProcessor.h"

struct GlimmerodeAudioProcessor::LinkSaveState
{
    /** One parameter's binding as it was before the synth link: the target index (-1 unbound,
        -2 an effect-slot mix), its name and its source, so that every kind of binding comes back. */
    struct SavedMapping
    {
        int target = MappableParameter::kTargetUnbound;
        juce::String name;
        int source = MappableParameter::kSourceInstrument;
    };

    std::unique_ptr<juce::XmlElement> savedInstrument;
    bool savedUseBuiltInSynth = true;
    bool savedUseSamplerMode = false;
    std::vector<SavedMapping> savedMappings;
    std::vector<NoteData> savedNotes;
};
