#pragma once
// The play list control: a list of byte-string entries in their own order, with extended
// multi-selection, a focus mark that is the current entry, and a horizontal scroll range as wide
// as its widest entry plus one letter "x".

#include "components/base/ByteBlock.h"
#include "components/controls/Control.h"
#include "components/controls/Graphics.h"

#include <QTableView>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TextListModel;
class EntryWidths;
class PendingWidths;

using TDropFilesEvent = std::function<void(TObject* Sender, const std::vector<std::string>& Files)>;

class TTextListBox : public QTableView, public TControl {
public:
    explicit TTextListBox(QWidget* parent);
    ~TTextListBox() override;

    int Count() const;
    // The entry's bytes; EStringListError for a position that does not exist.
    std::string Entry(int index) const;
    // The entry's bytes where the list keeps them, valid until the list next changes; the
    // position must exist.
    std::string_view EntryBytes(int index) const;
    // A copy of all the entries, in their order.
    std::vector<std::string> Entries() const;

    // Adds a new last entry and returns its position; EOutOfResources when no more fit.
    int Append(std::string_view entry);
    // As Append, for a run of entries (the lines of a list file); those that fit are appended
    // before EOutOfResources. Within an update, they are measured when it ends, all together.
    void Append(std::span<const std::string_view> entries);
    // As Append, for a run that lies in order in `block`, of `blockSize` bytes (a list file's
    // block as read): the list may keep the block itself (moves from it) rather than copy.
    void Append(ByteBlock& block, std::size_t blockSize, std::span<const std::string_view> entries);
    void Delete(int index);
    // Takes the entry at `from` out and puts it back at `to`, counted after the removal.
    void Move(int from, int to);
    void Clear();

    // Appends made between these two reach the view as one insertion (appends outside them do
    // too, at the next turn of the event loop).
    void BeginUpdate();
    void EndUpdate();

    // The entry that carries the focus mark; -1 exactly when the list is empty.
    int ItemIndex() const;
    // Moves the focus mark (not the highlight) and scrolls the entry into view.
    void SetItemIndex(int index);

    // The colour of the entries' text (the frame keeps its own).
    void SetFontColor(TColor color);

    // "  Clip " current + 1 "/" count.
    QString ClipCounterText() const;

    // The width the view scrolls over sideways: widest entry plus the width of "x" (of the
    // entries shown, which are all of them outside an update). A long run of entries is shown
    // before it is measured: the view's range follows when the measuring ends, and this waits
    // for it.
    int HorizontalExtent() const;
    // The width of an entry as the list measures it.
    int TextWidth(std::string_view entry) const;

    TNotifyEvent OnDblClick;
    // Local files dropped on the list, as bytes, in the order they were dropped.
    TDropFilesEvent OnDropFiles;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int AppendEntry(std::string_view entry);
    void AppendRun(std::span<const std::string_view> entries, ByteBlock* block, std::size_t blockSize);
    void ShowAppended();
    void SettleWidths();
    void KeepCurrentEntry();
    void ExtentChanged();
    int MeasuredExtent() const;
    void FontChanged();

    std::unique_ptr<TextListModel> listModel;
    std::unique_ptr<EntryWidths> measure;
    // The widths of appended entries still being measured; it reads the entries and `measure`,
    // so it goes before them.
    std::unique_ptr<PendingWidths> pendingWidths;
    int letterWidth = 0;   // of the "x" after the widest entry
    bool showScheduled = false;
};

// Holds a list's update open for as long as it lives.
class TListUpdate {
public:
    explicit TListUpdate(TTextListBox& updated) : list(updated) { list.BeginUpdate(); }
    ~TListUpdate() { list.EndUpdate(); }
    TListUpdate(const TListUpdate&) = delete;
    TListUpdate& operator=(const TListUpdate&) = delete;

private:
    TTextListBox& list;
};
