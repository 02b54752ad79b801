// Small helpers shared by the processor tests.
#pragma once

#include "processor/GlimmerodeAudioProcessor.h"

#include <dirent.h>

namespace ProcessorTestSupport
{
    /** Threads of this process right now. */
    inline int countProcessThreads()
    {
        // Stays 0 when the directory cannot be opened.
        int count = 0;
        if (DIR* dir = ::opendir ("/proc/self/task"))
        {
            // The kernel lists one entry per thread; the dot entries are not threads and are
            // skipped.
            while (const dirent* entry = ::readdir (dir))
                if (entry->d_name[0] != '.')
                    ++count;
            ::closedir (dir);
        }
        return count;
    }

    // Builds a layout with one bus each way; the output comes first in the arguments.
    inline juce::AudioProcessor::BusesLayout layout (const juce::AudioChannelSet& output, const juce::AudioChannelSet& input)
    {
        juce::AudioProcessor::BusesLayout l;
        l.outputBuses.add (output);
        l.inputBuses.add (input);
        return l;
    }

    // Discrete channels carry no speaker positions, so any count can be requested.
    inline juce::AudioChannelSet channels (int count)
    {
        return juce::AudioChannelSet::discreteChannels (count);
    }
}
