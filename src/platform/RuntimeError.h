#pragma once

#include <QString>

#include <stdexcept>

// A runtime error with the classic error numbers the error box shows.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const QString& description);

    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

namespace ErrorNumber {
constexpr int InvalidArgument = 5;
constexpr int Overflow = 6;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int ApplicationDefined = 51; // anything thrown that carries no number of its own
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidPicture = 481;
constexpr int DialogBufferTooSmall = 20476;
} // namespace ErrorNumber

// The usual wording for an error number ("Type mismatch", "Overflow", ...).
QString standardErrorDescription(int number);

// Throws a RuntimeError with the usual wording, or with the given one.
[[noreturn]] void raiseError(int number, const QString& description = {});
