#pragma once
// The field customization dialog: a data field's summary kind and display format (Custom
// Summary mode), or a row or column field's custom totals (Custom Totals mode). It edits the
// cube's layout and custom-totals tables only; the main window copies the outcome into the
// pivot definition when the dialog answers OK. Created once and hidden between showings.

#include <QDialog>
#include <QStringList>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace orv::cube {
class TCubeDocument;
}

namespace orv::cube::ui {

class TFFieldCustomization : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kSummaryHeight = 152;
    static constexpr int kTotalsHeight = 253;

    // The document must outlive the dialog.
    explicit TFFieldCustomization(TCubeDocument& document, QWidget* parent = nullptr);

    // Set before each showing: the mode, and the lists the chooser is filled from (the
    // captions of the row and column fields, and of the data fields).
    void SetCustomSummaryMode(bool on) { FCustomSummaryMode = on; }
    bool CustomSummaryMode() const { return FCustomSummaryMode; }
    void SetFieldLists(QStringList sortFields, QStringList summaryFields);

    // The layout table's current row is the field chosen last in the chooser. False while
    // nothing was chosen during this showing, or the last choice was not found: then that
    // row belongs to no choice of the user and must not be applied.
    bool FieldChosen() const { return FFieldChosen; }

    QLabel* Label1 = nullptr;                       // child
    QComboBox* cxComboBoxFieldList = nullptr;       // child
    QPushButton* cxButton1 = nullptr;               // child, "OK"
    QPushButton* cxButton2 = nullptr;               // child, "Cancel"
    QWidget* PanelCustomTotals = nullptr;           // child
    QWidget* PanelCustomSummary = nullptr;          // child
    QListWidget* cxListBoxAvaiableTotals = nullptr; // child
    QPushButton* btnAddAll = nullptr;               // child, ">>"
    QPushButton* btnAddOne = nullptr;               // child, ">"
    QPushButton* btnRemoveOne = nullptr;            // child, "<"
    QPushButton* btnRemoveAll = nullptr;            // child, "<<"
    QTableWidget* DBGrid1 = nullptr;                // child, the assigned totals
    QLineEdit* edtCaption = nullptr;                // child
    QLineEdit* edtTotalDisplayFormat = nullptr;     // child
    QComboBox* cxComboBoxSummaryType = nullptr;     // child
    QLineEdit* edtDisplayFormat = nullptr;          // child

    QAction* ActionAddOne = nullptr;     // child
    QAction* ActionRemoveOne = nullptr;  // child
    QAction* ActionRemoveAll = nullptr;  // child
    QAction* ActionFormOK = nullptr;     // child
    QAction* ActionFormCancel = nullptr; // child

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void CreateTotalsPanel();
    void CreateSummaryPanel();
    void FormShow();
    void cxComboBoxFieldListPropertiesChange();
    void ActionAddOneExecute();
    void ActionRemoveOneExecute();
    void ActionRemoveAllExecute();
    void DBGrid1CurrentRowChanged();
    void edtCaptionEdited(const QString& text);
    void edtTotalDisplayFormatEdited(const QString& text);
    void cxComboBoxSummaryTypeActivated(int index);
    void edtDisplayFormatEdited(const QString& text);

    // Refills the assigned totals from the custom-totals table, marking its current row.
    void ShowAssignedTotals();
    // The bound controls show the current layout row and custom-total row.
    void ShowFieldDef();
    void ShowCurrentTotal();
    void UpdateEnabling();
    void StoreTotalText(const char* column, const QString& text);
    void StoreFieldDefText(const char* column, const QString& text);

    TCubeDocument& FDocument;
    bool FCustomSummaryMode = false;
    bool FFieldChosen = false;
    bool FShowing = false; // the controls are being filled: their handlers write nothing
    QStringList FSortFields;
    QStringList FSummaryFields;
};

} // namespace orv::cube::ui
