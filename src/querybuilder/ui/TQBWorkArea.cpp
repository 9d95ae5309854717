/*
 * The builder's canvas: it owns the table windows (front-most first) and the links, and paints
 * them on a fixed-size scrolled surface. It also hosts helper widgets shared by all windows: one
 * rows scroll bar, the alias editor, the search box, the hint window and the link dialog. Windows
 * report moves and row scrolling through WindowGeometryChanged and RowsScrolled, which re-route
 * the links, repaint the dirty region and move the helpers with the window. Several pointers
 * (selected, hover, pressed, scroll-bar, alias and search window) point into the owned windows and
 * are cleared through ForgetObject, RemoveTable or ClearCanvas before a window is destroyed. While
 * painting is locked, repaint requests are dropped.
 */
#include "querybuilder/ui/TQBWorkArea.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"
#include "querybuilder/ui/TQBEdit.h"
#include "querybuilder/ui/TQBHintWindow.h"
#include "querybuilder/ui/TfmLinkProp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace orv::qb::ui {

TQBWorkArea::TQBWorkArea(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("QBWorkArea");
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // paintEvent fills every damaged rectangle itself, so Qt need not clear the background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setFrameShape(QFrame::NoFrame);
    // The colours that follow the desktop: canvas, inactive captions, procedure rows.
    FPalette.WorkSpace = palette().color(QPalette::Button);
    FPalette.InactiveCaption = palette().color(QPalette::Button);
    FPalette.ProcClient = palette().color(QPalette::ToolTipBase);
    // Each arrow click on a canvas scroll bar moves 20 pixels.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->setSingleStep(20);

    // The hint appears after 500 ms and hides 2 s later; the auto-scroll timer repeats every 200
    // ms while it runs.
    FHintDelayTimer.setSingleShot(true);
    FHintDelayTimer.setInterval(500);
    connect(&FHintDelayTimer, &QTimer::timeout, this, &TQBWorkArea::ShowHintNow);
    FHintHideTimer.setSingleShot(true);
    FHintHideTimer.setInterval(2000);
    connect(&FHintHideTimer, &QTimer::timeout, this, &TQBWorkArea::HideHint);
    FAutoScrollTimer.setInterval(200);
    connect(&FAutoScrollTimer, &QTimer::timeout, this, &TQBWorkArea::AutoScrollRows);
    FHintWindow = new TQBHintWindow(this);

    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName("QBWorkAreaMenu");

    // One scroll bar, a child of the viewport, serves every window; UpdateRowsScrollBar puts it
    // over the selected window only, and its value drives that window's TopIndex.
    FRowsScrollBar = new QScrollBar(Qt::Vertical, viewport());
    FRowsScrollBar->setObjectName("QBRowsScrollBar");
    FRowsScrollBar->setFocusPolicy(Qt::NoFocus);
    FRowsScrollBar->hide();
    connect(FRowsScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (FScrollBarWindow)
            FScrollBarWindow->SetTopIndex(value);
    });

    FAliasEditor = new QLineEdit(viewport());
    FAliasEditor->setObjectName("QBAliasEditor");
    FAliasEditor->setFrame(false);
    FAliasEditor->hide();
    // The filter turns Enter, Escape and focus loss in the editor into the end of alias editing.
    FAliasEditor->installEventFilter(this);

    FSearchBox = new TQBEdit(viewport());
    FSearchBox->hide();
    connect(FSearchBox, &QLineEdit::textChanged, this, &TQBWorkArea::SearchTextEdited);
    connect(FSearchBox, &TQBEdit::KeyReleased, this, &TQBWorkArea::SearchKeyReleased);
    // Losing focus closes the search without moving the focus row further.
    connect(FSearchBox, &TQBEdit::FocusLost, this, [this] {
        if (FSearchBox->isVisible()) {
            FSearchBox->hide();
            FSearchWindow = nullptr;
        }
    });

    FLinkProp = std::make_unique<TfmLinkProp>(this);
    // These operators apply until SetParser replaces them with the parser's own.
    FLinkProp->SetOperators({"=", "<>", "<", "<=", ">", ">="});
    // Called with nullptr to set the first scroll ranges from the viewport size; the null event
    // skips the base handler.
    resizeEvent(nullptr);
}

TQBWorkArea::~TQBWorkArea() {
    // The editors are children, destroyed by QWidget's destructor after this one: a focus
    // they lose then (a top-level canvas closes) must not reach this object any more.
    FSearchBox->disconnect(this);
    FAliasEditor->removeEventFilter(this);
    // Links point at rows of windows: they go first.
    FSelectedObject = nullptr;
    FHoverObject = nullptr;
    FPressObject = nullptr;
    FLinkList.clear();
    FJoinList.clear();
    FTableWindows.clear();
}

void TQBWorkArea::SetParser(TQBSelectParser* parser) {
    FParser = parser;
    if (!parser)
        return;
    // The scanner keeps its operators sorted; offer them in their customary order.
    const TQBWordList& list = parser->Scanner().ComparisonOperators();
    // The default list comes first in its own order, keeping only the operators the scanner knows,
    // then the scanner's remaining operators. For example, defaults "=, <>, <" and a scanner list
    // "<", "=", "LIKE" give "=", "<", "LIKE".
    QStringList operators;
    for (const QString& op :
         QString::fromStdString(parser->Scanner().DefaultComparisonText()).split(','))
        if (list.Contains(op.trimmed().toStdString()))
            operators << op.trimmed();
    for (const std::string& op : list.Words())
        if (!operators.contains(QString::fromStdString(op)))
            operators << QString::fromStdString(op);
    FLinkProp->SetOperators(operators);
    FLinkProp->SetFullOuterAllowed(parser->AllowsFullOuterJoins());
}

bool TQBWorkArea::SameName(std::string_view a, std::string_view b) const {
    // Without a parser, names must match byte for byte.
    return FParser ? FParser->SameName(a, b) : a == b;
}

TfmLinkProp& TQBWorkArea::LinkPropDialog() {
    return *FLinkProp;
}

QLineEdit* TQBWorkArea::AliasEditor() const {
    return FAliasEditor;
}
QLineEdit* TQBWorkArea::SearchBox() const {
    return FSearchBox;
}
QWidget* TQBWorkArea::HintWindow() const {
    return FHintWindow;
}

// --- options ------------------------------------------------------------------------------------

void TQBWorkArea::SetOptions(TQBOptions options) {
    FOptions = options;
    // Bumping LookVersion changes every window's paint key, so each cached picture is redrawn over
    // the whole canvas extent.
    ++FLookVersion;
    RepaintCanvas(QRect(0, 0, QBCanvasExtent, QBCanvasExtent));
}

void TQBWorkArea::SetPalette(const TQBPalette& palette) {
    FPalette = palette;
    ++FLookVersion;
    RepaintCanvas(QRect(0, 0, QBCanvasExtent, QBCanvasExtent));
}

void TQBWorkArea::SetObjectStyle(const TQBObjectStyle& style) {
    FObjectStyle = style;
    ++FLookVersion;
    RepaintCanvas(QRect(0, 0, QBCanvasExtent, QBCanvasExtent));
}

void TQBWorkArea::SetPaintLocked(bool locked) {
    // Setting the same state does nothing. Unlocking refreshes the scroll bar and the whole
    // viewport because requests made while locked were dropped.
    if (locked == FPaintLocked)
        return;
    FPaintLocked = locked;
    if (!locked) {
        UpdateRowsScrollBar();
        viewport()->update();
    }
}

// --- coordinates and scrolling ------------------------------------------------------------------

QPoint TQBWorkArea::ScrollOffset() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Scrolls by the least amount; the right edge is checked before the left, so the left edge wins
// when the rectangle is wider than the view. View 0-399 and rect 350-500: the value becomes 101,
// and 350 is still past it.
void TQBWorkArea::EnsureVisible(const QRect& rect) {
    const QRect view(ScrollOffset(), viewport()->size());
    if (rect.right() > view.right())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + rect.right() -
                                        view.right());
    if (rect.left() < horizontalScrollBar()->value())
        horizontalScrollBar()->setValue(rect.left());
    if (rect.bottom() > view.bottom())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.bottom() - view.bottom());
    if (rect.top() < verticalScrollBar()->value())
        verticalScrollBar()->setValue(rect.top());
}

void TQBWorkArea::resizeEvent(QResizeEvent* event) {
    if (event)
        QAbstractScrollArea::resizeEvent(event);
    const QSize size = viewport()->size();
    // The canvas is a square QBCanvasExtent wide; the range is the extent minus the viewport,
    // never below 0.
    horizontalScrollBar()->setRange(0, std::max(0, QBCanvasExtent - size.width()));
    horizontalScrollBar()->setPageStep(size.width());
    verticalScrollBar()->setRange(0, std::max(0, QBCanvasExtent - size.height()));
    verticalScrollBar()->setPageStep(size.height());
}

void TQBWorkArea::scrollContentsBy(int dx, int dy) {
    // A hint would stay at its old place after scrolling, so it is hidden first.
    HideHint();
    if (FPaintLocked)
        return;
    // Child widgets (scroll bar, editors) move with the pixels.
    viewport()->scroll(dx, dy);
}

void TQBWorkArea::RepaintCanvas(const QRect& rect) {
    // Requests are in canvas coordinates and are moved into viewport coordinates by the scroll
    // offset.
    if (!FPaintLocked)
        viewport()->update(CanvasToClient(rect));
}

void TQBWorkArea::RepaintCanvas(const QRegion& region) {
    if (!FPaintLocked)
        viewport()->update(region.translated(-ScrollOffset()));
}

// --- painting -----------------------------------------------------------------------------------

void TQBWorkArea::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPoint offset = ScrollOffset();
    painter.translate(-offset);
    // The damaged region is moved into canvas coordinates to match the painter's translation.
    const QRegion region = event->region().translated(offset);
    const QRect clip = region.boundingRect();
    for (const QRect& rect : region)
        painter.fillRect(rect, FPalette.WorkSpace);
    // Links first, then windows from back to front: windows cover the links under them.
    for (const auto& link : FLinkList)
        if (region.intersects(link->Bounds()))
            link->Paint(painter, clip);
    // Reverse iteration paints the back window first, so the front-most window, at index 0, ends
    // up on top.
    for (auto it = FTableWindows.rbegin(); it != FTableWindows.rend(); ++it)
        if (region.intersects((*it)->Bounds()))
            (*it)->Paint(painter, clip);
}

// --- windows ------------------------------------------------------------------------------------

std::string TQBWorkArea::MakeUniqueKey(const std::string& wanted, const std::string& prefix) const {
    // The base is the part after the last dot, or the name without a trailing dot, with identifier
    // quotes removed. The wanted key is tried first, then base plus 1, 2 and so on: "dbo.ORDERS"
    // clashing with an existing key gives "ORDERS1", then "ORDERS2". Keys are compared exactly
    // here, not by SameName.
    std::string result = wanted;
    std::string base = wanted;
    if (!base.empty() && base.back() == '.')
        base.pop_back();
    else if (const auto dot = base.rfind('.'); dot != std::string::npos)
        base = base.substr(dot + 1);
    std::erase_if(base, [this](char ch) {
        return FParser ? FParser->Scanner().IsIdentQuote(ch) : ch == '"';
    });
    // A blank base becomes the prefix plus "1", and the counter is appended to that.
    if (Trim(base).empty())
        base = prefix + "1";
    int counter = 0;
    // After each new candidate the scan starts again, since the candidate may match a window
    // already passed.
    for (bool clash = true; clash;) {
        clash = false;
        for (const auto& window : FTableWindows)
            if (window->Key() == result) {
                ++counter;
                result = base + std::to_string(counter);
                clash = true;
                break;
            }
    }
    return result;
}

TQBTable* TQBWorkArea::WindowByKey(std::string_view key) const {
    // A blank key means the only window when exactly one exists, and none otherwise.
    if (Trim(key).empty())
        return FTableWindows.size() == 1 ? FTableWindows.front().get() : nullptr;
    for (const auto& window : FTableWindows)
        if (window->Key() == key)
            return window.get();
    return nullptr;
}

TQBTable* TQBWorkArea::AddTable(const std::string& name, const std::string& alias, QPoint position,
                                bool autoPlace, const TQBFieldSource& fields) {
    // The alias is stored only when the unique key differs from the table name, so a window keyed
    // by its own name has an empty alias.
    const std::string key = MakeUniqueKey(Trim(alias).empty() ? name : alias, "TABLE_");
    auto table = std::make_unique<TQBTable>(*this, name);
    // Rows are filled before placement because PlaceNewWindow measures their names to pick the
    // width.
    table->FillRows(fields);
    if (key != name)
        table->SetAlias(key);
    return PlaceNewWindow(std::move(table), position, autoPlace);
}

TQBTable* TQBWorkArea::AddStoredProc(const std::string& name, const std::string& alias,
                                     QPoint position, bool autoPlace, const TQBProcParams& params,
                                     const TQBFieldSource& fields) {
    const std::string key = MakeUniqueKey(Trim(alias).empty() ? name : alias, "PROC_");
    auto proc = std::make_unique<TQBStoredProc>(*this, name, params);
    proc->FillRows(fields);
    // Parameter rows follow the result-column rows.
    proc->AddParameterRows(params);
    if (key != name)
        proc->SetAlias(key);
    return PlaceNewWindow(std::move(proc), position, autoPlace);
}

TQBTable* TQBWorkArea::PlaceNewWindow(std::unique_ptr<TQBTable> table, QPoint position,
                                      bool autoPlace) {
    // When the handler refuses, the window is never inserted; it is destroyed as the unique_ptr
    // goes out of scope, and nullptr is returned.
    SelectObject(nullptr);
    bool accept = true;
    if (OnAddRemoveTable)
        OnAddRemoveTable(*table, qbaAdd, accept);
    if (!accept)
        return nullptr;

    QFont bold = font();
    bold.setBold(true);
    // An empty caption is measured as one space.
    const QString caption = table->CaptionText().isEmpty() ? " " : table->CaptionText();
    // The caption needs room for a caption-height-wide box, the buttons, both borders, the bold
    // text and 2 pixels.
    const int captionWidth = table->CaptionHeight() + TQBTable::ButtonsWidth() +
                             2 * TQBTable::BorderWidth() +
                             QFontMetrics(bold).horizontalAdvance(caption) + 2;
    // Rows show their names whole where a moderate width allows it.
    int rowsWidth = 0;
    const QFontMetrics metrics(font());
    const bool showTypes = FOptions.testFlag(qboShowFieldTypes);
    for (int i = 0; i < table->ItemCount(); ++i) {
        const TQBListItem& item = table->Item(i);
        QString text = " " + QString::fromStdString(item.Name);
        if (showTypes)
            text += " (" + FieldTypeDisplayName(item.DataType) + ")";
        rowsWidth = std::max(rowsWidth, metrics.horizontalAdvance(text));
    }
    // This adds the mark cell (one row height), the 16-pixel type glyph, border and margin on both
    // sides, the scroll bar and 4 pixels, as PaintRows lays a row out.
    rowsWidth += table->RowHeight() + 16 + 2 * (TQBTable::BorderWidth() + TQBTable::Margin()) +
                 TQBTable::ScrollBarWidth() + 4;
    // The rows' wish is capped at 280 with types or 220 without. For example, rows needing 310, a
    // caption of 150 and width 100 give 220 when types are hidden.
    const int width =
        std::max({table->Width(), captionWidth, std::min(rowsWidth, showTypes ? 280 : 220)});

    QRect rect(table->Left(), table->Top(), width, table->Height());
    bool expanded = true;
    const auto arrangement =
        std::find_if(FArrangements.begin(), FArrangements.end(),
                     [&table](const TQBObjectArrangement& a) { return a.Key == table->Key(); });
    // A place saved by ClearCanvas under the same key restores position, size and expansion;
    // otherwise the window starts 50 right and 20 down of its own place.
    if (arrangement != FArrangements.end()) {
        rect = QRect(arrangement->Left, arrangement->Top, arrangement->Width, arrangement->Height);
        expanded = arrangement->Expanded;
    } else {
        rect.translate(50, 20);
    }
    if (autoPlace) {
        // The window moves right of the first window it overlaps and the scan restarts; it only
        // ever moves sideways.
        for (bool moved = true; moved;) {
            moved = false;
            for (const auto& window : FTableWindows)
                if (rect.intersects(window->Bounds())) {
                    rect.moveLeft(window->Left() + window->Width() + 10);
                    moved = true;
                    break;
                }
        }
    } else {
        rect.moveTopLeft(position);
    }
    // Negative coordinates are clamped to the canvas's top-left.
    rect.moveTopLeft(QPoint(std::max(0, rect.left()), std::max(0, rect.top())));

    TQBTable* window = table.get();
    // Insertion at index 0 makes it front-most before SetBounds and SetExpanded report to the
    // canvas.
    FTableWindows.insert(FTableWindows.begin(), std::move(table));
    window->SetBounds(rect);
    window->SetExpanded(expanded);
    RepaintCanvas(window->Bounds());
    Q_EMIT TableAdded(window);
    SelectObject(window);
    return window;
}

bool TQBWorkArea::RemoveTable(TQBTable& table) {
    bool accept = true;
    if (OnAddRemoveTable)
        OnAddRemoveTable(table, qbaRemove, accept);
    if (!accept)
        return false;
    // Deleting keeps UpdateRowsScrollBar from giving the bar to this window. Checked fields are
    // then cleared, so each sends FieldCheckChanged before TableRemoved.
    table.SetDeleting();
    for (int i = 0; i < table.ItemCount(); ++i)
        if (table.Item(i).IsField() && table.Item(i).Checked)
            table.SetChecked(table.Item(i), false);
    Q_EMIT TableRemoved(&table);

    // Links, pointers, editors and a link drag that refer to the window are dropped before the
    // vector destroys it; the reference is dead after erase.
    RemoveLinksOf(table);
    ForgetObject(&table);
    if (FAliasWindow == &table) {
        FAliasWindow = nullptr;
        FAliasEditor->hide();
    }
    if (FSearchWindow == &table) {
        FSearchWindow = nullptr;
        FSearchBox->hide();
    }
    if (FLinkDragSource == &table)
        CancelLinkDrag();
    // The old place is repainted while the reference is still valid.
    RepaintCanvas(table.Bounds());
    const auto it = std::find_if(FTableWindows.begin(), FTableWindows.end(),
                                 [&table](const auto& window) { return window.get() == &table; });
    if (it != FTableWindows.end())
        FTableWindows.erase(it);
    UpdateRowsScrollBar();
    return true;
}

void TQBWorkArea::ForgetObject(TQBFloatObject* object) {
    if (FHoverObject == object) {
        FHoverObject = nullptr;
        FHoverCode = 0;
    }
    if (FPressObject == object)
        FPressObject = nullptr;
    if (FSelectedObject == object) {
        // The object is told it is no longer selected before the pointer is dropped.
        object->SetSelected(false);
        FSelectedObject = nullptr;
    }
    if (FScrollBarWindow == object) {
        FScrollBarWindow = nullptr;
        FRowsScrollBar->hide();
    }
}

void TQBWorkArea::ClearCanvas() {
    HideHint();
    CancelLinkDrag();
    FRowsScrollBar->hide();
    FScrollBarWindow = nullptr;
    FAliasWindow = nullptr;
    FAliasEditor->hide();
    FSearchWindow = nullptr;
    FSearchBox->hide();
    FSelectedObject = nullptr;
    FHoverObject = nullptr;
    FHoverCode = 0;
    FPressObject = nullptr;
    FHighlightedItem = nullptr;
    FDropTarget = nullptr;
    FLinkList.clear();
    FJoinList.clear();
    // The saved places are replaced by the current windows' places, so a table added again with
    // the same key gets its old place and size back.
    FArrangements.clear();
    for (const auto& window : FTableWindows)
        FArrangements.push_back({window->Key(), window->Left(), window->Top(), window->Width(),
                                 window->Height(), window->Expanded()});
    FTableWindows.clear();
    if (!FPaintLocked)
        viewport()->update();
    Q_EMIT LinksChanged();
}

void TQBWorkArea::BringToFront(TQBTable& table) {
    const auto it = std::find_if(FTableWindows.begin(), FTableWindows.end(),
                                 [&table](const auto& window) { return window.get() == &table; });
    if (it == FTableWindows.end() || it == FTableWindows.begin())
        return;
    // rotate moves the window to index 0 and keeps the rest in order: [A, B, C] bringing C forward
    // becomes [C, A, B].
    std::rotate(FTableWindows.begin(), it, it + 1);
    RepaintCanvas(table.Bounds());
}

TQBTable* TQBWorkArea::WindowOf(TQBFloatObject* object) const {
    // Gives nullptr for null and for objects that are not table windows, such as links.
    return dynamic_cast<TQBTable*>(object);
}

void TQBWorkArea::SelectObject(TQBFloatObject* object) {
    // Reselecting the same object does nothing, so it is not brought to the front again.
    if (object == FSelectedObject)
        return;
    if (FSelectedObject)
        FSelectedObject->SetSelected(false);
    FSelectedObject = object;
    if (object) {
        object->SetSelected(true);
        if (TQBTable* table = WindowOf(object))
            BringToFront(*table);
    }
    // The search box belongs to one window; selecting anything else closes it.
    if (FSearchWindow && FSearchWindow != object) {
        FSearchWindow = nullptr;
        FSearchBox->hide();
    }
    UpdateRowsScrollBar();
}

// --- geometry services --------------------------------------------------------------------------

void TQBWorkArea::UpdateLinksOf(TQBTable& table, QRegion& dirty) {
    for (const auto& link : FLinkList) {
        if (link->Item1().Table != &table && link->Item2().Table != &table)
            continue;
        // The link's region is added before and after re-routing, so both the old and the new line
        // are repainted.
        dirty += link->LinkRegion(0);
        link->UpdateGeometry();
        dirty += link->LinkRegion(0);
    }
}

void TQBWorkArea::WindowGeometryChanged(TQBTable& table, const QRect& oldBounds) {
    QRegion dirty(oldBounds);
    dirty += table.Bounds();
    UpdateLinksOf(table, dirty);
    RepaintCanvas(dirty);
    if (FAliasWindow == &table)
        FAliasEditor->setGeometry(CanvasToClient(table.CaptionTextRect().translated(0, 1)));
    if (FSearchWindow == &table)
        FSearchBox->move(CanvasToClient(QPoint(table.Left(), table.Top() + 1)));
    if (&table == FSelectedObject || &table == FScrollBarWindow)
        UpdateRowsScrollBar();
}

void TQBWorkArea::RowsScrolled(TQBTable& table) {
    QRegion dirty;
    UpdateLinksOf(table, dirty);
    RepaintCanvas(dirty);
    if (&table == FScrollBarWindow) {
        // The blocker keeps setValue from firing valueChanged, which would call SetTopIndex again.
        const QSignalBlocker blocker(FRowsScrollBar);
        FRowsScrollBar->setValue(table.TopIndex());
    }
}

void TQBWorkArea::UpdateRowsScrollBar() {
    TQBTable* table = WindowOf(FSelectedObject);
    if (!table || !table->NeedsScrollBar() || table->Deleting()) {
        FScrollBarWindow = nullptr;
        FRowsScrollBar->hide();
        return;
    }
    FScrollBarWindow = table;
    const QRect rows = table->RowsRect();
    // The bar sits at the right edge of the rows area and spans its full height.
    const QRect place(rows.left() + rows.width() - TQBTable::ScrollBarWidth(), rows.top(),
                      TQBTable::ScrollBarWidth(), rows.height());
    const QSignalBlocker blocker(FRowsScrollBar);
    // With 30 rows and 12 visible, the range is 0 to 18 and the page step is 11.
    FRowsScrollBar->setRange(0, table->ItemCount() - table->VisibleRows());
    FRowsScrollBar->setPageStep(std::max(1, table->VisibleRows() - 1));
    FRowsScrollBar->setValue(table->TopIndex());
    FRowsScrollBar->setGeometry(CanvasToClient(place));
    FRowsScrollBar->show();
}

void TQBWorkArea::FieldChecked(TQBTable& table, TQBListItem& item) {
    Q_EMIT FieldCheckChanged(&table, &item);
}

void TQBWorkArea::RaiseEnterProcParameter(TQBTable& table, TQBListItem& item) {
    // The handler may change the row's value, null flag or mark, so the row is repainted whatever
    // it did.
    if (OnEnterProcParameter)
        OnEnterProcParameter(table, item);
    table.InvalidateRows();
    RepaintCanvas(table.RowRect(table.IndexOf(&item)));
    if (!FParser)
        return;
    // The model keeps the value the handler gave, for the procedure's argument list. The
    // window's own reference comes first: the same procedure may be called twice.
    TQBTableDef* model = FParser->Tables().FindByAlias(table.Key());
    if (!model)
        model = FParser->Tables().FindByTableName(table.TableName());
    if (!model)
        return;
    // The field is looked up by the row's name and treated as a TQBFieldDef.
    auto* field = static_cast<TQBFieldDef*>(model->Fields().FindByText(item.Name));
    if (!field)
        return;
    // An unset value leaves the field as a parameter reference; otherwise it is either SQL NULL or
    // the row's value.
    if (std::holds_alternative<std::monostate>(item.Value))
        field->SetValue(TQBValue()); // still a parameter reference
    else
        field->SetValue(item.IsNull ? TQBValue(nullptr) : item.Value);
}

void TQBWorkArea::ShowError(const QString& message) {
    // A modal error box titled with the application's display name.
    QMessageBox::critical(this, QApplication::applicationDisplayName(), message);
}

// --- aliases ------------------------------------------------------------------------------------

void TQBWorkArea::ApplyAlias(TQBTable& table, const QString& text) {
    std::string alias = text.toStdString();
    // Keys of other windows are compared exactly.
    auto clashes = [this, &table](const std::string& key) {
        for (const auto& window : FTableWindows)
            if (window.get() != &table && window->Key() == key)
                return true;
        return false;
    };
    // The typed text is checked as given, then again after a name-equal alias is cleared and dots
    // are removed. Typing "O.RD" stores "ORD" and fails if another window is keyed "ORD"; typing
    // the table name clears the alias.
    if (clashes(alias))
        throw std::runtime_error("Table with alias " + alias + " already exists");
    if (alias == table.TableName())
        alias.clear();
    std::erase(alias, '.');
    // Without its dots the alias may name another window after all.
    const std::string newKey = Trim(alias).empty() ? table.TableName() : alias;
    if (clashes(newKey))
        throw std::runtime_error("Table with alias " + newKey + " already exists");
    // An unchanged alias causes no repaint and no signal.
    if (alias == table.Alias())
        return;
    const std::string oldKey = table.Key();
    table.SetAlias(alias);
    RepaintCanvas(table.CaptionRect());
    // The signal carries the old key, so listeners can find what referred to it.
    Q_EMIT AliasChanged(&table, QString::fromStdString(oldKey));
}

void TQBWorkArea::OpenAliasEditor(TQBTable& table) {
    SelectObject(&table);
    FAliasWindow = &table;
    QPalette palette = FAliasEditor->palette();
    palette.setColor(QPalette::Base, FPalette.ActiveCaption);
    palette.setColor(QPalette::Text, FPalette.ActiveCaptionText);
    FAliasEditor->setPalette(palette);
    QFont bold = font();
    bold.setBold(true);
    FAliasEditor->setFont(bold);
    FAliasEditor->setGeometry(CanvasToClient(table.CaptionTextRect().translated(0, 1)));
    // The editor starts with the current key (alias or table name), all selected so typing
    // replaces it.
    FAliasEditor->setText(QString::fromStdString(table.Key()));
    FAliasEditor->selectAll();
    FAliasEditor->show();
    FAliasEditor->setFocus();
}

void TQBWorkArea::CommitAliasEditor() {
    FinishAliasEditing(true);
}

void TQBWorkArea::FinishAliasEditing(bool apply) {
    TQBTable* table = FAliasWindow;
    if (!table)
        return;
    // FAliasWindow is cleared before hide: the focus loss that hiding may cause comes back here
    // and stops at the null check.
    FAliasWindow = nullptr;
    FAliasEditor->hide();
    setFocus();
    if (!apply)
        return;
    try {
        // A refused alias is reported and the window keeps its old one.
        ApplyAlias(*table, FAliasEditor->text());
    } catch (const std::exception& error) {
        ShowError(QString::fromStdString(error.what()));
    }
}

bool TQBWorkArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FAliasEditor) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FinishAliasEditing(true);
                return true;
            }
            if (key == Qt::Key_Escape) {
                FinishAliasEditing(false);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Losing focus commits the text, and the event is still passed on.
            FinishAliasEditing(true);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// --- incremental search -------------------------------------------------------------------------

void TQBWorkArea::StartSearch(TQBTable& table, const QString& text) {
    SelectObject(&table);
    FSearchWindow = &table;
    const QPalette::ColorRole role = QPalette::Base;
    QPalette palette = FSearchBox->palette();
    palette.setColor(role, FPalette.WorkSpace);
    FSearchBox->setPalette(palette);
    FSearchBox->move(CanvasToClient(QPoint(table.Left(), table.Top() + 1)));
    // A non-empty FLastKeyText takes precedence over the text passed in.
    FSearchBox->setText(FLastKeyText.isEmpty() ? text : FLastKeyText);
    FSearchBox->FitWidth();
    FSearchBox->show();
    FSearchBox->raise();
    FSearchBox->setFocus();
    // Key 0 matches no closing key, so this runs the search once for the starting text.
    SearchKeyReleased(0);
}

void TQBWorkArea::SearchTextEdited(const QString& text) {
    // Deleting all the text closes the search and gives focus back to the canvas.
    if (text.isEmpty() && FSearchBox->isVisible()) {
        FSearchBox->hide();
        FSearchWindow = nullptr;
        setFocus();
    }
}

void TQBWorkArea::SearchKeyReleased(int key) {
    // Confirm, cancel and navigation keys close the box and return focus to the canvas without
    // searching.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        FSearchBox->hide();
        FSearchWindow = nullptr;
        setFocus();
        return;
    default:
        break;
    }
    if (!FSearchWindow || FSearchBox->text().isEmpty())
        return;
    // Both sides are upper-cased, so the match ignores case. The first row from the top that
    // starts with the text is focused, so "ord" picks whichever of ORDER_ID and ORDERS comes
    // first; with no match the focus stays.
    const std::string wanted = UpperCase(FSearchBox->text().toStdString());
    for (int i = 0; i < FSearchWindow->ItemCount(); ++i)
        if (UpperCase(FSearchWindow->Item(i).Name).starts_with(wanted)) {
            FSearchWindow->SetFocusedIndex(i);
            return;
        }
}

} // namespace orv::qb::ui
