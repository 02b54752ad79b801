// The painted dialogs in a real window on a private X server, with the real pointer moved over
// them: after each move the window must hold what a fresh paint of the whole dialog shows. A window
// redraws only what the dialog asked for, so a hover that changed without a repaint request shows up
// here as a difference between the screen and the fresh paint.
#include "DialogWindowTestSupport.h"
#include "ToolDialogTestSupport.h"

#include "dialogs/GrooveDialog.h"
#include "dialogs/QuantizeDialog.h"
#include "dialogs/ToolDialogFrame.h"
#include "modulation/panels/ModCurveEditor.h"
#include "plugin/ScreenGrab.h"
#include "support/RealPointer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
/** The window the dialog is shown in: opaque, so that the screen holds only what is painted. */
struct Stage : juce::Component
{
    Stage() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

struct WindowCase
{
    const char* name;
    int baseWidth, baseHeight;
    std::function<std::unique_ptr<juce::Component>()> make;
    /** The controls the pointer visits, in dialog pixels, after the first paint: close, Cancel, Apply. */
    std::function<std::vector<juce::Rectangle<float>> (juce::Component&, float)> controls;
};

template <typename Dialog>
Dialog& as (juce::Component& c)
{
    return dynamic_cast<Dialog&> (c);
}

const WindowCase kWindowCases[] = {
    { "Groove", GrooveDialog::kBaseWidth, GrooveDialog::kBaseHeight, [] { return std::make_unique<GrooveDialog>(); },
      [] (juce::Component& d, float s)
      {
          auto& groove = as<GrooveDialog> (d);
          const auto W = (float) d.getWidth(), H = (float) d.getHeight();
          // Keep live sits right of Bake, 80 x 22 units, 94 units in from the right and 32 up from the bottom.
          return std::vector<juce::Rectangle<float>> { groove.getCloseBounds(), groove.getCancelBounds(),
                                                       { W - 94.0f * s, H - 32.0f * s, 80.0f * s, 22.0f * s } };
      } },
    { "Quantize", QuantizeDialog::kBaseWidth, QuantizeDialog::kBaseHeight, [] { return std::make_unique<QuantizeDialog>(); },
      [] (juce::Component& d, float s)
      {
          auto& quantize = as<QuantizeDialog> (d);
          return std::vector<juce::Rectangle<float>> { quantize.getCloseBounds() * s, quantize.getCancelBounds() * s,
                                                       quantize.getApplyBounds() * s };
      } },
};

void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Pixels of the stage's window on the screen that differ from a fresh paint of the whole stage. */
int pixelsUnlikeAFreshPaint (Stage& stage)
{
    const auto screen = glimmerode::testing::grabScreen();
    const auto fresh = stage.createComponentSnapshot (stage.getLocalBounds(), true, 1.0f);
    const auto origin = stage.getScreenPosition();
    int differing = 0;

    for (int y = 0; y < fresh.getHeight(); ++y)
        for (int x = 0; x < fresh.getWidth(); ++x)
        {
            const int sx = origin.x + x, sy = origin.y + y;
            if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height)
                continue;
            const auto shown = screen.rgb[(size_t) (sy * screen.width + sx)];
            const auto want = fresh.getPixelAt (x, y);
            const int dr = std::abs ((int) ((shown >> 16) & 0xFF) - (int) want.getRed());
            const int dg = std::abs ((int) ((shown >> 8) & 0xFF) - (int) want.getGreen());
            const int db = std::abs ((int) (shown & 0xFF) - (int) want.getBlue());
            // Anti-aliasing at the edge of a partly repainted area may differ a little; a hover
            // left unpainted differs by far more.
            differing += std::max ({ dr, dg, db }) > 16 ? 1 : 0;
        }

    return differing;
}

/** The difference once the window has had time to draw what was asked: a loaded machine draws
    late, while a hover that asked for no repaint never matches. */
int pixelsUnlikeAFreshPaintOnceDrawn (Stage& stage)
{
    int differing = pixelsUnlikeAFreshPaint (stage);
    for (int waited = 0; differing > 0 && waited < 2000; waited += 100)
    {
        runMessages (100);
        differing = pixelsUnlikeAFreshPaint (stage);
    }
    return differing;
}

/** The nearly white pixels the screen shows inside r, a rectangle of the component c. */
int whiteOnScreenIn (juce::Component& c, juce::Rectangle<float> r)
{
    const auto screen = glimmerode::testing::grabScreen();
    const auto area = (r + c.getScreenPosition().toFloat()).getSmallestIntegerContainer().getIntersection ({ screen.width, screen.height });
    int white = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = screen.rgb[(size_t) (y * screen.width + x)];
            white += ((p >> 16) & 0xFF) > 235 && ((p >> 8) & 0xFF) > 235 && (p & 0xFF) > 235 ? 1 : 0;
        }
    return white;
}

/** The pointer to a point of a component: the real pointer is put there and the window is handed
    the move as the window system hands it one; then time for the window to redraw. */
void pointerTo (juce::Component& c, juce::Point<float> p)
{
    glimmerode::testing::movePointerTo (c, p);
    runMessages (150);
}
} // namespace

class DialogWindowHover : public DialogInARealWindow
{
};

// In from away, onto the close box, Cancel and Apply (Keep live), off the dialog, and out of the
// window; then the dialog opened a second time at the same place: at each step the window holds
// what a fresh paint shows.
TEST_F (DialogWindowHover, theWindowHoldsAFreshPaintAfterEveryPointerMoveAtBothScales)
{
    for (const int percent : { 100, 200 })
    {
        ScopedUiScale scale (percent);
        const float s = ToolDialogFrame::scale();

        for (const auto& c : kWindowCases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (percent) + " %");
            const int w = (int) ((float) c.baseWidth * s), h = (int) ((float) c.baseHeight * s);
            Stage stage;
            stage.setBounds (20, 20, w + 80, h + 80);
            stage.addToDesktop (0);
            stage.setVisible (true);
            juce::Desktop::setMousePosition ({ 1270, 1015 });

            for (int opening = 1; opening <= 2; ++opening)
            {
                SCOPED_TRACE ("opening " + juce::String (opening));
                auto dialog = c.make();
                dialog->setBounds (40, 40, w, h);
                stage.addAndMakeVisible (*dialog);
                runMessages (300);
                const auto controls = c.controls (*dialog, s);
                ASSERT_EQ (controls.size(), 3u);

                const std::pair<const char*, juce::Point<float>> steps[] = {
                    { "in, on no control", { 20.0f * s, (float) h * 0.6f } },
                    { "onto the close box", controls[0].getCentre() },
                    { "onto Cancel", controls[1].getCentre() },
                    { "onto Apply", controls[2].getCentre() },
                    { "off the dialog", { (float) w + 20.0f, (float) h * 0.5f } },
                    { "back onto the close box", controls[0].getCentre() },
                };

                for (const auto& [what, at] : steps)
                {
                    pointerTo (*dialog, at);
                    EXPECT_EQ (pixelsUnlikeAFreshPaintOnceDrawn (stage), 0) << "pointer " << what;
                    // The cross and Cancel's text are grey until the pointer is on them, then white.
                    for (size_t k = 0; k < 2; ++k)
                    {
                        const bool on = controls[k].contains (at);
                        EXPECT_EQ (whiteOnScreenIn (*dialog, controls[k]) > 4, on)
                            << (k == 0 ? "the cross" : "Cancel") << (on ? " lights" : " is grey") << " with the pointer " << what;
                    }
                }

                // Closed with the pointer still on its close box; the next opening comes up under it.
                stage.removeChildComponent (dialog.get());
                dialog.reset();
                runMessages (150);
                EXPECT_EQ (pixelsUnlikeAFreshPaintOnceDrawn (stage), 0) << "after the dialog closed";
            }

            juce::Desktop::setMousePosition ({ 1270, 1015 });
            runMessages (100);
            stage.removeFromDesktop();
        }
    }
}

// The route curve editor in a real window: its presets, Apply and Cancel light under the pointer;
// onto its canvas (a child) or off the editor, the light goes, and the window shows that.
TEST_F (DialogWindowHover, theRouteCurveEditorsLitControlsGoDarkOnItsCanvasAndOffIt)
{
    Stage stage;
    const int w = ModCurveEditor::kNominalWidth, h = ModCurveEditor::kNominalHeight;
    stage.setBounds (20, 20, w + 80, h + 80);
    stage.addToDesktop (0);
    stage.setVisible (true);
    juce::Desktop::setMousePosition ({ 1270, 1015 });

    ModCurveEditor editor;
    editor.setBounds (40, 40, w, h);
    stage.addAndMakeVisible (editor);
    runMessages (300);

    const std::pair<const char*, juce::Point<float>> steps[] = {
        { "onto the S-Curve preset", editor.getPresetArea (2).toFloat().getCentre() },
        { "onto the canvas", editor.canvas.getBounds().toFloat().getCentre() },
        { "onto Apply", editor.getApplyArea().toFloat().getCentre() },
        { "onto the lower range field", editor.minField.getBounds().toFloat().getCentre() },
        { "onto Cancel", editor.getCancelArea().toFloat().getCentre() },
        { "off the editor", { (float) w + 20.0f, (float) h * 0.5f } },
    };
    for (const auto& [what, at] : steps)
    {
        pointerTo (editor, at);
        EXPECT_EQ (pixelsUnlikeAFreshPaintOnceDrawn (stage), 0) << "pointer " << what;
    }

    stage.removeChildComponent (&editor);
    juce::Desktop::setMousePosition ({ 1270, 1015 });
    runMessages (100);
    stage.removeFromDesktop();
}
