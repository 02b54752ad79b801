// The banner under the header that announces a newer version. It stays hidden until something
// announces one: it reads the newest version and its download page from the update notice, and a
// press anywhere on it opens that page.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

/** What is known about a newer version; process-wide, read under its mutex. */
struct UpdateNotice
{
    static UpdateNotice& instance();

    std::mutex mutex;
    juce::String latestVersion;   // may be empty
    juce::String downloadUrl;     // empty: the maker's download page
};

class UpdateBanner : public juce::Component
{
public:
    UpdateBanner();

    void updateHover (juce::Point<float> point);
    void mouseMove (const juce::MouseEvent& event) override { updateHover (event.position); }
    void mouseEnter (const juce::MouseEvent& event) override { updateHover (event.position); }
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    float buttonX = 0.0f, buttonY = 0.0f, buttonWidth = 0.0f, buttonHeight = 0.0f;
    bool hovered = false;
};
