// The Tune dialog: its lists, readout, reference entry, layout, painting, mouse and Scala import.
#include "pianoroll/tools/TuneDialog.h"

#include "theme/ThemeManager.h"
#include "tuning/LowestPitchClass.h"
#include "tuning/PitchText.h"
#include "tuning/TuningFiles.h"
#include "tuning/TuningPresets.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Keeps the tuning lists, the current choice and the readout text in step. The built-in and user
// lists are merged into allTunings, and the category lists hold indices into it, so a change to
// either source must pass through rebuildTuningLists before an index is used again. List changes
// end in afterListChange, which renews the readout, then the layout, then the picture. Notes,
// root, autoRoot and referenceHz feed refreshReadout, which produces text and nothing else:
// applying a tuning is left to the onApply callback.
constexpr const char* kCustomCategory = "Custom";
const juce::Colour kLabelText { 0xffcbd5e1 }, kFieldBack { 0xff1e293b }, kFieldOutline { 0xff475569 },
    kMutedText { 0xff64748b }, kBorder { 0xff334155 };
constexpr double kMinReferenceHz = 200.0, kMaxReferenceHz = 600.0;

const char* const kPitchClassNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const juce::String kCentSign = juce::String::fromUTF8 ("\xc2\xa2");
const juce::String kRule = juce::String::fromUTF8 ("\xe2\x94\x80\xe2\x94\x80");

// Negative numbers fold too: -1 % 12 is -1 in C++, and adding 12 before the second % gives 11, the
// last name.
juce::String pitchClassName (int pitchClass) { return kPitchClassNames[(pitchClass % 12 + 12) % 12]; }
} // namespace

// A uiScale of 0.5 is taken as 1 and one of 3 as 2. The readout stays empty until refreshReadout
// first runs, for instance through setNotes.
TuneDialog::TuneDialog (float uiScale) : scale (juce::jlimit (1.0f, 2.0f, uiScale))
{
    // Both source lists must be filled before rebuildTuningLists merges them.
    builtInTunings = builtInTuningPresets();
    customTunings = loadCustomTunings();
    rebuildTuningLists();

    for (auto* label : { &rootLabel, &refLabel })
    {
        label->setFont (juce::Font (13.0f * scale));
        label->setColour (juce::Label::textColourId, kLabelText);
        addAndMakeVisible (*label);
    }
    rootLabel.setText ("Root", juce::dontSendNotification);
    refLabel.setText ("Ref:", juce::dontSendNotification);

    // Ids start at 1 because JUCE keeps 0 for "nothing selected"; getRoot takes the 1 off again.
    for (int pc = 0; pc < 12; ++pc)
        rootBox.addItem (pitchClassName (pc), pc + 1);
    rootBox.setSelectedId (1, juce::dontSendNotification);
    rootBox.setColour (juce::ComboBox::backgroundColourId, kFieldBack);
    rootBox.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    rootBox.setColour (juce::ComboBox::outlineColourId, kFieldOutline);
    rootBox.onChange = [this] { refreshReadout(); };
    addAndMakeVisible (rootBox);

    readoutBox.setReadOnly (true);
    readoutBox.setMultiLine (true, true);
    readoutBox.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0d1117));
    readoutBox.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe2e8f0));
    readoutBox.setColour (juce::TextEditor::outlineColourId, kBorder);
    readoutBox.setFont (juce::Font (12.0f * scale));
    addAndMakeVisible (readoutBox);

    refField.setText ("440.0", false);
    refField.setJustification (juce::Justification::centred);
    refField.setFont (juce::Font (13.0f * scale));
    refField.setInputRestrictions (6, "0123456789.");
    refField.setColour (juce::TextEditor::backgroundColourId, kFieldBack);
    refField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    refField.setColour (juce::TextEditor::outlineColourId, kFieldOutline);
    refField.setColour (juce::TextEditor::focusedOutlineColourId, ThemeManager::instance().getAccentColour());
    // Giving the focus away also fires onFocusLost, so Return commits twice; the second commit
    // reads the one-decimal text the first one wrote.
    refField.onReturnKey = [this] { commitReference(); giveAwayKeyboardFocus(); };
    refField.onFocusLost = [this] { commitReference(); };
    addAndMakeVisible (refField);

    applyButton.setText ("Apply Tuning");
    applyButton.setGlowColour (ThemeManager::instance().getAccentColour());
    applyButton.onClick = [this] { if (onApply) onApply(); };
    cancelButton.setText ("Cancel");
    cancelButton.setGlowColour (juce::Colour (0xffef4444));
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };
    addAndMakeVisible (applyButton);
    addAndMakeVisible (cancelButton);
}

TuneDialog::~TuneDialog() = default;

// Built-in tunings come first in the merged list: with 3 of them and 2 user tunings, the user ones
// get indices 3 and 4. Earlier indices and pointers into allTunings mean nothing afterwards, so
// callers pick category and tuning again.
void TuneDialog::rebuildTuningLists()
{
    allTunings = builtInTunings;
    allTunings.insert (allTunings.end(), customTunings.begin(), customTunings.end());
    std::map<juce::String, std::vector<CategoryEntry>> byCategory;   // plain text order: "Custom" < "EDO" < ...
    for (int i = 0; i < (int) allTunings.size(); ++i)
        byCategory[allTunings[(size_t) i].category].push_back ({ allTunings[(size_t) i].name, i });
    categories.clear();
    categoryEntries.clear();
    for (auto& [category, entries] : byCategory)
    {
        categories.add (category);
        categoryEntries.push_back (std::move (entries));
    }
    // An empty list leaves the index as it was; the range test in getSelectedTuning then answers
    // with nullptr.
    if (! allTunings.empty())
        selectedTuning = 0;
}

std::vector<TuneDialog::CategoryEntry> TuneDialog::currentCategoryEntries() const
{
    if (currentCategory < 0 || currentCategory >= (int) categoryEntries.size())
        return {};
    return categoryEntries[(size_t) currentCategory];
}

// Cut to whole pixels: 24 at a scale of 1.3 is 31.2 and gives 31. Painting, clicks and scrolling
// share this height.
int TuneDialog::rowHeight() const { return (int) ((float) rowHeightBase * scale); }

// The pointer leads into allTunings and holds until the next rebuildTuningLists.
const Tuning* TuneDialog::getSelectedTuning() const
{
    if (selectedTuning < 0 || selectedTuning >= (int) allTunings.size())
        return nullptr;
    return &allTunings[(size_t) selectedTuning];
}

bool TuneDialog::selectedIsRootDependent() const
{
    const auto* t = getSelectedTuning();
    return t != nullptr && t->rootDependent;
}

// After the sort the front note is the lowest: note 61 gives 61 % 12 = 1, so id 2, C#. The root is
// set without a notification because refreshReadout follows in any case.
void TuneDialog::setNotes (std::vector<NoteData> newNotes)
{
    notes = std::move (newNotes);
    std::stable_sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.noteNumber < b.noteNumber; });
    if (! notes.empty())
        rootBox.setSelectedId ((notes.front().noteNumber % 12 + 12) % 12 + 1, juce::dontSendNotification);
    refreshReadout();
}

// A negative pitch stands for the note's own number, since 0 is a real pitch. The plus sign is
// added by hand because the number brings along just its minus: -13.69 reads as -13.7 and flatter.
juce::String TuneDialog::noteReadout (const NoteData& note, const Tuning& tuning, int root, double refHz, int pitch) const
{
    const int p = pitch >= 0 ? pitch : note.noteNumber;
    const double x = tuning.centsForNote (p, root, refHz);
    const auto name = noteNameForPitch (p);
    if (std::abs (x) < 0.01)
        return name + "   no change";
    return name + "   " + (x > 0 ? "+" : "") + juce::String (x, 1) + kCentSign + "  ("
           + (x > 0 ? "sharper" : "flatter") + ")";
}

// With no tuning selected the old text stays. The root comes from the list unless autoRoot is on,
// the tuning depends on a root and there are at least two notes to find one from.
void TuneDialog::refreshReadout()
{
    const auto* tuning = getSelectedTuning();
    if (tuning == nullptr)
        return;
    const int rootFromList = getRoot();
    juce::String text;
    const bool automatic = autoRoot && tuning->rootDependent && notes.size() >= 2;
    const bool anyPoints = std::any_of (notes.begin(), notes.end(), [] (const NoteData& n) { return ! n.pitchPoints.empty(); });

    if (! automatic)
    {
        for (const auto& n : notes)
            text << noteReadout (n, *tuning, rootFromList, referenceHz) << "\n";
    }
    else if (! anyPoints)
    {
        // Each note gets the root found at its own start. A negative answer counts as 0, which is
        // C.
        for (const auto& n : notes)
            text << noteReadout (n, *tuning, std::max (0, lowestPitchClassAt (notes, n.startBeat, n.id)), referenceHz) << "\n";
    }
    else
    {
        struct Event { double beat; const NoteData* note; int pitch; };
        std::vector<Event> events;
        for (const auto& n : notes)
        {
            if (n.pitchPoints.empty())
                events.push_back ({ n.startBeat, &n, n.noteNumber });
            // Time is a fraction of the note's length and value an offset in semitones: time 0.5
            // in a note at beat 4 of length 2 falls on beat 5, and value 1.6 on note 60 gives
            // pitch 62.
            for (const auto& p : n.pitchPoints)
                events.push_back ({ n.startBeat + p.time * n.lengthBeats, &n, n.noteNumber + (int) std::lround (p.value) });
        }
        std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b)
        {
            if (std::abs (a.beat - b.beat) < 0.01)
                return a.pitch < b.pitch;
            return a.beat < b.beat;
        });
        double headerBeat = -999.0;
        for (const auto& e : events)
        {
            const int root = std::max (0, lowestPitchClassAt (notes, e.beat, e.note->id));
            // Events within 0.01 beat of the last header share it. The header names the root of
            // its first event, while each line below uses the root found for its own event.
            if (std::abs (e.beat - headerBeat) > 0.01)
            {
                text << kRule << " Beat " << juce::String (e.beat, 1) << ": Root "
                     << pitchClassName (root) << " " << kRule << "\n";
                headerBeat = e.beat;
            }
            text << noteReadout (*e.note, *tuning, root, referenceHz, e.pitch) << "\n";
        }
    }
    readoutBox.setText (text, false);
}

// Empty text parses as 0 and becomes 200; 1000 becomes 600. The clamped value is written back so
// the field shows the pitch in use.
void TuneDialog::commitReference()
{
    const auto value = juce::jlimit (kMinReferenceHz, kMaxReferenceHz, refField.getText().getDoubleValue());
    referenceHz = value;
    refField.setText (juce::String (value, 1), false);
    refreshReadout();
    repaint();
}

void TuneDialog::afterListChange()
{
    refreshReadout();
    // The new tuning may or may not depend on a root, which shows or hides the root controls and
    // moves the reference field.
    resized();
    repaint();
}

void TuneDialog::startScalaImport()
{
    FileChooserRequest request;
    request.title = "Import Scala Tuning File";
    request.patterns = "*.scl";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    request.slot = ChooserSlot::open;
    // The callback may run after the dialog is gone; this pointer turns null with it.
    juce::Component::SafePointer<TuneDialog> safeThis (this);
    chooserLauncher->launch (request, [safeThis] (const juce::File& chosen)
    {
        if (safeThis == nullptr || chosen == juce::File() || chosen.isDirectory())
            return;
        juce::String error;
        const auto imported = importScalaTuning (chosen, error);
        if (! imported)
        {
            // A refused file leaves lists and selection alone, and the message stands until the
            // next refreshReadout.
            safeThis->readoutBox.setText (error, false);
            return;
        }
        safeThis->customTunings = loadCustomTunings();
        // The rebuild renumbers the categories and selects tuning 0, so the category and the
        // imported tuning are looked up after it.
        safeThis->rebuildTuningLists();
        safeThis->currentCategory = std::max (0, safeThis->categories.indexOf (kCustomCategory));
        for (int i = 0; i < (int) safeThis->allTunings.size(); ++i)
            if (safeThis->allTunings[(size_t) i].name == imported->name)
            {
                safeThis->selectedTuning = i;
                break;
            }
        safeThis->afterListChange();
    });
}

// Built-in tunings and indices out of range are turned away. When the last user tuning goes, its
// category goes too and currentCategory keeps its number, which then names the category that moved
// up into that place; if none did, tuning 0 is selected.
void TuneDialog::deleteCustomAt (int tuningIndex)
{
    if (tuningIndex < 0 || tuningIndex >= (int) allTunings.size() || allTunings[(size_t) tuningIndex].builtIn)
        return;
    // Must come before the rebuild, as the index refers to the old list.
    deleteCustomTuning (allTunings[(size_t) tuningIndex]);
    customTunings = loadCustomTunings();
    rebuildTuningLists();
    const auto custom = categories.indexOf (kCustomCategory);
    if (custom >= 0)
        currentCategory = custom;
    const auto entries = currentCategoryEntries();
    if (! entries.empty())
        selectedTuning = entries.front().index;
    else if (! allTunings.empty())
        selectedTuning = 0;
    listScroll = 0.0f;
    afterListChange();
}

// At scale 1 the square measures 26 on a row of 24, so it reaches 1 pixel past the row above and
// below. mouseDown settles the row first, so the overlap cannot pick a neighbour.
juce::Rectangle<float> TuneDialog::deleteBoxForRow (juce::Rectangle<float> row) const
{
    const float side = 26.0f * scale;
    return { row.getRight() - side, row.getCentreY() - side / 2.0f, side, side };
}
