#include "editor/FileDialogs.h"

namespace
{
    class NativeFileDialog final : public FileDialog
    {
    public:
        NativeFileDialog (const FileDialogs::Request& request, FileDialogs::Completion completion)
            : chooser (request.title, request.startingFolder, request.pattern)
        {
            const auto flags = request.mode == FileDialogs::Mode::save
                                   ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

            // The chooser owns the callback and drops it when it is destroyed, so a dialog that
            // outlives its owner completes into nothing.
            chooser.launchAsync (flags, [done = std::move (completion)] (const juce::FileChooser& c)
            {
                done (c.getResult());
            });
        }

    private:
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
