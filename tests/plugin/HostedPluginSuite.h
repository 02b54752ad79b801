// A test suite that shares one hosted instance: loading the bundle is what a host does once per
// track, and every test of the suite gets it in the state that the previous test left it.
#pragma once

#include "HostedGlimmerode.h"

#include <gtest/gtest.h>

namespace glimmerode::hosting
{
class HostedPluginSuite : public ::testing::Test
{
public:
    static void SetUpTestSuite() { plugin = HostedPlugin::load(); }
    static void TearDownTestSuite() { plugin.reset(); }

protected:
    void SetUp() override
    {
        ASSERT_NE (plugin, nullptr);
        ASSERT_NE (plugin->instance, nullptr) << plugin->error.toStdString();
    }

    juce::AudioPluginInstance& instance() { return *plugin->instance; }

    static inline std::unique_ptr<HostedPlugin> plugin;
};
} // namespace glimmerode::hosting
