/*
 * Records each launch as a Dialog that both the test's list and the returned Handle share, so the
 * record outlives the handle. Destroying the handle marks the dialog closed and, unless
 * answersAfterClose was set at launch, drops its completion, so a later answer returns false.
 */
#include "ScriptedFileDialogs.h"

struct ScriptedFileDialogs::Dialog
{
    Request request;
    Completion completion;
    bool closed = false;
    bool answered = false;
};

class ScriptedFileDialogs::Handle final : public FileDialog
{
public:
    Handle (std::shared_ptr<Dialog> d, bool keepCompletion) : dialog (std::move (d)), keep (keepCompletion) {}

    ~Handle() override
    {
        dialog->closed = true;

        if (! keep)
            dialog->completion = nullptr;
    }

private:
    std::shared_ptr<Dialog> dialog;
    const bool keep;
};

std::unique_ptr<FileDialog> ScriptedFileDialogs::launch (const Request& request, Completion completion)
{
    requests.push_back (std::make_shared<Dialog> (Dialog { request, std::move (completion) }));
    // answersAfterClose is read here, so changing it affects only dialogs launched afterwards.
    return std::make_unique<Handle> (requests.back(), answersAfterClose);
}

const FileDialogs::Request& ScriptedFileDialogs::request (int index) const
{
    return requests.at (static_cast<size_t> (index))->request;
}

bool ScriptedFileDialogs::isOpen (int index) const
{
    const auto& dialog = *requests.at (static_cast<size_t> (index));
    return ! dialog.closed && ! dialog.answered;
}

bool ScriptedFileDialogs::answer (int index, const juce::File& file)
{
    auto& dialog = *requests.at (static_cast<size_t> (index));

    if (dialog.answered || dialog.completion == nullptr)
        return false;

    // Set before the completion runs, so a completion that answers the same dialog again gets
    // false.
    dialog.answered = true;

    // The completion may close its own dialog while it runs, which would drop it mid-call.
    const auto completion = dialog.completion;
    completion (file);
    return true;
}
