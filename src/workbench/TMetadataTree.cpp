/*
 * Shows the source database's tables, views and procedures as a one-column tree under three roots
 * whose captions carry their child counts. Fill rebuilds the whole tree from a TDatabaseObjects,
 * and Empty removes everything. Only child items can be selected as objects or dragged, and a drag
 * carries the item's name as UTF-8 under kObjectMimeType. Double click and Enter both emit
 * ObjectActivated. Image and Root index by the TImage value, so they match the order in which Fill
 * adds the roots only while that enum lists table, view and procedure from zero.
 */
#include "workbench/TMetadataTree.h"

#include "workbench/DatabaseObjects.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

namespace orv::workbench {

namespace {

// Draws each icon in code on a transparent 16 by 16 pixmap.
QPixmap DrawImage(TMetadataTree::TImage image) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (image) {
    case TMetadataTree::imTable:
    case TMetadataTree::imView: {
        // A small grid; a view's header is green instead of blue.
        p.fillRect(1, 2, 14, 12, Qt::white);
        p.fillRect(1, 2, 14, 3,
                   image == TMetadataTree::imTable ? QColor(40, 90, 170) : QColor(40, 140, 70));
        p.setPen(QColor(90, 90, 90));
        p.drawRect(1, 2, 13, 11);
        p.drawLine(1, 8, 14, 8);
        p.drawLine(1, 11, 14, 11);
        p.drawLine(6, 5, 6, 13);
        break;
    }
    case TMetadataTree::imProcedure: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 130, 30));
        p.setPen(QColor(120, 70, 10));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(6, 5), QPointF(11, 8));
        p.drawLine(QPointF(11, 8), QPointF(6, 11));
        break;
    }
    }
    return pixmap;
}

// Roots are not drag-enabled, so only objects can be dragged out of the tree.
QTreeWidgetItem* MakeRoot(TMetadataTree::TImage image, const QString& caption) {
    auto* root = new QTreeWidgetItem(QStringList{caption});
    root->setIcon(0, TMetadataTree::Image(image));
    root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return root;
}

// All children are added in one batch, and the caption is then recounted: twelve views give "Views
// (12)".
void AddChildren(QTreeWidgetItem* root, TMetadataTree::TImage image,
                 const std::vector<std::string>& names, const QString& captionFormat) {
    const QIcon icon = TMetadataTree::Image(image);
    QList<QTreeWidgetItem*> children;
    children.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& name : names) {
        auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(name)});
        item->setIcon(0, icon);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        children.append(item);
    }
    root->addChildren(children);
    root->setText(0, captionFormat.arg(root->childCount()));
}

} // namespace

TMetadataTree::TMetadataTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setUniformRowHeights(true); // thousands of rows lay out without measuring each
    header()->setStretchLastSection(true);
    // A double click on any item, a root included, emits ObjectActivated.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { Q_EMIT ObjectActivated(); });
}

// The static icons are built on the first call and shared by every later one; building a QPixmap
// needs the application object to exist.
QIcon TMetadataTree::Image(TImage image) {
    static const QIcon images[] = {QIcon(DrawImage(imTable)), QIcon(DrawImage(imView)),
                                   QIcon(DrawImage(imProcedure))};
    return images[image];
}

void TMetadataTree::Fill(const TDatabaseObjects& objects) {
    // Repainting is paused while the old items are dropped and the new ones added.
    setUpdatesEnabled(false);
    clear();
    QTreeWidgetItem* tables = MakeRoot(imTable, tr("Tables"));
    QTreeWidgetItem* views = MakeRoot(imView, tr("Views"));
    QTreeWidgetItem* procedures = MakeRoot(imProcedure, tr("Procedures"));
    AddChildren(tables, imTable, objects.tables, tr("Tables (%1)"));
    AddChildren(views, imView, objects.views, tr("Views (%1)"));
    AddChildren(procedures, imProcedure, objects.procedures, tr("Procedures (%1)"));
    addTopLevelItems({tables, views, procedures});
    setUpdatesEnabled(true);
}

void TMetadataTree::Empty() {
    clear();
}

// Only the first selected item is looked at, and the tree allows a single selection.
QTreeWidgetItem* TMetadataTree::SelectedObject() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty() || !selected.front()->parent())
        return nullptr;
    return selected.front();
}

QTreeWidgetItem* TMetadataTree::Root(TImage root) const {
    return topLevelItem(static_cast<int>(root));
}

QMimeData* TMetadataTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    // With no items, or a root as the first item, no MIME data is returned and no drag starts.
    if (items.isEmpty() || !items.front()->parent())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QLatin1String(kObjectMimeType), items.front()->text(0).toUtf8());
    return data;
}

QStringList TMetadataTree::mimeTypes() const {
    return {QLatin1String(kObjectMimeType)};
}

void TMetadataTree::keyPressEvent(QKeyEvent* event) {
    // Return and Enter are consumed here and not passed on to QTreeWidget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT ObjectActivated();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace orv::workbench
