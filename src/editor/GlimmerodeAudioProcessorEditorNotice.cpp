// Editor window: the synth-section notice card (general hints on MPE, the built-in instruments and
// MPE input and output), painted over every child, with its "Got it" button and "Don't show again"
// box; the setup guide card over the editor; and the pointer listener that keeps a floating synth
// window out of the way while the pointer is over the editor.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/DetachedSynthWindow.h"
#include "editor/NoticeCardLayout.h"
#include "hosting/panels/MpeGuideDialog.h"
#include "hosting/panels/PluginWindowOrder.h"
#include "platform/NativeWindows.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
// The notice opens part-way through its fade: at 0.3 the eased value in paintSynthNotice is 1
// minus 0.7 cubed, about 0.66, so the first frame is already well visible.
constexpr float kNoticeOpeningProgress = 0.3f;
// Card size at 100 %. The row steps in paintSynthNotice are fixed numbers, so they have to fit
// this height above the divider; a taller text needs a taller card here.
constexpr float kCardWidth = 560.0f;
constexpr float kCardHeight = 484.0f;
// Distance below the resting place at progress 0, before scaling. At the opening progress about a
// third of it is left, some 6 pixels at 100 %.
constexpr float kSlideDistance = 18.0f;

const juce::Colour kCardTop (0xff0f0f14);
const juce::Colour kCardBottom (0xff0a0a10);
const juce::Colour kCardOutline (0xff3a3a48);
const juce::Colour kWarningAmber (0xfffbbf24);
const juce::Colour kInputOutputBlue (0xff38bdf8);
const juce::Colour kDivider (0xff252530);
const juce::Colour kButtonText (0xff07070b);
const juce::Colour kBoxHover (0xff2a2a36);
const juce::Colour kBoxIdle (0xff1a1a22);
const juce::Colour kLabelText (0xffcbd5e1);

/** The notice's scale: the UI scale, never below 100 %. */
float noticeScale()
{
    // A UI scale of 0.8 gives 1.0 here and 1.5 stays 1.5. A card that then does not fit the editor
    // is the business of the layout's fit, not of this scale.
    return juce::jmax (1.0f, currentUiScaleFactor());
}
} // namespace

// The one source of the card's geometry: painting, hovering and click tests all call it with the
// editor's size, so they agree as long as none of them works out a control's place by itself. The
// rectangles are in the card's unshrunk coordinates, so a pointer position has to go through
// fit.toPanel before it is compared with them.
NoticeCardLayout noticeCardLayout (float W, float H)
{
    const float s = noticeScale();
    NoticeCardLayout l;
    // At 100 % in a 1000 by 700 editor the card runs from 220, 108 to 780, 592. In an editor
    // smaller than the card the origin turns negative, which is what fit makes up for.
    l.card = { (W - kCardWidth * s) / 2.0f, (H - kCardHeight * s) / 2.0f, kCardWidth * s, kCardHeight * s };
    // Measured back from the card's bottom right corner, 32 from the right and 30 from the bottom:
    // in the same example x is 624 and y is 524.
    l.gotIt = { l.card.getX() + kCardWidth * s - 32.0f * s - 124.0f * s, l.card.getY() + kCardHeight * s - 30.0f * s - 38.0f * s,
                124.0f * s, 38.0f * s };
    // Centred on the button's height: 38 minus 16 leaves 22, so the box starts 11 below the
    // button's top, at y 535 in the example.
    l.tickBox = { l.card.getX() + 32.0f * s, l.gotIt.getY() + (38.0f * s - 16.0f * s) / 2.0f, 16.0f * s, 16.0f * s };
    // Larger than the box, so that the label takes clicks too. The 4 pixels above and below are
    // not scaled.
    l.tickArea = { l.card.getX() + 32.0f * s, l.tickBox.getY() - 4.0f, 200.0f * s, 16.0f * s + 8.0f };
    l.divider = { l.card.getX() + 16.0f * s, l.gotIt.getY() - 16.0f * s, kCardWidth * s - 32.0f * s, 1.0f };
    l.contentX = l.card.getX() + 32.0f * s;
    // A margin of 32 on both sides, so the text column ends at the button's right edge.
    l.contentWidth = kCardWidth * s - 64.0f * s;
    l.fit = PanelFit::of (l.card, { W, H });
    return l;
}

// Each showing starts with the box clear and the animation rewound, so a tick from an earlier
// showing does not carry over. The hosted plug-in's window stays hidden until closeSynthNotice
// shows it again.
void GlimmerodeAudioProcessorEditor::showMpeNotice()
{
    mpeNotice.visible = true;
    mpeNotice.dontShowAgain = false;
    mpeNotice.animation = kNoticeOpeningProgress;
    hostedPluginPage.hidePluginWindow();

    // The card is only painted, so without a child on top the clicks meant for it would reach the
    // widgets below. Closing releases the overlay, so it is rebuilt for the next showing; showing
    // again while it is open reuses it.
    if (mpeNoticeOverlay == nullptr)
    {
        mpeNoticeOverlay = std::make_unique<ModalOverlay> (*this);
        addAndMakeVisible (*mpeNoticeOverlay);
    }

    mpeNoticeOverlay->setBounds (getLocalBounds());
    // False brings it to the front without taking the keyboard focus.
    mpeNoticeOverlay->toFront (false);
    repaint();
}

void GlimmerodeAudioProcessorEditor::ModalOverlay::mouseDown (const juce::MouseEvent& event)
{
    // The overlay covers the editor from its origin, so its local coordinates are the editor's and
    // need no conversion.
    editor.handleMpeNoticeClick (event.x, event.y);
}

// The button where it appears on screen, after any shrinking. Click tests do not use this
// rectangle: they convert the pointer instead and compare it with the layout.
juce::Rectangle<float> GlimmerodeAudioProcessorEditor::getNoticeGotItBounds() const
{
    const auto layout = noticeCardLayout ((float) getWidth(), (float) getHeight());
    return layout.fit.shown (layout.gotIt);
}

void GlimmerodeAudioProcessorEditor::ModalOverlay::mouseMove (const juce::MouseEvent& event)
{
    // The notice is painted by the editor under this overlay, which has the editor's bounds.
    const auto layout = noticeCardLayout ((float) editor.getWidth(), (float) editor.getHeight());
    hover.moveTo (editor, layout.fit.toPanel (event.position), { layout.gotIt, layout.tickArea });
}

void GlimmerodeAudioProcessorEditor::ModalOverlay::mouseExit (const juce::MouseEvent&)
{
    hover.leave (editor);
}

// Three outcomes: the tick area flips the choice and leaves the card open, the rest of the card
// does nothing, and the button or a point outside the card closes it. Both conditions rule out the
// button first, so it wins over any other area.
void GlimmerodeAudioProcessorEditor::handleMpeNoticeClick (int x, int y)
{
    const auto layout = noticeCardLayout ((float) getWidth(), (float) getHeight());
    const auto p = layout.fit.toPanel ({ (float) x, (float) y });

    if (! layout.gotIt.contains (p) && layout.tickArea.contains (p))
    {
        mpeNotice.dontShowAgain = ! mpeNotice.dontShowAgain;
        repaint();
        return;
    }

    if (! layout.gotIt.contains (p) && layout.card.contains (p))
        return;

    closeSynthNotice();
}

void GlimmerodeAudioProcessorEditor::closeSynthNotice()
{
    // paintOverChildren and the editor's mouseDown both go by this flag, so the notice is over
    // from here on, although the overlay object lives a little longer.
    mpeNotice.visible = false;
    hostedPluginPage.showPluginWindow();

    if (mpeNoticeOverlay != nullptr)
    {
        // The overlay is inside its own mouse handler here: it goes once that has returned.
        mpeNoticeOverlay->setVisible (false);
        removeChildComponent (mpeNoticeOverlay.get());
        // The release empties the member at once, so a new showing can build its own overlay
        // before this one is gone. callAsync keeps a copyable function, hence the shared_ptr; the
        // body is empty because destroying the lambda is what deletes the overlay.
        juce::MessageManager::callAsync ([overlay = std::shared_ptr<ModalOverlay> (mpeNoticeOverlay.release())] {});
    }

    // Only a ticked box is written. Closing with it clear leaves the stored setting as it was and
    // does not turn it back on.
    if (mpeNotice.dontShowAgain)
    {
        auto& settings = UserSettings::instance();
        settings.showSynthQuickStart = false;
        settings.save();
    }

    repaint();
}

void GlimmerodeAudioProcessorEditor::paintSynthNotice (juce::Graphics& g)
{
    const float s = noticeScale();
    // A cubic ease-out: progress 0.3 gives 0.657, 0.5 gives 0.875 and 1 gives 1. It drives the
    // opacity and, through dy, the slide, which ends at 0 when f reaches 1.
    const float f = 1.0f - std::pow (1.0f - mpeNotice.animation, 3.0f);
    const float dy = (1.0f - f) * kSlideDistance * s;
    const auto layout = noticeCardLayout ((float) getWidth(), (float) getHeight());
    const auto accent = ThemeManager::instance().getAccentColour();
    const float c = layout.contentX, w = layout.contentWidth;
    // Only the card and its text slide. The divider, button and tick box are drawn from the
    // unshifted layout, so they stay where clicks are tested during the slide.
    const auto card = layout.card.translated (0.0f, dy);
    const auto mouse = mpeNoticeOverlay != nullptr ? mpeNoticeOverlay->hover.point : juce::Point<float> (-1.0f, -1.0f);

    // Drawn before the shrink transform and outside the layer, so the dimming covers the whole
    // editor at its own strength: 0.54 on the opening frame.
    g.fillAll (juce::Colours::black.withAlpha (0.82f * f));
    // An editor too small for the card shows it shrunk, every control on screen.
    juce::Graphics::ScopedSaveState shrunk (g);
    g.addTransform (layout.fit.toArea);

    // The card fades in as a whole: everything on it is drawn into one layer laid down at f,
    // over and above the colours' own fade.
    g.beginTransparencyLayer (f);

    g.setGradientFill (juce::ColourGradient (kCardTop, 0.0f, card.getY(), kCardBottom, 0.0f, card.getBottom(), false));
    g.fillRoundedRectangle (card, 4.0f);
    g.setColour (kCardOutline.withAlpha (f));
    g.drawRoundedRectangle (card.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (f));
    g.fillRect (card.getX() + 4.0f, (float) (int) (card.getY() + 1.0f), card.getWidth() - 8.0f, 1.0f);

    // A running position that section and bullet move on by reference. At 100 % the steps put the
    // footnote at 356 and its end at 372, with the divider at 400: one more bullet of 24 still
    // fits at rest, two do not.
    float y = card.getY() + 28.0f * s;
    g.setFont (makeUiFontBold (22.0f));
    g.drawText ("Synth Section", juce::Rectangle<float> (c, y, w, 26.0f * s), juce::Justification::centred, false);
    y += 30.0f * s;

    g.setColour (accent.withAlpha (0.5f * f));
    g.fillRect (card.getX() + (kCardWidth * s - 60.0f * s) / 2.0f, y, 60.0f * s, 2.0f * s);
    y += 14.0f * s;

    auto section = [&] (const juce::String& title, juce::Colour colour)
    {
        g.setColour (colour.withAlpha (f));
        g.setFont (makeUiFontSemiBold (15.0f));
        g.drawText (title, juce::Rectangle<float> (c, y, w, 20.0f * s), juce::Justification::centredLeft, false);
        y += 22.0f * s;
    };

    auto bullet = [&] (const juce::String& text, juce::Colour colour)
    {
        g.setColour (colour.withAlpha (0.65f * f));
        // The dot's centre is 7.5 + 3.5 = 11 below y, the middle of the 22 high row.
        g.fillEllipse (c + 3.0f * s, y + 7.5f * s, 7.0f * s, 7.0f * s);
        g.setColour (juce::Colours::white.withAlpha (0.9f * f));
        g.setFont (makeUiFont (13.0f));
        g.drawText (text, juce::Rectangle<float> (c + 18.0f * s, y, w - 18.0f * s, 22.0f * s).toNearestInt(), juce::Justification::centredLeft,
                    true);
        y += 24.0f * s;
    };

    // The warning sign is drawn: the interface typeface has no glyph for it.
    {
        const float side = 13.0f * s;
        const juce::Rectangle<float> sign (c, y + (20.0f * s - side) / 2.0f, side, side);
        juce::Path triangle;
        triangle.addTriangle (sign.getCentreX(), sign.getY(), sign.getRight(), sign.getBottom(), sign.getX(), sign.getBottom());
        g.setColour (kWarningAmber.withAlpha (f));
        g.strokePath (triangle, juce::PathStrokeType (1.2f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.drawLine (sign.getCentreX(), sign.getY() + 0.38f * side, sign.getCentreX(), sign.getY() + 0.7f * side, 1.4f * s);
        g.fillEllipse (sign.getCentreX() - 0.8f * s, sign.getY() + 0.8f * side - 0.8f * s, 1.6f * s, 1.6f * s);
        g.setFont (makeUiFontSemiBold (15.0f));
        g.drawText ("MPE Compatibility", juce::Rectangle<float> (c + side + 8.0f * s, y, w - side - 8.0f * s, 20.0f * s),
                    juce::Justification::centredLeft, false);
        y += 22.0f * s;
    }

    bullet ("Your synth must support MPE for glides, pressure and slide", kWarningAmber);
    bullet ("Enable MPE mode in your synth's settings", kWarningAmber);
    // Read at each paint, so the hint shows the range in force at that moment.
    bullet ("Set MPE pitch bend range to " + juce::String (processorRef.mpePitchBendRange.load()) + " semitones", kWarningAmber);
    y += 10.0f * s;

    section ("Built-in Synth & Sampler", accent);
    bullet ("A built-in MPE synth and sampler are included", accent);
    bullet ("Both are work-in-progress - load a VST for full features", accent);
    y += 10.0f * s;

    section ("MPE Input & Output", kInputOutputBlue);
    bullet ("Send MPE to other plugins through your DAW's MIDI routing", kInputOutputBlue);
    bullet ("Or straight to hardware: gear icon > MIDI Settings", kInputOutputBlue);
    bullet ("To record a controller: arm record, then play", kInputOutputBlue);
    y += 6.0f * s;

    g.setColour (juce::Colours::white.withAlpha (0.35f * f));
    g.setFont (makeUiFont (11.0f));
    g.drawText ("*DAW MIDI routing varies - the direct port does not", juce::Rectangle<float> (c + 18.0f * s, y, w, 16.0f * s),
                juce::Justification::centredLeft, false);

    g.setColour (kDivider.withAlpha (0.9f * f));
    g.fillRect (layout.divider);

    const bool gotItHovered = layout.gotIt.contains (mouse);
    g.setColour (accent.withAlpha ((gotItHovered ? 1.0f : 0.88f) * f));
    g.fillRoundedRectangle (layout.gotIt, 4.0f);
    g.setColour (juce::Colours::white.withAlpha ((gotItHovered ? 0.5f : 0.25f) * f));
    g.drawRoundedRectangle (layout.gotIt.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (kButtonText.withAlpha (f));
    g.setFont (makeUiFontSemiBold (14.0f));
    g.drawText ("Got it", layout.gotIt.toNearestInt(), juce::Justification::centred, false);

    const bool tickHovered = layout.tickArea.contains (mouse);
    // A ticked box keeps the accent colour under the pointer; the hover shade shows only while it
    // is clear.
    g.setColour ((mpeNotice.dontShowAgain ? accent : tickHovered ? kBoxHover : kBoxIdle).withAlpha (f));
    g.fillRoundedRectangle (layout.tickBox, 3.0f);
    g.setColour ((mpeNotice.dontShowAgain ? accent : kCardOutline).withAlpha (f));
    g.drawRoundedRectangle (layout.tickBox.reduced (0.5f), 3.0f, 1.0f);

    if (mpeNotice.dontShowAgain)
    {
        g.setColour (kButtonText.withAlpha (f));
        g.setFont (makeUiFontSemiBold (12.0f));
        // The bytes are UTF-8 and have to be marked as such: juce::String's plain char constructor
        // expects ASCII.
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93")), layout.tickBox, juce::Justification::centred, false);
    }

    g.setColour (kLabelText.withAlpha ((tickHovered ? 1.0f : 0.8f) * f));
    g.setFont (makeUiFont (12.0f));
    g.drawText ("Don't show again",
                juce::Rectangle<float> (layout.tickBox.getX() + 16.0f * s + 8.0f * s, layout.tickBox.getY(), 200.0f * s, 16.0f * s).toNearestInt(),
                juce::Justification::centredLeft, false);

    g.endTransparencyLayer();
}

//==================================================================================================
void GlimmerodeAudioProcessorEditor::showMpeGuide (const juce::String& synthName, const juce::String& setupNote)
{
    hostedPluginPage.hidePluginWindow();

    // A guide that is still open is taken out of the editor first; the assignment below then
    // deletes it.
    if (activeGuideDialog != nullptr)
        removeChildComponent (activeGuideDialog.get());

    activeGuideDialog = std::make_unique<MpeGuideDialog> (synthName, setupNote);
    // The dialog keeps this closure, so it holds a SafePointer, which turns null if the editor is
    // deleted, and not a bare pointer.
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    activeGuideDialog->onClose = [safe]
    {
        if (safe == nullptr || safe->activeGuideDialog == nullptr)
            return;

        // The guide is inside its own handler here: it goes once that has returned.
        safe->removeChildComponent (safe->activeGuideDialog.get());
        // After the release the member is null, so a second call of onClose returns at the check
        // above.
        juce::MessageManager::callAsync ([dialog = std::shared_ptr<MpeGuideDialog> (safe->activeGuideDialog.release())] {});
        safe->hostedPluginPage.showPluginWindow();
    };

    addAndMakeVisible (*activeGuideDialog);
    activeGuideDialog->setBounds (getLocalBounds());

    // JUCE expects a component to be showing before it grabs the focus; the editor may not be on
    // screen yet.
    if (activeGuideDialog->isShowing())
        activeGuideDialog->grabKeyboardFocus();
}

void GlimmerodeAudioProcessorEditor::showParameterAutomationHelp()
{
    // Borrows the guide card, so it replaces an open guide and hides the plug-in's window as well.
    // The six steps are separated by bare commas and use dashes within a step: keep commas out of
    // their wording.
    showMpeGuide ("Parameter Automation",
                  "Pick a Param slot -- or let Learn take the first free one,Click Learn -- it glows green with a countdown,"
                  "Turn ONE knob on the synth or an FX plugin,It binds on the first move and shows Bound: <name>,"
                  "Confirm in the Param dropdown -- then automate from your DAW,Use the X button to remove a mapping");
}

//==================================================================================================
void GlimmerodeAudioProcessorEditor::SmartZOrderListener::mouseEnter (const juce::MouseEvent&)
{
    auto& page = editor.hostedPluginPage;
    auto* window = page.getDetachedWindow();

    // Nothing to do when the synth is docked, already lowered, or meant to stay on top by the
    // user's setting. An open modal component also leaves the window order alone. The repinPending
    // test keeps moves between child components from restacking the windows each time.
    if (! page.isDetached() || window == nullptr || page.repinPending || UserSettings::instance().detachedSynthOnTop
        || juce::Component::getCurrentlyModalComponent() != nullptr)
        return;

    const auto floating = nativeHandleOf (*window);
    const auto ours = nativeHandleOf (*editor.getTopLevelComponent());

    // Without both native handles there are no two windows to put in order, and repinPending stays
    // clear so that a later entry tries again.
    if (floating == 0 || ours == 0)
        return;

    NativeWindows::stackBelow (NativeWindows::outermostOf (floating), NativeWindows::outermostOf (ours));
    page.repinPending = true;
}

void GlimmerodeAudioProcessorEditor::SmartZOrderListener::mouseExit (const juce::MouseEvent& event)
{
    // Moving from one child to another is no exit from the editor.
    if (editor.getLocalBounds().contains (event.getEventRelativeTo (&editor).getPosition()))
        return;

    // Undoes the lowering done in mouseEnter, once the pointer has really left the editor's
    // bounds.
    if (editor.hostedPluginPage.isDetached())
        editor.hostedPluginPage.restoreTopmost();
}
