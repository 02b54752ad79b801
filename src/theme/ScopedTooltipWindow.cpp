// Tooltip windows that share one window between them: each shows the tips of its own parent's
// components, and the innermost window wins.
#include "theme/ScopedTooltipWindow.h"

juce::String ScopedTooltipWindow::getTipFor (juce::Component& component)
{
    auto* const scope = getParentComponent();

    // The parent itself is in scope, though isParentOf is true only below it. Without a parent,
    // nothing is out of scope.
    if (scope != nullptr && &component != scope && ! scope->isParentOf (&component))
        return {};

    // Starts at the component itself and stops short of the parent, whose own children include
    // this window.
    for (auto* level = &component; level != nullptr && level != scope; level = level->getParentComponent())
        if (hasTooltipWindowOfItsOwn (*level))
            return {};

    hideOnPaintedControlChange (component);
    return juce::TooltipWindow::getTipFor (component);
}

void ScopedTooltipWindow::hideOnPaintedControlChange (juce::Component& component)
{
    const auto* painted = dynamic_cast<const PaintedTipControls*> (&component);
    const int control = painted != nullptr ? painted->tipControlUnderPointer() : -1;
    // The safe pointer turns null when its component is deleted, so a deleted one never matches
    // here.
    const bool sameComponent = lastComponent.getComponent() == &component;

    // Must compare before the two fields below are overwritten, or no change would ever show.
    if (sameComponent && control != lastControl && isVisible())
        hideTip();

    lastComponent = &component;
    lastControl = control;
}

bool ScopedTooltipWindow::hasTooltipWindowOfItsOwn (const juce::Component& component) const
{
    for (auto* child : component.getChildren())
        if (child != this && dynamic_cast<const juce::TooltipWindow*> (child) != nullptr)
            return true;

    return false;
}
