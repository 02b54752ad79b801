// The plug-in's editor as a host opens it: the built bundle loaded through the VST3 bridge, its
// editor put in a window on a private X server, resized and closed.
#include "HostedGlimmerode.h"

#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>


namespace
{
using namespace glimmerode::hosting;

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** The window a host gives the plug-in's view. */
class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow() : juce::DocumentWindow ("Host", juce::Colours::black, 0, true) {}
    void closeButtonPressed() override {}
};
} // namespace

TEST (PluginEditor, opensInAHostWindowResizesAndClosesWithoutError)
{
    // The server outlives the framework's connections, which close when the program shuts down.
    static glimmerode::testing::ProcessDisplay display;

    if (! display.ok())
        GTEST_SKIP() << display.failure;

    ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
    ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty());

    auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin->instance, nullptr) << plugin->error;
    ASSERT_TRUE (plugin->instance->hasEditor());

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "first opening" : "second opening");
        std::unique_ptr<juce::AudioProcessorEditor> view (plugin->instance->createEditor());
        ASSERT_NE (view, nullptr);
        EXPECT_GE (view->getWidth(), 600);
        EXPECT_GE (view->getHeight(), 400);

        auto window = std::make_unique<HostWindow>();
        window->setContentNonOwned (view.get(), true);
        window->setVisible (true);
        pump (300);
        ASSERT_NE (window->getPeer(), nullptr) << "the host window has no native window";

        view->setSize (1000, 700);
        pump (300);
        EXPECT_EQ (view->getWidth(), 1000);
        EXPECT_EQ (view->getHeight(), 700);

        window->clearContentComponent();
        window.reset();
        view.reset();
        pump (100);
    }

    plugin.reset();
    pump (50);
}
