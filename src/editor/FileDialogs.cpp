#include "editor/FileDialogs.h"

namespace
{
    class NativeFileDialog final : public FileDialog
    {
    public:
        NativeFileDialog (const FileDialogs::Request& request, FileDialogs::Completion completion)
            : chooser (request.title, startingFile (request), request.pattern)
        {
            const auto flags = request.mode == FileDialogs::Mode::save
                                   ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                         | juce::FileBrowserComponent::warnAboutOverwriting
                                   : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

            // zenity and kdialog are started with the dialog's folder as the working directory,
            // which JUCE sets for the whole process: the host's own is put back at once. The
            // answer comes back as an absolute path, so nothing depends on it.
            const auto hostWorkingDirectory = juce::File::getCurrentWorkingDirectory();

            // The chooser owns the callback and drops it when it is destroyed, so a dialog that
            // outlives its owner completes into nothing.
            chooser.launchAsync (flags, [done = std::move (completion)] (const juce::FileChooser& c)
            {
                done (c.getResult());
            });

            hostWorkingDirectory.setAsCurrentWorkingDirectory();
        }

    private:
        // zenity proposes the starting file's name in a save dialog; given a bare folder it would
        // propose the folder's own name as the preset name.
        static juce::File startingFile (const FileDialogs::Request& request)
        {
            if (request.mode == FileDialogs::Mode::save && request.suggestedName.isNotEmpty())
                return request.startingFolder.getChildFile (request.suggestedName);

            return request.startingFolder;
        }

        juce::FileChooser chooser;
    };

    class NativeFileDialogs final : public FileDialogs
    {
    public:
        std::unique_ptr<FileDialog> launch (const Request& request, Completion completion) override
        {
            return std::make_unique<NativeFileDialog> (request, std::move (completion));
        }
    };
}

std::shared_ptr<FileDialogs> FileDialogs::native()
{
    return std::make_shared<NativeFileDialogs>();
}
