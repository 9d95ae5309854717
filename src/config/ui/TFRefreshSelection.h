#pragma once
// The refresh dialog: for the query of the current cube (made current by the caller), the
// databases to reload and the parameter values.

#include <QDialog>

class QPushButton;
class QSplitter;

namespace orv::config {
class TApplicationData;
}

namespace orv::config::ui {

class TConfigGrid;
class TConfigNavigator;

class TFRefreshSelection : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 465;
    static constexpr int kHeight = 328;

    explicit TFRefreshSelection(TApplicationData& data, QWidget* parent = nullptr);

    TConfigGrid* cxGridDatabases = nullptr;      // child
    TConfigGrid* cxGridParams = nullptr;         // child
    TConfigNavigator* NavigatorParams = nullptr; // child
    QSplitter* Splitter = nullptr;               // child
    QPushButton* btnOk = nullptr;                // child
    QPushButton* btnCancel = nullptr;            // child

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace orv::config::ui
