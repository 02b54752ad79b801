// The What's New panel: a card over the dimmed editor with a News tab and a Release Notes tab, each
// a scrolling list painted entirely here, a "Show new items on startup" checkbox and a Close button.
// Closing it records the news and the running version's release notes as seen.
#pragma once

#include "editor/CardKeys.h"
#include "editor/NewsStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** A word-wrapped layout of the text in one font and colour, for at least 20 pixels of width. */
juce::TextLayout makeWrappedTextLayout (const juce::String& text, const juce::Font& font, juce::Colour colour, float width);

/** A release-notes bullet: a short lead before its first ": " stands out from the rest. */
juce::TextLayout layoutReleaseNoteBullet (const juce::String& text, float width);

/** A small fold triangle centred near (x, y): pointing down when unfolded, right when folded. */
void drawDisclosureTriangle (juce::Graphics& g, float x, float y, bool unfolded, juce::Colour colour);

class WhatsNewDialog : public juce::Component
{
public:
    enum class HoverTarget
    {
        none,
        closeIcon,
        closeButton,
        startupCheckbox,
        newsTab,
        notesTab
    };

    enum Tab
    {
        newsTab = 0,
        notesTab = 1
    };

    /** The news cards, each with an optional button that opens its link. */
    class NewsContent : public juce::Component
    {
    public:
        NewsContent();

        void layoutCards (int width);

        void mouseMove (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

        struct Span
        {
            float top = 0.0f, height = 0.0f;
        };

        std::vector<NewsItem> items;
        std::vector<Span> cardSpans;
        std::vector<juce::Rectangle<float>> buttonBounds;
        int hoveredButton = -1;

    private:
        int buttonAt (juce::Point<float> point) const;
    };

    /** The release notes as an outline of versions and sections that fold on a click. */
    class NotesContent : public juce::Component
    {
    public:
        explicit NotesContent (const juce::String& buildVersion);

        void layoutRows (int width);

        void mouseMove (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

        struct NotesRow
        {
            float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
            int version = 0;
            int section = -1;   // -1: the version's header row
        };

        const float bulletIndent, versionRowHeight, unfoldedGap, bulletGap;
        juce::String buildVersion;
        std::vector<ReleaseNoteVersion> versions;
        std::vector<juce::uint8> versionUnfolded;
        std::vector<std::vector<juce::uint8>> sectionUnfolded;
        std::vector<NotesRow> rows;
        int hoveredRow = -1;
        int layoutWidth = 0;

    private:
        int rowAt (juce::Point<float> point) const;
    };

    class SlimScrollLnF : public juce::LookAndFeel_V4
    {
    public:
        void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool vertical,
                            int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
    };

    WhatsNewDialog (bool openOnNews, const juce::String& version);
    ~WhatsNewDialog() override;

    /** Records the news and this version's notes as seen, then asks the owner to remove the panel. */
    void close();
    void applyActiveTab();
    HoverTarget findHoverTarget (juce::Point<float> point) const;

    juce::Rectangle<float> getCardBounds() const;
    juce::Rectangle<float> getTabBounds (int tab) const;
    juce::Rectangle<float> getCloseIconBounds() const;
    juce::Rectangle<float> getCloseButtonBounds() const;
    juce::Rectangle<float> getStartupCheckboxBounds() const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    std::function<void()> onClose;

    int getActiveTab() const noexcept { return activeTab; }
    juce::Viewport& getNewsViewport() noexcept { return newsViewport; }
    juce::Viewport& getNotesViewport() noexcept { return notesViewport; }
    NewsContent& getNewsList() noexcept { return *newsList; }
    NotesContent& getNotesList() noexcept { return *notesList; }

private:
    const float headerHeight, tabBarHeight, footerHeight;
    juce::String version;
    int activeTab = notesTab;
    HoverTarget hoverTarget = HoverTarget::none;
    SlimScrollLnF scrollLook;
    juce::Viewport newsViewport, notesViewport;
    std::unique_ptr<NewsContent> newsList;
    std::unique_ptr<NotesContent> notesList;
    CardKeys keys { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WhatsNewDialog)
};
