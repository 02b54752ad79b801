/*
 * Saves the processor's state as an XML template without notes, cues and lanes, and applies such a
 * template to the running sketch. Saving and applying both start from the state blob parsed back
 * into XML, and both strip the content sections from the document they handle. Applying then
 * copies the current sketch's own sections in, packs the result as a blob and hands it to the
 * processor, so settings change while content is carried over. The menu path reports the outcome
 * in messages; the default-template path runs the same steps silently, at most once per processor.
 */
#include "files/sketch/TemplateFileCommands.h"

#include "files/FileChoosers.h"
#include "platform/BoundedDocuments.h"
#include "platform/WholeFileWriter.h"
#include "platform/PlatformFolders.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <algorithm>
#include <iterator>

namespace
{
    const char* const kTemplateExtension = "glt";
    const char* const kStateRootTag = "Glimmerode";
    const char* const kTemplateFlag = "isTemplate";
    const char* const kSaveTitle = "Save Template";
    const char* const kOpenTitle = "Open Template";
    // Keeps a very long root tag in a foreign file from filling the message.
    constexpr int kMaxQuotedTagChars = 40;

    /** The sketch's content, which a template never carries; in the order they are replaced. */
    const char* const kContentSections[] = { "Notes", "TriggerCues", "CCLanes" };
    const char* const kNotesSection = "Notes";

    // Compares the text of the tag, case included. Saving and applying share this test, so a
    // section added to the list is both left out of new templates and kept from the sketch when
    // one is applied.
    bool isContentSection (const juce::XmlElement& child)
    {
        return std::any_of (std::begin (kContentSections), std::end (kContentSections),
                            [&child] (const char* section) { return child.getTagName() == section; });
    }

    // Null when the processor's blob does not parse; both callers then stop before they write or
    // change anything.
    std::unique_ptr<juce::XmlElement> currentStateXml (GlimmerodeAudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return BoundedDocuments::parseXmlFromBinary (state.getData(), state.getSize());
    }
}

juce::File getTemplatesFolder()
{
    const auto documents = PlatformFolders::get (PlatformFolders::Kind::documents);
    // Tested before getChildFile, so no folder is created from an empty path.
    if (documents == juce::File())
        return {};

    const auto folder = documents.getChildFile (TemplateFileCommands::kTemplatesFolderName);
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

TemplateFileCommands::TemplateFileCommands (GlimmerodeAudioProcessor& owner, FileChooserLauncher& chooserLauncher,
                                            UserMessages& userMessages)
    : processor (owner), launcher (chooserLauncher), messages (userMessages)
{
}

TemplateFileCommands::~TemplateFileCommands() = default;

void TemplateFileCommands::launchSaveTemplateChooser()
{
    // The chooser may answer after this object is gone; the weak reference is then null and the
    // answer is dropped.
    juce::WeakReference<TemplateFileCommands> self (this);
    launcher.launch (ChooserRequests::saveTemplate (getTemplatesFolder()), [self] (const juce::File& chosen)
    {
        if (auto* commands = self.get())
            commands->saveTemplateFile (chosen);
    });
}

void TemplateFileCommands::launchOpenTemplateChooser()
{
    juce::WeakReference<TemplateFileCommands> self (this);
    launcher.launch (ChooserRequests::openTemplate (getTemplatesFolder()), [self] (const juce::File& chosen)
    {
        if (auto* commands = self.get())
            commands->openTemplateFile (chosen);
    });
}

bool TemplateFileCommands::saveTemplateFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return false;

    const auto target = fileToWriteForChoice (chosen, kTemplateExtension);
    const auto state = currentStateXml (processor);
    if (state == nullptr)
    {
        messages.warn (kSaveTitle, "Could not read the current state.");
        return false;
    }

    BoundedDocuments::removeChildrenWhere (*state, isContentSection);
    // Only marks the file: applyTemplate goes by the root tag and does not look at this attribute.
    state->setAttribute (kTemplateFlag, 1);

    // Declared in the condition so that the reason filled in by the write is still there for the
    // message.
    if (juce::String whyFailed; ! writeWholeFile (target, state->toString(), &whyFailed))
    {
        messages.warn (kSaveTitle, withReason ("Failed to write:\n" + target.getFullPathName(), whyFailed));
        return false;
    }

    messages.toast ("Template saved: " + target.getFileNameWithoutExtension(), "Load it any time from File > Open Template.");
    return true;
}

void TemplateFileCommands::openTemplateFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    juce::String whyNot;
    switch (applyTemplate (chosen, false, whyNot))
    {
        // Nothing to say here, because applyTemplate has already shown the toast when not quiet.
        case ApplyOutcome::applied:
            break;
        case ApplyOutcome::notATemplate:
            messages.warn (kOpenTitle, withReason ("That file is not a Glimmerode template.", whyNot));
            break;
        case ApplyOutcome::stateUnreadable:
            messages.warn (kOpenTitle, "Could not read the current state, so the template was not applied.");
            break;
    }
}

bool TemplateFileCommands::applyTemplateFile (const juce::File& file, bool quiet)
{
    juce::String whyNot;
    return applyTemplate (file, quiet, whyNot) == ApplyOutcome::applied;
}

TemplateFileCommands::ApplyOutcome TemplateFileCommands::applyTemplate (const juce::File& file, bool quiet, juce::String& whyNot)
{
    // All checks on the file come before the processor is touched, so each early return leaves the
    // sketch as it was.
    if (whyNot = whyNotOpenable (file); whyNot.isNotEmpty())
        return ApplyOutcome::notATemplate;

    auto templateXml = BoundedDocuments::parseXmlFile (file, BoundedDocuments::kMaxSketchBytes, whyNot);
    if (templateXml == nullptr)
        return ApplyOutcome::notATemplate;
    if (templateXml->getTagName() != kStateRootTag)
    {
        whyNot = "Its document is <" + templateXml->getTagName().substring (0, kMaxQuotedTagChars) + ">, not a template's <"
                 + kStateRootTag + ">";
        return ApplyOutcome::notATemplate;
    }

    // The notes, cues and lanes to carry over come from the current state; without it the
    // template would bring its own content (or none) in place of the roll's, so it stays unapplied.
    const auto current = currentStateXml (processor);
    if (current == nullptr)
        return ApplyOutcome::stateUnreadable;

    // A template holds settings only: every content section it carries (a hand-made file may
    // carry several) gives way to the sketch's own.
    BoundedDocuments::removeChildrenWhere (*templateXml, isContentSection);
    // Has to follow the removal: in the other order the sketch's own sections would be stripped
    // too, and the notes lost.
    BoundedDocuments::copyChildrenWhere (*templateXml, *current, isContentSection);

    // Counted after the copy, so these are the sketch's notes and not the template's. With 12 the
    // toast says "12 existing note(s) kept"; with no notes section it stays 0 and the toast says
    // "Settings loaded".
    int kept = 0;
    if (const auto* notes = templateXml->getChildByName (kNotesSection))
        kept = notes->getNumChildElements();

    juce::MemoryBlock blob;
    // Wraps the XML in JUCE's binary state form, the same kind of blob that currentStateXml
    // parses.
    juce::AudioProcessor::copyXmlToBinary (*templateXml, blob);

    // A template the musician applies changes settings only, which are not part of undo: the
    // notes stay as they are and so does their history. The default template on a fresh instance
    // starts its history instead, as a host's state does.
    if (quiet)
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    else
        processor.applySketchSections (blob.getData(), blob.getSize(), true, true);

    // Calling an empty std::function throws, so the callback is tested first. It runs for a quiet
    // apply too.
    if (repaintRollAndEditor)
        repaintRollAndEditor();

    if (! quiet)
        messages.toast ("Template applied: " + file.getFileNameWithoutExtension(),
                        kept >= 1 ? juce::String (kept) + " existing note(s) kept - only settings changed"
                                  : juce::String ("Settings loaded"));
    return ApplyOutcome::applied;
}

// The exchange sets the flag whatever the later checks decide. If the first call finds no default
// template, a second call returns false at once, even when the file has been added since.
bool TemplateFileCommands::applyDefaultTemplateIfFresh()
{
    // Only the first editor of the instance looks, so reopening the editor never dresses the
    // sketch a second time.
    if (processor.defaultTemplateChecked.exchange (true, std::memory_order_acq_rel))
        return false;
    if (processor.stateRestored.load (std::memory_order_acquire))
        return false;
    if (processor.getNoteSequence().getNoteCount() > 0)
        return false;

    // Comes after the checks on the sketch because it may create the folder; a restored or
    // non-empty sketch never gets that far.
    const auto folder = getTemplatesFolder();
    if (folder == juce::File())
        return false;

    const auto defaultTemplate = folder.getChildFile (kDefaultTemplateName);
    // Having no default template is an ordinary case, so the file is tested first and false is
    // returned without a message.
    return isOpenableFile (defaultTemplate) && applyTemplateFile (defaultTemplate, true);
}
