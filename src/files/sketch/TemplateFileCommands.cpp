#include "files/sketch/TemplateFileCommands.h"

#include "files/FileChoosers.h"
#include "platform/PlatformFolders.h"
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
    const char* const kTemplateExtension = "glt";
    const char* const kStateRootTag = "Glimmerode";
    const char* const kTemplateFlag = "isTemplate";
    const char* const kSaveTitle = "Save Template";
    const char* const kOpenTitle = "Open Template";

    /** The sketch's content, which a template never carries; in the order they are replaced. */
    const char* const kContentSections[] = { "Notes", "TriggerCues", "CCLanes" };
    const char* const kNotesSection = "Notes";

    std::unique_ptr<juce::XmlElement> currentStateXml (GlimmerodeAudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    }
}

juce::File getTemplatesFolder()
{
    const auto documents = PlatformFolders::get (PlatformFolders::Kind::documents);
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

    for (const auto* section : kContentSections)
        state->deleteAllChildElementsWithTagName (section);
    state->setAttribute (kTemplateFlag, 1);

    if (! state->writeTo (target))
    {
        messages.warn (kSaveTitle, "Failed to write:\n" + target.getFullPathName());
        return false;
    }

    messages.toast ("Template saved: " + target.getFileNameWithoutExtension(), "Load it any time from File > Open Template.");
    return true;
}

void TemplateFileCommands::openTemplateFile (const juce::File& chosen)
{
    if (! isOpenableFile (chosen))
        return;

    if (! applyTemplateFile (chosen, false))
        messages.warn (kOpenTitle, "That file is not a Glimmerode template.");
}

bool TemplateFileCommands::applyTemplateFile (const juce::File& file, bool quiet)
{
    if (! isOpenableFile (file))
        return false;

    auto templateXml = juce::parseXML (file);
    if (templateXml == nullptr || templateXml->getTagName() != kStateRootTag)
        return false;

    int kept = 0;
    if (const auto current = currentStateXml (processor))
    {
        for (const auto* section : kContentSections)
        {
            // Only the first of each: a second one exists only in a hand-made file.
            if (auto* own = templateXml->getChildByName (section))
                templateXml->removeChildElement (own, true);

            if (const auto* live = current->getChildByName (section))
            {
                auto* copy = new juce::XmlElement (*live);
                templateXml->addChildElement (copy);
                if (juce::String (section) == kNotesSection)
                    kept = copy->getNumChildElements();
            }
        }
    }

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*templateXml, blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    if (repaintRollAndEditor)
        repaintRollAndEditor();

    if (! quiet)
        messages.toast ("Template applied: " + file.getFileNameWithoutExtension(),
                        kept >= 1 ? juce::String (kept) + " existing note(s) kept - only settings changed"
                                  : juce::String ("Settings loaded"));
    return true;
}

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

    const auto folder = getTemplatesFolder();
    if (folder == juce::File())
        return false;

    const auto defaultTemplate = folder.getChildFile (kDefaultTemplateName);
    return isOpenableFile (defaultTemplate) && applyTemplateFile (defaultTemplate, true);
}
