#pragma once
// The open and save file dialogs. Each remembers the name, folder and filter chosen in it last.
// The filter is written as "Description|*.ext|Description|*.ext".

#include "components/application/Events.h"

#include <QObject>
#include <QString>
#include <string>

class TFileDialog : public QObject, public TObject {
public:
    QString Title;
    QString Filter;
    int FilterIndex = 1;       // 1 is the first filter
    std::string FileName;      // bytes, as the file system gives them

    // Shows the dialog; true when the user chose a file, which is then in FileName.
    bool Execute();

    // The filter in Qt's form: "Description (*.ext)", one string per filter.
    static QStringList QtNameFilters(const QString& filter);

protected:
    TFileDialog(QObject* owner, bool save);

private:
    bool save;
    QString directory;
};

class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(QObject* owner) : TFileDialog(owner, false) {}
};

class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(QObject* owner) : TFileDialog(owner, true) {}
};
