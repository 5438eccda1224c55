#pragma once

#include "editor/FileDialogs.h"

#include <memory>
#include <vector>

// File dialogs for tests. Every request is recorded, and the test answers it when it likes (a
// chosen file, or a cancel), or never. Closing a dialog (destroying what launch returned) drops
// its completion, as the platform's dialogs do; a test can ask for dialogs that answer after
// they were closed, as a careless platform might.
class ScriptedFileDialogs final : public FileDialogs
{
public:
    std::unique_ptr<FileDialog> launch (const Request& request, Completion completion) override;

    int numRequests() const noexcept { return static_cast<int> (requests.size()); }
    const Request& request (int index) const;
    const Request& latest() const { return request (numRequests() - 1); }

    // Neither answered nor closed.
    bool isOpen (int index) const;

    // Answers a request (by default the latest) and returns whether a completion ran: a dialog
    // answers once, and a closed one not at all unless answersAfterClose is set.
    bool choose (const juce::File& file) { return answer (numRequests() - 1, file); }
    bool cancel() { return answer (numRequests() - 1, juce::File()); }
    bool answer (int index, const juce::File& file);

    bool answersAfterClose = false;

private:
    struct Dialog;
    class Handle;

    std::vector<std::shared_ptr<Dialog>> requests;
};
