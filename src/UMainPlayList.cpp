// The play list editing commands and the list files.
#include "UMain.h"

#include "components/application/BusyCursor.h"
#include "components/listfiles/ListFile.h"

namespace {

// A list file's lines appended to the play list as they are read, a block's lines at a time.
class ReadIntoList final : public TListReading {
public:
    explicit ReadIntoList(TTextListBox& target) : list(target) {}
    void Line(std::string_view line) override { list.Append(std::span(&line, 1)); }
    void Lines(std::span<const std::string_view> lines) override { list.Append(lines); }
    void LinesOf(ByteBlock& block, std::size_t size, std::span<const std::string_view> lines) override
    {
        list.Append(block, size, lines);
    }

private:
    TTextListBox& list;
};

} // namespace

void TForm1::AggiungiVideoAllaListaEsecuzione1Click(TObject*)
{
    if (OpenDialog1->Execute())
        Lista->Append(OpenDialog1->FileName);
}

void TForm1::SpeedButton2Click(TObject*)
{
    if (Lista->Count() == 0)
        return;
    Lista->Delete(Lista->ItemIndex());
}

void TForm1::cancellaClick(TObject*)
{
    if (Lista->ItemIndex() == -1)
        return;
    Lista->Clear();
}

void TForm1::SpeedButton5Click(TObject*)
{
    const int i = Lista->ItemIndex();
    if (i <= 0)
        return;
    Lista->Move(i, i - 1);
}

void TForm1::SpeedButton4Click(TObject*)
{
    const int n = Lista->Count();
    if (n < 2)
        return;
    const int i = Lista->ItemIndex();
    if (i + 1 >= n)
        return;
    Lista->Move(i, i + 1);
}

void TForm1::SalvaListaesecuzione1Click(TObject*)
{
    if (!SaveDialog1->Execute())
        return;
    // Written from where the list keeps its entries: a long list is not copied to be saved.
    const auto entry = [this](std::size_t i) { return Lista->EntryBytes(static_cast<int>(i)); };
    WriteListFile(ListFileName(SaveDialog1->FileName), TListEntries(Lista->Count(), entry));
}

void TForm1::ApriListaEsecuzione1Click(TObject*)
{
    if (!OpenDialog2->Execute())
        return;
    LoadListFile(OpenDialog2->FileName);
}

// Appends the entries of a list file after the list; those read before a failure stay.
void TForm1::LoadListFile(const std::string& path)
{
    const TBusyCursor busy(Lista);   // until the list has painted what was read
    TListUpdate update(*Lista);
    ReadIntoList reading(*Lista);
    ReadListFile(path, reading);
}
