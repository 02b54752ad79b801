#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A tooltip window that shows the tips of its parent's own components only, and leaves every
    component that carries a tooltip window of its own (a floating dialog inside the editor) to
    that window. The framework's tooltip windows each show the tip of whatever lies under the
    pointer in their window, so a dialog with its own tooltip window inside the editor would
    otherwise get two tips at once, one over the other. */
/** A component that paints several controls itself says which of them lies under the pointer
    (-1 none). The framework moves a tip only when the text or the component under the pointer
    changes, so without this a tip shared by two painted controls (a close box and Cancel) would stay
    by the first while the pointer rests on the second. */
struct PaintedTipControls
{
    virtual ~PaintedTipControls() = default;
    virtual int tipControlUnderPointer() const = 0;
};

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
    /** A shown tip goes when the pointer passes to another painted control of the same component;
        the framework then shows the new control's tip by the pointer after its usual delay. */
    void hideOnPaintedControlChange (juce::Component& component);

    juce::Component::SafePointer<juce::Component> lastComponent;
    int lastControl = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopedTooltipWindow)
};
