// One libFuzzer target per reader of outside data: the build compiles this file once per reader,
// naming it in GLIMMERODE_FUZZ_READER, and feeds every generated input to that reader alone.
#include "support/HostileReaders.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
    struct Session
    {
        juce::ScopedJuceInitialiser_GUI juce;
        HostileReaders::Context context;
        const HostileReaders::Reader* reader = HostileReaders::find (GLIMMERODE_FUZZ_READER);
    };

    Session& session()
    {
        // Never destroyed: libFuzzer leaves through exit(), and the processor's threads must not be
        // torn down behind a sanitizer's report.
        static auto* s = new Session();
        return *s;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (session().reader == nullptr)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& s = session();
    s.reader->read (s.context, data, size);
    return 0;
}
