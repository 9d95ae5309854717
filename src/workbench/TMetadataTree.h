#pragma once
// The metadata tree of the workbench: roots "Tables", "Views" and "Procedures" with the
// database's object names below them. Object nodes can be dragged onto the builder; a
// double-click or Enter on one asks for it to be added there.

#include <QTreeWidget>

namespace orv::workbench {

struct TDatabaseObjects;

class TMetadataTree : public QTreeWidget {
    Q_OBJECT
public:
    // The drag data an object node carries: its name, UTF-8.
    static constexpr const char* kObjectMimeType = "application/x-orvalon-database-object";

    enum TImage { imTable = 0, imView = 1, imProcedure = 2 };

    explicit TMetadataTree(QWidget* parent = nullptr);

    // Replaces the whole tree, without repainting in between.
    void Fill(const TDatabaseObjects& objects);
    void Empty();

    // The selected node when it is an object node (a child of a root), else null.
    QTreeWidgetItem* SelectedObject() const;
    QTreeWidgetItem* Root(TImage root) const;
    static QIcon Image(TImage image);

Q_SIGNALS:
    // Double-click or Enter on a node; the receiver checks it is an object node.
    void ObjectActivated();

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace orv::workbench
