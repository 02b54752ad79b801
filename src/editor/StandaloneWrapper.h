// The stand-alone application's wrapper as the editor reaches it: its plug-in holder (audio and
// MIDI devices, settings) and its window.
#pragma once

namespace juce { class StandalonePluginHolder; }

/** The stand-alone application's plug-in holder; null inside a host. */
juce::StandalonePluginHolder* findStandalonePluginHolder();
