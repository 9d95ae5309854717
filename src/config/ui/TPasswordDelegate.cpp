/*
 * Supplies each edited cell with a frameless QLineEdit in password echo mode. The delegate owns
 * one proxy style that masks every typed character with a star and never shows it unmasked, even
 * for a moment.
 */
#include "config/ui/TPasswordDelegate.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace orv::config::ui {

namespace {

// The platform's password mask character varies (bullets, dots); this one is the star.
class TStarMaskStyle : public QProxyStyle {
public:
    // Only the two password hints are answered here; every other hint goes to the proxied base
    // style, so the editor otherwise looks as that style draws it.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return '*';
        if (hint == QStyle::SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TPasswordDelegate::TPasswordDelegate(QObject* parent)
    : QStyledItemDelegate(parent), style_(std::make_unique<TStarMaskStyle>()) {}

TPasswordDelegate::~TPasswordDelegate() = default;

QWidget* TPasswordDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("PasswordEditor"));
    // setStyle does not take ownership, so style_ must outlive every editor this delegate creates.
    editor->setStyle(style_.get());
    editor->setEchoMode(QLineEdit::Password);
    editor->setFrame(false);
    return editor;
}

} // namespace orv::config::ui
