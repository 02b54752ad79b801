// Test entry point: the gtest main thread doubles as JUCE's message thread, as in a host.
#include "platform/SharedMemoryRegion.h"
#include "processor/VoiceBus.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <unistd.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // ctest runs test processes side by side; each gets voice-bus areas of its own and removes
    // them when it ends (the product leaves its areas for the companion writer).
    VoiceBus::useTestAreaNames ("test" + std::to_string (::getpid()));

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }

    for (int bus = 0; bus < 8; ++bus)
        SharedMemoryRegion::removeName (VoiceBus::areaName (bus));

    return result;
}
