#pragma once

#include <QString>

#include <functional>

class Dialogs;
class RuntimeError;

// Where the error box asks the user to send a screenshot.
inline const QString kSupportAddress = QStringLiteral("support@brindlewick.org");

// The "Application Error" box text: description, CR LF, where it happened, CR CR, the request.
// Where is a trap's tag followed by "at line N", or the place a guarded body names.
QString errorBoxText(const QString& description, const QString& place);

// The numbered-statement trap of a handler. Each statement runs through at() or test(); an
// error shows the "Application Error" box naming the tag and the statement's line, and the
// handler goes on with its next statement. An error in an if-test counts as true, so the
// branch runs.
class ErrorTrap {
public:
    ErrorTrap(Dialogs& dialogs, QString tag) : m_dialogs(dialogs), m_tag(std::move(tag)) {}

    // Returns true when the statement ran without an error.
    bool at(int line, const std::function<void()>& statement);
    bool test(int line, const std::function<bool()>& condition);

    // A filter that sees every error first; when it returns true the error is taken care of
    // and the handler ends: every later statement is skipped.
    void setFilter(std::function<bool(const RuntimeError&)> filter) {
        m_filter = std::move(filter);
    }
    bool stopped() const { return m_stopped; }

private:
    void report(const RuntimeError& error);

    Dialogs& m_dialogs;
    QString m_tag;
    int m_line = 0;
    bool m_stopped = false;
    std::function<bool(const RuntimeError&)> m_filter;
};

// For handlers without a trap of their own (option clicks, text changes, list events, drops):
// an error is reported in the same box, naming the place the caller gives (the handler), and
// the program carries on.
void runGuarded(Dialogs& dialogs, const QString& place, const std::function<void()>& body);
