#include "components/controls/TextListBox.h"

#include "components/playlist/EntryStore.h"
#include "components/playlist/EntryWidths.h"
#include "components/base/Exceptions.h"
#include "components/base/FileUri.h"
#include "components/controls/Graphics.h"
#include "components/playlist/PendingWidths.h"

#include <QAbstractListModel>
#include <QDropEvent>
#include <QMimeData>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>
#include <QHeaderView>
#include <algorithm>
#include <climits>

namespace {
const int kItemHeight = 13;

// The local files a drag carries, in their order, as file-system bytes; every other URI is
// left out, by the rules the media controls' OpenUri follows. The URI list is read as it came,
// so that a name that is not UTF-8 keeps its bytes.
std::vector<std::string> LocalFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QByteArray& line : data->data(QStringLiteral("text/uri-list")).split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.isEmpty() || text.startsWith('#'))
            continue;
        if (auto path = FileUri::LocalPath(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))))
            files.push_back(std::move(*path));
    }
    return files;
}

// Takes a drag of local files as a copy (or a link), never as a move, so that the source
// never removes the files it handed over. Returns false when the drag is not for the list.
bool AcceptAsCopy(QDropEvent* event)
{
    const Qt::DropActions possible = event->possibleActions();
    if (LocalFiles(event->mimeData()).empty() || !(possible & (Qt::CopyAction | Qt::LinkAction))) {
        event->ignore();
        return false;
    }
    event->setDropAction(possible & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    event->accept();
    return true;
}

} // namespace

// The entries, their measured widths and the widest of them. The rows shown to the view lag
// behind the entries between an append and the next turn of the event loop (or EndUpdate), so
// that a run of appends reaches the view as one insertion.
class TextListModel final : public QAbstractListModel {
public:
    EntryStore entries;
    int widest = 0;
    int shownRows = 0;
    int updateDepth = 0;
    const EntryWidths* measure = nullptr;

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : shownRows;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= shownRows)
            return {};
        if (role == Qt::DisplayRole)
            return EntryWidths::DisplayText(entries.At(index.row()));
        // Text that needs shaping is drawn, and measured, in the shaping font.
        if (role == Qt::FontRole && EntryWidths::NeedsShaping(EntryWidths::DisplayText(entries.At(index.row()))))
            return measure->ShapingFont();
        return {};
    }

    // The view learns of appended entries from ShowPending, in one step.
    void Append(std::string_view entry, int width)
    {
        entries.Append(entry, width);
        widest = std::max(widest, width);
    }
    void AppendUnmeasured(std::span<const std::string_view> run, ByteBlock* block, std::size_t blockSize)
    {
        if (block)
            entries.Append(*block, blockSize, run, EntryWidths::kNotKnown);
        else
            entries.Append(run, EntryWidths::kNotKnown);
    }

    void ShowPending()
    {
        const int total = static_cast<int>(entries.Size());
        if (total == shownRows)
            return;
        beginInsertRows({}, shownRows, total - 1);
        shownRows = total;
        endInsertRows();
    }

    // Returns true when the widest entry went, so the widest is measured again.
    bool Delete(int index)
    {
        beginRemoveRows({}, index, index);
        const bool wasWidest = entries.Width(index) == widest;
        entries.Erase(index);
        shownRows = static_cast<int>(entries.Size());
        if (wasWidest)
            FindWidest();
        endRemoveRows();
        return wasWidest;
    }

    void Move(int from, int to)
    {
        // Qt names the destination as the row before which the entry lands, before removal.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        entries.Move(from, to);
        endMoveRows();
    }

    void Remeasure()
    {
        for (std::size_t i = 0; i < entries.Size(); ++i)
            entries.SetWidth(i, measure->Width(entries.At(i)));
        FindWidest();
    }

    void FindWidest()
    {
        widest = 0;
        for (std::size_t i = 0; i < entries.Size(); ++i)
            widest = std::max(widest, entries.Width(i));
    }

    void Clear()
    {
        beginResetModel();
        entries.Clear();
        widest = 0;
        shownRows = 0;
        endResetModel();
    }
};


TTextListBox::TTextListBox(QWidget* parent)
    : QTableView(parent), TControl(this), listModel(std::make_unique<TextListModel>())
{
    // A one-column table without headers: its rows are laid out by a header that holds equal
    // rows as one span, so adding, removing or moving an entry costs the same at any length.
    setModel(listModel.get());
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kItemHeight);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab and Shift+Tab go on to the next control; only clicks and arrow keys move the mark.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    SetBold(this, true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setFont(EntryWidths::PlainFont(font()));
    FontChanged();
}

TTextListBox::~TTextListBox()
{
    pendingWidths.reset();
    setModel(nullptr);
}

int TTextListBox::Count() const
{
    return static_cast<int>(listModel->entries.Size());
}

std::string TTextListBox::Entry(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError(index);
    return std::string(listModel->entries.At(index));
}

std::string_view TTextListBox::EntryBytes(int index) const
{
    return listModel->entries.At(static_cast<std::size_t>(index));
}

std::vector<std::string> TTextListBox::Entries() const
{
    std::vector<std::string> copies;
    copies.reserve(listModel->entries.Size());
    for (std::size_t i = 0; i < listModel->entries.Size(); ++i)
        copies.emplace_back(listModel->entries.At(i));
    return copies;
}

int TTextListBox::TextWidth(std::string_view entry) const
{
    const_cast<TTextListBox*>(this)->SettleWidths();
    return measure->Width(entry);
}

int TTextListBox::HorizontalExtent() const
{
    const_cast<TTextListBox*>(this)->SettleWidths();
    return MeasuredExtent();
}

// The extent of the entries measured so far.
int TTextListBox::MeasuredExtent() const
{
    return listModel->widest + letterWidth;
}

// Entries are drawn in the plain font and measured by the advances of that font.
void TTextListBox::FontChanged()
{
    if (!EntryWidths::IsPlain(font())) {
        setFont(EntryWidths::PlainFont(font()));   // its own font change measures again
        return;
    }
    SettleWidths();
    measure = std::make_unique<EntryWidths>(font());
    letterWidth = measure->Width("x");
    listModel->measure = measure.get();
    listModel->Remeasure();
    ExtentChanged();
}

void TTextListBox::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange && measure)
        FontChanged();
}

int TTextListBox::Append(std::string_view entry)
{
    return AppendEntry(entry);
}

void TTextListBox::Append(std::span<const std::string_view> entries)
{
    AppendRun(entries, nullptr, 0);
}

void TTextListBox::Append(ByteBlock& block, std::size_t blockSize, std::span<const std::string_view> entries)
{
    AppendRun(entries, &block, blockSize);
}

void TTextListBox::AppendRun(std::span<const std::string_view> entries, ByteBlock* block, std::size_t blockSize)
{
    if (listModel->updateDepth == 0) {
        for (const std::string_view entry : entries)
            AppendEntry(entry);
        return;
    }
    SettleWidths();
    // A run appended during an update (a list file) is measured when it ends, together.
    const std::size_t fit = std::min<std::size_t>(entries.size(), INT_MAX - listModel->entries.Size());
    try {
        // Only a run that fits whole may take its block: the entries left out would need it.
        listModel->AppendUnmeasured(entries.first(fit), fit == entries.size() ? block : nullptr, blockSize);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources();
    }
    if (fit < entries.size())
        throw EOutOfResources();
}

int TTextListBox::AppendEntry(std::string_view entry)
{
    if (Count() == INT_MAX)
        throw EOutOfResources();
    SettleWidths();
    const int width = TextWidth(entry);
    try {
        listModel->Append(entry, width);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources();
    }
    if (listModel->updateDepth == 0 && !showScheduled) {
        showScheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                showScheduled = false;
                if (listModel->updateDepth == 0)
                    ShowAppended();
            },
            Qt::QueuedConnection);
    }
    return Count() - 1;
}

// Shows the entries appended since the view last heard of them. A long run is measured on
// another thread meanwhile, and goes on being measured while the view paints the new rows and
// the window answers; anything that changes the entries or needs their widths settles it first.
void TTextListBox::ShowAppended()
{
    if (listModel->shownRows == Count())
        return;
    SettleWidths();
    const auto measured = [this] { QMetaObject::invokeMethod(this, [this] { SettleWidths(); }, Qt::QueuedConnection); };
    auto pending = std::make_unique<PendingWidths>(listModel->entries, *measure,
                                                   static_cast<std::size_t>(listModel->shownRows), measured);
    listModel->ShowPending();
    KeepCurrentEntry();
    pendingWidths = std::move(pending);
    if (!pendingWidths->OnAThread())
        SettleWidths();
}

// Takes in the widths still being measured, helping the thread that measures them.
void TTextListBox::SettleWidths()
{
    if (!pendingWidths)
        return;
    const std::unique_ptr<PendingWidths> pending = std::move(pendingWidths);
    listModel->widest = std::max(listModel->widest, pending->Finish());
    ExtentChanged();
}

void TTextListBox::BeginUpdate()
{
    if (listModel->updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TTextListBox::EndUpdate()
{
    if (listModel->updateDepth == 0 || --listModel->updateDepth > 0)
        return;
    ShowAppended();
    setUpdatesEnabled(true);
}

void TTextListBox::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EStringListError(index);
    ShowAppended();
    SettleWidths();
    if (listModel->Delete(index)) {
        horizontalScrollBar()->setValue(0);
        ExtentChanged();
    }
    KeepCurrentEntry();
}

void TTextListBox::Move(int from, int to)
{
    if (from == to)
        return;
    if (from < 0 || from >= Count())
        throw EStringListError(from);
    if (to < 0 || to >= Count())
        throw EStringListError(to);
    ShowAppended();
    SettleWidths();
    setUpdatesEnabled(false);
    listModel->Move(from, to);
    setUpdatesEnabled(true);
}

void TTextListBox::Clear()
{
    pendingWidths.reset();   // its entries go: nothing of them to measure
    listModel->Clear();
    horizontalScrollBar()->setValue(0);
    ExtentChanged();
}

int TTextListBox::ItemIndex() const
{
    // The current entry is that of the whole list, appended entries included.
    const_cast<TTextListBox*>(this)->ShowAppended();
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TTextListBox::SetItemIndex(int index)
{
    if (index == ItemIndex() || index < 0 || index >= Count())
        return;
    const QModelIndex target = listModel->index(index);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    scrollTo(target);
}

void TTextListBox::SetFontColor(TColor color)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Text, ToQColor(color));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
}

QString TTextListBox::ClipCounterText() const
{
    return QStringLiteral("  Clip %1/%2").arg(ItemIndex() + 1).arg(Count());
}

// A list that holds entries always has a current one.
void TTextListBox::KeepCurrentEntry()
{
    if (listModel->shownRows > 0 && !currentIndex().isValid())
        selectionModel()->setCurrentIndex(listModel->index(0), QItemSelectionModel::NoUpdate);
}

// The one column is as wide as the widest entry measured, or the view when that is wider.
void TTextListBox::ExtentChanged()
{
    setColumnWidth(0, std::max(MeasuredExtent(), viewport()->width()));
    updateGeometries();
}

void TTextListBox::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    ExtentChanged();
}

// Only the left button picks entries: the others leave the focus mark and the highlight alone.
void TTextListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        QTableView::mousePressEvent(event);
    else
        event->accept();
}

void TTextListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        QTableView::mouseReleaseEvent(event);
    else
        event->accept();
}

void TTextListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    QTableView::mouseDoubleClickEvent(event);
    event->accept();
    RaiseEvent(OnDblClick, this);
}

void TTextListBox::dragEnterEvent(QDragEnterEvent* event)
{
    AcceptAsCopy(event);
}

void TTextListBox::dragMoveEvent(QDragMoveEvent* event)
{
    AcceptAsCopy(event);
}

void TTextListBox::dropEvent(QDropEvent* event)
{
    if (AcceptAsCopy(event))
        RaiseEventFrom(TEventSource::Request, OnDropFiles, this, LocalFiles(event->mimeData()));
}
