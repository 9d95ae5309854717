#pragma once

#include <QIcon>

// The builder's 16 x 16 images of a table ("TABLEBMP") and of a field ("FIELDBMP"), drawn with
// the painter so they follow the screen's scale.
namespace orv::qb::ui {

QIcon TableImage();
QIcon FieldImage();

} // namespace orv::qb::ui
