// A hosted instrument that relabels its parameters: the Synth page hears it through the host,
// whether it listened before the load or after, and only while it listens.
#include "HostingTestSupport.h"

#include "hosting/panels/HostedPluginEditor.h"

using namespace HostingTestSupport;

namespace
{
    constexpr int kRenamerCutoff = 0;
    constexpr int kRenamerSwitch = 1;   // writing 1 makes the instrument call its Cutoff knob "Brightness"
}

// The fixture owns both ends of the link, and no test creates its own host, so a test has to put
// the listener on and take it off in the order it wants to check.
class InstrumentParameterNames : public HostingTest
{
protected:
    void TearDown() override
    {
        // The listener goes before the unload, so the page hears nothing of the plug-in's removal.
        // The second test leaves its instrument loaded and relies on the unload here.
        host.removeInstrumentListener (&page.getInstrumentListener());
        host.unloadPlugin();
        HostingTest::TearDown();
    }

    void load()
    {
        LoadResult result;
        ASSERT_TRUE (loadAndWait (host, pluginPath (kRenamerVariant), result));
        ASSERT_TRUE (result.success) << result.message;
        // Pins the starting name, so "Brightness" later on can only come from the switch.
        ASSERT_EQ (parameter (kRenamerCutoff).getName (128), "Cutoff");
    }

    // Needs a loaded plug-in, and the reference ends with that instance: fetch it again after each
    // load.
    juce::AudioProcessorParameter& parameter (int index) { return *host.getPluginInstance()->getParameters()[index]; }

    SynthHost host;
    HostedPluginEditor page;
    int raised = 0;
};

TEST_F (InstrumentParameterNames, thePageRaisesParametersChangedWhenTheInstrumentRenamesAKnobListeningBeforeOrAfterTheLoad)
{
    for (const bool listenFirst : { true, false })
    {
        raised = 0;
        page.onParametersChanged = [this] { ++raised; };
        if (listenFirst)
            host.addInstrumentListener (&page.getInstrumentListener());
        load();
        if (! listenFirst)
            host.addInstrumentListener (&page.getInstrumentListener());
        drainMessages();
        // Whatever the load itself raised has been delivered by now, so from zero only the rename
        // counts.
        raised = 0;

        parameter (kRenamerSwitch).setValue (1.0f);
        EXPECT_TRUE (runUntil ([this] { return raised > 0; })) << "listening first: " << listenFirst;
        EXPECT_EQ (parameter (kRenamerCutoff).getName (128), "Brightness");

        host.removeInstrumentListener (&page.getInstrumentListener());
        host.unloadPlugin();
    }
}

TEST_F (InstrumentParameterNames, aPageThatStoppedListeningHearsNothing)
{
    page.onParametersChanged = [this] { ++raised; };
    host.addInstrumentListener (&page.getInstrumentListener());
    load();
    host.removeInstrumentListener (&page.getInstrumentListener());
    drainMessages();
    raised = 0;

    parameter (kRenamerSwitch).setValue (1.0f);
    // Waiting for the new name proves the rename happened; without it, zero calls would prove
    // nothing.
    ASSERT_TRUE (runUntil ([this] { return parameter (kRenamerCutoff).getName (128) == "Brightness"; }));
    drainMessages();
    EXPECT_EQ (raised, 0);
}
