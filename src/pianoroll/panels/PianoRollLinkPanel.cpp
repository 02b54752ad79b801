// Side panels: the Link panel's layout (the other open instances, each with its MIDI and SYNTH
// chips and a "+ MERGE" button) and its synth prompt, and the painter that draws them from the
// same layouts until the panel's own look is drawn.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/PanelLayout.h"
#include "processor/InstanceLinkRegistry.h"

namespace
{
constexpr float kLinkWidth = 360.0f, kLinkListTop = 80.0f, kLinkRowStep = 60.0f, kLinkFooter = 56.0f;
constexpr float kLinkInset = 12.0f, kLinkTitle = 40.0f;
constexpr float kPromptWidth = 360.0f, kPromptHeight = 150.0f, kPromptButtonWidth = 130.0f, kPromptButtonHeight = 32.0f;
} // namespace

PianoRollEditor::LinkPanelLayout PianoRollEditor::layoutLinkPanel() const
{
    LinkPanelLayout l;
    std::vector<InstanceLinkRegistry::InstanceInfo> instances;
    if (processor != nullptr)
        InstanceLinkRegistry::instance().listInstances (instances, processor);

    for (const auto& info : instances)
        if (! info.isSelf)
            l.rows.push_back ({ info.instance, info.name, {}, {}, {}, {} });

    const float h = kLinkListTop + kLinkRowStep * static_cast<float> (std::max<size_t> (1, l.rows.size())) + kLinkFooter;
    const auto grid = getGridArea().toFloat();
    auto origin = linkPanelPos;
    if (origin.x < 0.0f || origin.y < 0.0f)
        origin = { grid.getRight() - kLinkWidth - kLinkInset, grid.getY() + kLinkInset };

    l.panel = { origin.x, origin.y, kLinkWidth, h };
    const float left = l.panel.getX(), top = l.panel.getY(), right = l.panel.getRight();
    l.titleBar = l.panel.withHeight (kLinkTitle);
    l.close = { right - 32.0f, top + 10.0f, 20.0f, 20.0f };
    l.showAll = { left + kLinkInset, l.panel.getBottom() - 44.0f, kLinkWidth - 2.0f * kLinkInset, 32.0f };

    for (size_t i = 0; i < l.rows.size(); ++i)
    {
        auto& row = l.rows[i];
        const float y = top + kLinkListTop + kLinkRowStep * static_cast<float> (i);
        row.row = { left + kLinkInset, y, kLinkWidth - 106.0f, 34.0f };
        row.merge = { right - 92.0f, y + 6.0f, 68.0f, 28.0f };
        row.midiChip = { left + kLinkInset, y + 37.0f, 60.0f, 20.0f };
        row.synthChip = { left + kLinkInset + 66.0f, y + 37.0f, 60.0f, 20.0f };
    }
    return l;
}

PianoRollEditor::ButtonPanelLayout PianoRollEditor::layoutLinkPrompt() const
{
    // Buttons: confirm, cancel.
    ButtonPanelLayout l;
    l.panel = juce::Rectangle<float> (kPromptWidth, kPromptHeight).withCentre (getLocalBounds().toFloat().getCentre());
    const float y = l.panel.getBottom() - 16.0f - kPromptButtonHeight;
    l.buttons = { { l.panel.getRight() - 16.0f - kPromptButtonWidth, y, kPromptButtonWidth, kPromptButtonHeight },
                  { l.panel.getX() + 16.0f, y, kPromptButtonWidth, kPromptButtonHeight } };
    return l;
}

void PianoRollEditor::paintLinkPanel (juce::Graphics& g)
{
    const auto l = layoutLinkPanel();
    linkPanelBounds = l.panel;
    linkPanelCloseBounds = l.close;
    linkPanelRowBounds.clear();

    std::vector<juce::Rectangle<float>> controls { l.close, l.showAll };
    for (const auto& row : l.rows)
    {
        linkPanelRowBounds.push_back (row.row);
        controls.insert (controls.end(), { row.row, row.midiChip, row.synthChip, row.merge });
    }
    PanelLayout::paintStandIn (g, l.panel, "Link", controls);

    g.setColour (juce::Colours::white);
    for (const auto& row : l.rows)
        g.drawText (row.name, row.row.reduced (8.0f, 0.0f), juce::Justification::centredLeft, true);

    if (linkPromptOpen)
    {
        const auto prompt = layoutLinkPrompt();
        PanelLayout::paintStandIn (g, prompt.panel, (linkPromptUnlink ? "Stop using the synth of " : "Use the synth of ") + linkPromptName,
                                   prompt.buttons);
    }
}
