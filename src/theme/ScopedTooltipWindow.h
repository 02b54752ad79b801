#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A tooltip window that shows the tips of its parent's own components only, and leaves every
    component that carries a tooltip window of its own (a floating dialog inside the editor) to
    that window. The framework's tooltip windows each show the tip of whatever lies under the
    pointer in their window, so a dialog with its own tooltip window inside the editor would
    otherwise get two tips at once, one over the other. */
class ScopedTooltipWindow : public juce::TooltipWindow
{
public:
    ScopedTooltipWindow (juce::Component* parent, int delayBeforeTipMs)
        : juce::TooltipWindow (parent, delayBeforeTipMs)
    {
    }

    juce::String getTipFor (juce::Component& component) override;

private:
    /** Whether that component shows its tips through a tooltip window other than this one. */
    bool hasTooltipWindowOfItsOwn (const juce::Component& component) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopedTooltipWindow)
};
