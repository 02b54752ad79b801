/*
 * Builds the requested chooser, shows it asynchronously and hands the chosen file to the handler.
 */
#include "files/NativeFileChooserLauncher.h"

#include "files/FileChoosers.h"

void NativeFileChooserLauncher::launch (const FileChooserRequest& request, ResultHandler onResult)
{
    auto& slot = request.slot == ChooserSlot::open ? openFileChooser : saveFileChooser;
    // Held in a member because the dialog outlives this call.
    slot = makeFileChooser (request.title, request.startLocation, request.patterns);

    slot->launchAsync (request.flags, [handler = std::move (onResult)] (const juce::FileChooser& chooser)
    {
        // A cancelled dialog passes on an empty File.
        if (handler)
            handler (chooser.getResult());
    });
}
