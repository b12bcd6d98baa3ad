// How the window takes files from the desktop: those handed to the program when it starts
// (a launcher's "Open with", a file manager, a command line) and those dropped on the play list.
#include "UMain.h"

#include "components/listfiles/ListFile.h"
#include "media/EntryPolicy.h"

namespace {

// A list file is one whose name already carries the ".le" ending a saved list is given.
bool IsListFile(const std::string& path)
{
    return ListFileName(path) == path;
}

} // namespace

void TForm1::OpenStartupFiles(const std::vector<std::string>& files)
{
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const std::string& file : files)
        paths.push_back(EntryPolicy::AbsolutePath(file));   // valid whatever folder comes later
    const int first = AddFiles(paths);
    if (first < 0)
        return;
    Lista->SetItemIndex(first);
    // As a double click on the entry, except that a file that cannot be opened says so, as
    // "Apri File Video" does: the user handed it over to see it, and nothing else would tell
    // them why nothing shows. The entries stay in the list.
    Label1->SetCaption(Lista->ClipCounterText());
    if (Player->Mode() == mpOpen)
        Player->Close();
    Player->FileName = Lista->Entry(first);
    StartClip();
}

void TForm1::OpenHandedFile(const std::string& file)
{
    const std::string path = EntryPolicy::AbsolutePath(file);
    if (!IsListFile(path)) {
        OpenStartupFiles({path});
        return;
    }
    const int first = Lista->Count();
    LoadListFile(path);
    if (Lista->Count() == first)
        return;
    Lista->SetItemIndex(first);
    ListaDblClick(Lista);
}

void TForm1::ListaDropFiles(TObject*, const std::vector<std::string>& files)
{
    AddFiles(files);
}

// Loads the list files and appends the other files, in their order. A file that fails shows
// its error in the default error box and the rest are still taken. Returns the position of the
// first file appended that is not a list, or -1 when there is none.
int TForm1::AddFiles(const std::vector<std::string>& files)
{
    int firstClip = -1;
    for (const std::string& file : files) {
        try {
            if (IsListFile(file)) {
                LoadListFile(file);
            } else {
                const int appended = Lista->Append(file);
                if (firstClip < 0)
                    firstClip = appended;
            }
        } catch (...) {
            HandleEventException();
        }
    }
    return firstClip;
}
