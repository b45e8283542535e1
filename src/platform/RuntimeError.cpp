/*
 * Builds the program's numbered runtime errors. The constructor keeps the number and the text, and
 * also hands the text to std::runtime_error so that what() carries it. raiseError fills in the
 * usual wording from standardErrorDescription whenever no text is given.
 */
#include "RuntimeError.h"

RuntimeError::RuntimeError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}

#include <QCoreApplication>

// Every text goes through translate under the context "RuntimeError". Numbers without a case of
// their own, such as 51, 75 or 481, get the generic wording.
QString standardErrorDescription(int number) {
    switch (number) {
    case ErrorNumber::InvalidArgument:
        return QCoreApplication::translate("RuntimeError", "Invalid procedure call or argument");
    case ErrorNumber::Overflow:
        return QCoreApplication::translate("RuntimeError", "Overflow");
    case ErrorNumber::DivisionByZero:
        return QCoreApplication::translate("RuntimeError", "Division by zero");
    case ErrorNumber::TypeMismatch:
        return QCoreApplication::translate("RuntimeError", "Type mismatch");
    case ErrorNumber::FileNotFound:
        return QCoreApplication::translate("RuntimeError", "File not found");
    case ErrorNumber::PermissionDenied:
        return QCoreApplication::translate("RuntimeError", "Permission denied");
    case ErrorNumber::PathNotFound:
        return QCoreApplication::translate("RuntimeError", "Path not found");
    case ErrorNumber::DialogBufferTooSmall:
        return QCoreApplication::translate(
            "RuntimeError", "The file name buffer is too small for the selected names");
    default:
        return QCoreApplication::translate("RuntimeError",
                                           "Application-defined or object-defined error");
    }
}

void raiseError(int number, const QString& description) {
    // An empty description counts as none given, so raiseError(13) throws with "Type mismatch".
    throw RuntimeError(number,
                       description.isEmpty() ? standardErrorDescription(number) : description);
}
