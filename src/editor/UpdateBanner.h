// The banner under the header that announces a newer version. It stays hidden until something
// announces one; its text and buttons come with the update notice.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class UpdateBanner : public juce::Component
{
};
