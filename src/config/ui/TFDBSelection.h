#pragma once
// The database list dialog: edits the source databases. Created once, hidden between uses.

#include <QDialog>

class QPushButton;

namespace orv::config {
class TApplicationData;
}

namespace orv::config::ui {

class TConfigGrid;
class TConfigNavigator;

class TFDBSelection : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 566;
    static constexpr int kHeight = 295;

    explicit TFDBSelection(TApplicationData& data, QWidget* parent = nullptr);

    TConfigGrid* cxGridDatabases = nullptr; // child
    TConfigNavigator* Navigator = nullptr;  // child
    QPushButton* btnClose = nullptr;        // child

    // Closing posts the row being edited first; a refused row keeps the dialog open.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace orv::config::ui
