#include "components/controls/FileDialog.h"

#include "components/application/DialogHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Where a dialog opens before the user has chosen anything in it: the user's videos folder
// (XDG), or the home folder when there is none.
QString VideosFolder()
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return !videos.isEmpty() && QFileInfo(videos).isDir() ? videos : QDir::homePath();
}

} // namespace

TFileDialog::TFileDialog(QObject* owner, bool saves) : QObject(owner), save(saves) {}

QStringList TFileDialog::QtNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split('|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QString patterns = parts.at(i + 1).trimmed().replace(';', ' ');
        // Qt reads the patterns from the last parentheses; add them unless the text has them.
        if (description.endsWith('(' + patterns + ')'))
            result << description;
        else
            result << description + " (" + patterns + ')';
    }
    return result;
}

bool TFileDialog::Execute()
{
    FileDialogRequest request;
    request.kind = save ? FileDialogRequest::Kind::Save : FileDialogRequest::Kind::Open;
    request.title = Title;
    request.nameFilters = QtNameFilters(Filter);
    request.filterIndex = FilterIndex - 1;
    request.fileName = QByteArray::fromStdString(FileName);
    request.directory = directory.isEmpty() ? VideosFolder() : directory;
    const std::optional<FileDialogAnswer> answer = DialogHost::Current().ChooseFile(request);
    if (!answer)
        return false;
    FileName = answer->fileName.toStdString();
    if (answer->filterIndex >= 0)
        FilterIndex = answer->filterIndex + 1;
    directory = QFileInfo(QFile::decodeName(answer->fileName)).absolutePath();
    return true;
}
