#pragma once
// The query selection dialog: chooses the saved query of a new cube, its parameter values
// and the databases to load from. Everything the user changes is stored at once; the
// caller finds the chosen query as the current row of the queries cursor.

#include <QDialog>

class QPushButton;
class QSplitter;

namespace orv::config {
class TApplicationData;
}

namespace orv::config::ui {

class TConfigGrid;
class TConfigNavigator;

class TFQuerySelection : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 444;
    static constexpr int kHeight = 353;

    explicit TFQuerySelection(TApplicationData& data, QWidget* parent = nullptr);

    TConfigGrid* cxGridQueriesList = nullptr;    // child
    TConfigGrid* cxGridParams = nullptr;         // child
    TConfigNavigator* NavigatorParams = nullptr; // child
    TConfigGrid* cxGridDatabases = nullptr;      // child
    QSplitter* SplitterUpper = nullptr;          // child: queries | parameters
    QSplitter* SplitterLower = nullptr;          // child: upper area / databases
    QPushButton* btnOk = nullptr;                // child
    QPushButton* btnCancel = nullptr;            // child

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TApplicationData& data_;
};

} // namespace orv::config::ui
