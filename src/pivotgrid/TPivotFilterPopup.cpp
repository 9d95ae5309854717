/*
 * Builds the filter popup from a search box, a checklist view over TPivotFilterValuesModel, two
 * selection buttons and OK / Cancel. Search text goes straight to the model, and the selection
 * buttons set the check marks of only the rows the search leaves. OK emits Accepted before
 * closing, and every other way out closes without it.
 */
#include "pivotgrid/TPivotFilterPopup.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace orv::pivotgrid {

TPivotFilterPopup::TPivotFilterPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup), model_(new TPivotFilterValuesModel(this)),
      search_(new QLineEdit(this)), list_(new QListView(this)),
      selectAll_(new QPushButton(tr("Select All"), this)),
      selectNone_(new QPushButton(tr("Select None"), this)), ok_(new QPushButton(tr("OK"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)) {
    // The popup is deleted after any close: OK, Cancel, Escape or a click outside. The grid builds
    // a new one for each opening.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    search_->setPlaceholderText(tr("Search"));
    search_->setClearButtonEnabled(true);
    list_->setModel(model_);
    // Fields can have hundreds of thousands of values; equal rows keep the list fast.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* selection = new QHBoxLayout;
    selection->addWidget(selectAll_);
    selection->addWidget(selectNone_);
    selection->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(search_);
    layout->addWidget(list_, 1);
    layout->addLayout(selection);
    layout->addLayout(buttons);
    ok_->setDefault(true);
    resize(260, 320);

    connect(search_, &QLineEdit::textChanged, model_, &TPivotFilterValuesModel::SetSearchText);
    connect(selectAll_, &QPushButton::clicked, this, [this] { model_->SetVisibleChecked(true); });
    connect(selectNone_, &QPushButton::clicked, this, [this] { model_->SetVisibleChecked(false); });
    // Accepted is emitted before close, so its handlers can still read the model while the popup
    // exists.
    connect(ok_, &QPushButton::clicked, this, [this] {
        Q_EMIT Accepted();
        close();
    });
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
    // Focusing the popup puts the text cursor in the search box.
    setFocusProxy(search_);
}

void TPivotFilterPopup::SetValues(std::vector<TPivotFieldValue> values) {
    model_->SetValues(std::move(values));
}

void TPivotFilterPopup::PopupAt(const QRect& anchor) {
    // Opens one pixel below the anchor, then shifts sideways to stay within the screen's available
    // area. Example: available x 0 to 1919, width 260, anchor at x 1800 gives x = 1919 - 260 + 1 =
    // 1660.
    QPoint at = anchor.bottomLeft() + QPoint(0, 1);
    if (const QScreen* screen = QGuiApplication::screenAt(anchor.center())) {
        const QRect available = screen->availableGeometry();
        at.setX(std::clamp(at.x(), available.left(), available.right() - width() + 1));
        // When the bottom would pass the screen's edge, the popup goes above the anchor instead,
        // but never above the top of the available area.
        if (at.y() + height() > available.bottom() + 1)
            at.setY(std::max(available.top(), anchor.top() - height() - 1));
    }
    move(at);
    show();
    search_->setFocus(Qt::PopupFocusReason);
}

// Escape closes without Accepted. Return and Enter go through the OK button's click, so they
// behave exactly as pressing OK.
void TPivotFilterPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ok_->click();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

} // namespace orv::pivotgrid
