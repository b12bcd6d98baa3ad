#include "FakeDialogs.h"

#include <stdexcept>

std::optional<FileDialogAnswer> FakeDialogs::ChooseFile(const FileDialogRequest& request)
{
    fileRequests.push_back(request);
    if (answers.empty())
        throw std::logic_error("a file dialog opened that the test did not expect");
    const Answer answer = answers.front();
    answers.pop_front();
    if (answer.cancel)
        return std::nullopt;
    return FileDialogAnswer{answer.path, request.filterIndex};
}

void FakeDialogs::ShowErrorBox(const QString& caption, const QString& text)
{
    errorBoxes.push_back({caption, text});
}

void FakeDialogs::ShowErrorMessage(const QString& title, const QString& text)
{
    errorMessages.push_back({title, text});
}
