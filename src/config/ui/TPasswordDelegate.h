#pragma once
// Edits a password cell: what is typed shows as "*" characters.

#include <QStyledItemDelegate>
#include <memory>

class QProxyStyle;

namespace orv::config::ui {

class TPasswordDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TPasswordDelegate(QObject* parent = nullptr);
    ~TPasswordDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    std::unique_ptr<QProxyStyle> style_; // shared by the editors, which never own a style
};

} // namespace orv::config::ui
