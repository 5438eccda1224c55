#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// An open file dialog. Destroying it closes the dialog if it is still open; its completion
// never runs afterwards.
class FileDialog
{
public:
    virtual ~FileDialog() = default;
};

// Where the editor's file dialogs come from: the platform's own in the plug-in, scripted answers
// in tests. Dialogs never block: the answer arrives later, on the message thread.
class FileDialogs
{
public:
    enum class Mode
    {
        save,         // a name for a new or existing file
        openExisting  // one existing file
    };

    struct Request
    {
        Mode mode;
        juce::String title;
        juce::File startingFolder;
        juce::String pattern;

        // The file name a save dialog proposes; empty for none.
        juce::String suggestedName = {};
    };

    // Called once with the chosen file, or with juce::File() when the dialog was cancelled.
    using Completion = std::function<void (const juce::File&)>;

    virtual ~FileDialogs() = default;

    virtual std::unique_ptr<FileDialog> launch (const Request& request, Completion completion) = 0;

    // The platform's dialogs through juce::FileChooser: zenity or kdialog where one is installed,
    // JUCE's own dialog window otherwise.
    static std::shared_ptr<FileDialogs> native();
};
