#pragma once
// QScintilla's headers use the plain signals/slots words, which this project switches off
// (QT_NO_KEYWORDS); they are lent to it for these includes only.

#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots
