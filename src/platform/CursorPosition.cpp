/*
 * The pointer position comes from a replaceable function held in a function-local static; it
 * starts as QCursor::pos and goes back to it when cleared.
 */
#include "CursorPosition.h"

#include <QCursor>

namespace {
QPoint realCursorPosition() {
    return QCursor::pos();
}

std::function<QPoint()>& source() {
    static std::function<QPoint()> s = realCursorPosition;
    return s;
}
} // namespace

QPoint cursorScreenPosition() {
    return source()();
}

void setCursorPositionSource(std::function<QPoint()> s) {
    source() = s ? std::move(s) : realCursorPosition;
}
