// The "Output Mode" chooser card (MPE or Pitch Wheel), laid over the whole editor. Only its place
// in the editor exists so far: its two cards come with the output-mode onboarding.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ModeOnboardingDialog : public juce::Component
{
public:
    /** Called with the chosen mode: 0 MPE, 1 Pitch Wheel. */
    std::function<void (int)> onChoice;
};
