// Core: closing the roll's floating child components from inside their own callbacks, and finding
// the roll again from a callback that holds only a weak reference to it.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollChildren.h"
#include "pianoroll/core/RollLookup.h"

void releaseChildComponentAsync (juce::Component& parent, std::unique_ptr<juce::Component> child)
{
    if (child == nullptr)
        return;

    if (const int index = parent.getIndexOfChildComponent (child.get()); index >= 0)
        parent.removeChildComponent (index);

    // The caller may be running inside the child (its button or key handler), so the child is
    // deleted only after that handler has returned.
    juce::MessageManager::callAsync ([doomed = child.release()] { delete doomed; });
}

PianoRollEditor* getPianoRollEditor (const juce::Component::SafePointer<juce::Component>& weak)
{
    return dynamic_cast<PianoRollEditor*> (weak.getComponent());
}
