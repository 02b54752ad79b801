// Opening a web address in the user's default browser. Everything in the product that sends the
// user to a page goes through here, so that tests can see what would open without a browser.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opens the address in the system's default web browser, or hands it to the replacement opener
    when one is installed. False when nothing could be started. Message thread. */
bool openUrlInBrowser (const juce::String& address);

/** Replaces the browser for the rest of the process (an empty function restores it). */
void setUrlOpener (std::function<bool (const juce::String&)> opener);
