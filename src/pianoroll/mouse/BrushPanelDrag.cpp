// Mouse handling: the Brush settings panel's drag step, kept on the roll as a component property
// so that it dies with the roll.
#include "pianoroll/mouse/BrushPanelDrag.h"

#include <algorithm>

namespace
{
constexpr float kSimplifyMin = 0.05f, kSimplifyRange = 0.95f;

struct StepHolder : juce::ReferenceCountedObject
{
    explicit StepHolder (BrushPanelDrag::Step s) : step (std::move (s)) {}
    BrushPanelDrag::Step step;
};

const juce::Identifier& key()
{
    static const juce::Identifier id ("brushPanelDragStep");
    return id;
}
} // namespace

namespace BrushPanelDrag
{
void begin (juce::Component& roll, Step step)
{
    roll.getProperties().set (key(), juce::var (new StepHolder (std::move (step))));
}

bool follow (juce::Component& roll, juce::Point<float> mouse)
{
    // Held by reference count: a step that ends the drag cannot free itself while it runs.
    const juce::ReferenceCountedObjectPtr<StepHolder> holder (dynamic_cast<StepHolder*> (roll.getProperties()[key()].getObject()));
    return holder != nullptr && holder->step && holder->step (mouse);
}

bool end (juce::Component& roll)
{
    const bool had = roll.getProperties().contains (key());
    roll.getProperties().remove (key());
    return had;
}

float simplifyAt (const juce::Rectangle<float>& slider, float x)
{
    const float fraction = slider.getWidth() > 0.0f ? std::clamp ((x - slider.getX()) / slider.getWidth(), 0.0f, 1.0f) : 0.0f;
    return fraction * kSimplifyRange + kSimplifyMin;
}
} // namespace BrushPanelDrag
