#!/usr/bin/env bash
# Engines must stay free of Qt Widgets (and of Qt GUI), so that they build and test headless
# and the command-line companion never pulls in a windowing system. A subsystem's windows live
# in its ui/ subfolder, a library of their own that the engine never links.
set -euo pipefail
cd "$(dirname "$0")/.."
engines=(src/text src/firebird src/config src/memtable src/pivot src/querybuilder src/cube src/cli)
pattern='#include[[:space:]]*[<"](QtWidgets/|QtGui/|QWidget|QApplication|QGuiApplication|QPainter|QColor|QFont|QPixmap|QImage)'
if hits=$(grep -rnE --exclude-dir=ui "$pattern" "${engines[@]}" 2>/dev/null); then
    echo "Engine code includes GUI headers:"
    echo "$hits"
    exit 1
fi
if hits=$(grep -rnE 'Qt6::(Widgets|Gui)' "${engines[@]/%//CMakeLists.txt}" 2>/dev/null); then
    echo "Engine libraries link Qt GUI modules:"
    echo "$hits"
    exit 1
fi
echo "Engine layout clean"
