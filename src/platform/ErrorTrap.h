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

// How one room's steps appear in the error box: the tag of the handler (or routine) they belong
// to, and the statement number each step stands for. The rooms name their steps by meaning; the
// window's room, which owns the designed tags and numbers, supplies this for each of them.
template <typename Step> struct StepNumbers {
    QString tag;
    int (*statementOf)(Step) = nullptr;
};

// The numbered-statement trap of a room that names its steps: the same box, tag and number as
// ErrorTrap, with the number looked up from the step.
template <typename Step> class StepTrap {
public:
    StepTrap(Dialogs& dialogs, const StepNumbers<Step>& numbers)
        : m_trap(dialogs, numbers.tag), m_statementOf(numbers.statementOf) {}

    bool at(Step step, const std::function<void()>& statement) {
        return m_trap.at(m_statementOf(step), statement);
    }
    bool test(Step step, const std::function<bool()>& condition) {
        return m_trap.test(m_statementOf(step), condition);
    }
    void setFilter(std::function<bool(const RuntimeError&)> filter) {
        m_trap.setFilter(std::move(filter));
    }
    bool stopped() const { return m_trap.stopped(); }

private:
    ErrorTrap m_trap;
    int (*m_statementOf)(Step);
};

// For handlers without a trap of their own (option clicks, text changes, list events, drops):
// an error is reported in the same box, naming the place the caller gives (the handler), and
// the program carries on.
void runGuarded(Dialogs& dialogs, const QString& place, const std::function<void()>& body);
