// The components outside the roll that light the control under the pointer: the modulation route's
// curve editor, the effect picker, the built-in instrument card and its sampler page, the MIDI
// Settings dialog and the output-mode chooser. Each is shown through a buffered screen (a window
// redraws only what a component asked for); the pointer moves onto a lit control, then leaves the
// component, or moves onto one of its children: the screen must then hold a fresh paint, with no
// control lit.
#include "ToolDialogTestSupport.h"

#include "fx/panels/FxMixerPanel.h"
#include "instrumentpanels/BuiltInSamplerPanel.h"
#include "instrumentpanels/BuiltInSynthPanel.h"
#include "instrumentpanels/BuiltInSynthShell.h"
#include "instrumentpanels/PanelTestSupport.h"
#include "instruments/BuiltInSampler.h"
#include "instruments/BuiltInSynth.h"
#include "midiio/panels/ModeOnboardingDialog.h"
#include "midiio/panels/RoutingDialog.h"
#include "modulation/panels/ModCurveEditor.h"
#include "settings/RedirectedFolders.h"
#include "support/BufferedScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using glimmerode::testing::BufferedScreen;
using glimmerode::testing::pixelsThatDiffer;

namespace
{
/** A component under test with what it needs kept alive beside it. */
struct Shown
{
    std::shared_ptr<void> keptAlive;   // declared first: it outlives the component
    std::unique_ptr<juce::Component> component;
};

struct LitCase
{
    const char* name;
    std::function<Shown()> make;
    /** A control that lights under the pointer, found after the first paint; the pointer goes to its centre. */
    std::function<juce::Rectangle<float> (juce::Component&)> lit;
    /** A point on a child of the component (empty: it has none). */
    std::function<std::optional<juce::Point<float>> (juce::Component&)> child;
};

template <typename Shape>
Shape& as (juce::Component& c)
{
    return dynamic_cast<Shape&> (c);
}

/** The pointer went from the component onto a point: off it, or onto one of its children. */
void pointerLeavesTo (juce::Component& c, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    c.mouseExit ({ juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                   at, now, 0, false });
}

/** The sampler page takes its presses in its design's units: the component area of a design area. */
juce::Rectangle<float> fromDesign (const BuiltInSamplerPanel& page, juce::Rectangle<float> design)
{
    const auto origin = page.toDesign ({ 0.0f, 0.0f }), unit = page.toDesign ({ 1.0f, 1.0f }) - origin;
    const auto point = [&] (juce::Point<float> d) { return juce::Point<float> ((d.x - origin.x) / unit.x, (d.y - origin.y) / unit.y); };
    return { point (design.getTopLeft()), point (design.getBottomRight()) };
}

/** Pixels of two images of one size that differ inside an area (the rest may animate). */
int pixelsThatDifferIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    return pixelsThatDiffer (a.getClippedImage (area), b.getClippedImage (area));
}

Shown sized (std::unique_ptr<juce::Component> c, int width, int height)
{
    c->setSize (width, height);
    return { {}, std::move (c) };
}

/** The instrument card around its synth page, with the engines and pages it shows. */
struct Card
{
    BuiltInSynth synth;
    BuiltInSampler sampler;
    BuiltInSynthPanel synthPage;
    BuiltInSamplerPanel samplerPage;
};

const LitCase kLitCases[] = {
    { "the route curve editor's preset, and its range field as the child",
      [] { return sized (std::make_unique<ModCurveEditor>(), ModCurveEditor::kNominalWidth, ModCurveEditor::kNominalHeight); },
      [] (juce::Component& c) { return as<ModCurveEditor> (c).getPresetArea (1).toFloat(); },
      [] (juce::Component& c) { return std::optional { as<ModCurveEditor> (c).minField.getBounds().toFloat().getCentre() }; } },
    { "the route curve editor's Apply, and its canvas as the child",
      [] { return sized (std::make_unique<ModCurveEditor>(), ModCurveEditor::kNominalWidth, ModCurveEditor::kNominalHeight); },
      [] (juce::Component& c) { return as<ModCurveEditor> (c).getApplyArea().toFloat(); },
      [] (juce::Component& c) { return std::optional { as<ModCurveEditor> (c).canvas.getBounds().toFloat().getCentre() }; } },
    { "the effect picker's first row, and its search field as the child",
      []
      {
          std::vector<FxPickerEntry> entries { { "Echo", "/nowhere/echo.vst3", true }, { "Hall", "/nowhere/hall.vst3", true } };
          return sized (std::make_unique<FxMixerPanel::FxPickerPopup> (entries, true), 360, 420);
      },
      [] (juce::Component& c)
      {
          const auto list = as<FxMixerPanel::FxPickerPopup> (c).getListArea();
          return list.withHeight (12.0f);   // within the first row
      },
      [] (juce::Component& c) { return std::optional { as<FxMixerPanel::FxPickerPopup> (c).getSearchField().getBounds().toFloat().getCentre() }; } },
    { "the instrument card's close button, and its synth page as the child",
      []
      {
          auto card = std::make_shared<Card>();
          card->synthPage.setEngine (&card->synth);
          card->samplerPage.setEngine (&card->sampler);
          auto shell = std::make_unique<BuiltInSynthShell> (card->synthPage, card->samplerPage);
          shell->setSize (900, 700);
          shell->showSynthPage();
          return Shown { card, std::move (shell) };
      },
      [] (juce::Component& c) { return as<BuiltInSynthShell> (c).getCloseBounds(); },
      [] (juce::Component& c)
      {
          for (auto* page : c.getChildren())
              if (page->isVisible())
                  return std::optional { page->getBounds().toFloat().getCentre() };
          return std::optional<juce::Point<float>>();
      } },
    { "the sampler page's first knob",
      []
      {
          auto sampler = std::make_shared<BuiltInSampler>();
          auto page = std::make_unique<BuiltInSamplerPanel>();
          page->setEngine (sampler.get());
          page->setSize (866, 639);
          return Shown { sampler, std::move (page) };
      },
      [] (juce::Component& c)
      {
          auto& page = as<BuiltInSamplerPanel> (c);
          const auto& knobs = BuiltInSamplerPanelTestAccess::knobHits (page);
          return knobs.empty() ? juce::Rectangle<float>() : fromDesign (page, knobs.front().bounds);
      },
      {} },
    { "the MIDI Settings dialog's close box",
      [] { return sized (std::make_unique<RoutingDialog>(), 1000, 1000); },
      [] (juce::Component& c) { return as<RoutingDialog> (c).closeButtonBounds; },
      {} },
    { "the output-mode chooser's MPE card",
      [] { return sized (std::make_unique<ModeOnboardingDialog>(), 1000, 700); },
      [] (juce::Component& c) { return as<ModeOnboardingDialog> (c).mpeCardBounds; },
      {} },
};

class ComponentHoverLeaves : public RedirectedFolders
{
};
} // namespace

TEST_F (ComponentHoverLeaves, theLitControlGoesDarkWhenThePointerLeavesTheComponentOrMovesOntoAChild)
{
    ScopedUiScale scale (100);

    for (const auto& c : kLitCases)
    {
        SCOPED_TRACE (c.name);
        auto shown = c.make();
        auto& component = *shown.component;
        BufferedScreen screen (component, component.getWidth(), component.getHeight());
        component.repaint();   // a second frame, laid out with what the first one measured
        const auto unlit = screen.image();
        const auto control = c.lit (component);
        ASSERT_TRUE (component.getLocalBounds().toFloat().contains (control.getCentre())) << "the control was laid out";
        const auto around = control.expanded (4.0f).getSmallestIntegerContainer().getIntersection (component.getLocalBounds());
        const auto stale = [&] { return pixelsThatDifferIn (screen.image(), BufferedScreen::freshPaint (component), around); };
        const auto lit = [&] { return pixelsThatDifferIn (screen.image(), unlit, around); };

        BufferedScreen::movePointer (component, control.getCentre());
        ASSERT_GT (lit(), 0) << "the control lights under the pointer";
        EXPECT_EQ (stale(), 0) << "the screen shows the lit control";

        pointerLeavesTo (component, { -5.0f, -5.0f });
        EXPECT_EQ (stale(), 0) << "after the pointer left the component";
        EXPECT_EQ (lit(), 0) << "nothing stays lit once the pointer left";

        if (c.child)
            if (const auto child = c.child (component))
            {
                BufferedScreen::movePointer (component, control.getCentre());
                pointerLeavesTo (component, *child);
                EXPECT_EQ (stale(), 0) << "after the pointer moved onto a child";
                EXPECT_EQ (lit(), 0) << "nothing stays lit over a child";
            }
    }
}
