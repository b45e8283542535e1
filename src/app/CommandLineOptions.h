#pragma once

#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

// The options that fill the command line's parameters, each of the type of what it fills. A
// message about an option names it as the table spells it, so a renamed option never leaves an
// old name behind in what the user reads.

// The option as it is typed: "--size".
QString asTyped(const QCommandLineOption& option);
// Why two options, as typed, are refused together.
QString togetherRefused(const QString& first, const QString& second);

// An option and the part of the parameters it fills.
class ParameterOption {
public:
    virtual ~ParameterOption() = default;
    // The forms the parser takes, in the order the help lists them.
    virtual QList<QCommandLineOption> forms() const = 0;
    // Takes what the command line gives into the parameters; returns why it is refused, "" when
    // it is taken.
    virtual QString readInto(const QCommandLineParser& parser, CommandLine& line) const = 0;
    // True when the command line names the option, in any of its forms.
    bool isGiven(const QCommandLineParser& parser) const;
    // Every form as it is typed, in the order forms() gives them.
    QStringList typedForms() const;
    // The first form as it is typed.
    QString typedName() const { return typedForms().constFirst(); }
};

// A flag that turns a choice on: --beside, --create-output.
class FlagOption : public ParameterOption {
public:
    FlagOption(const QCommandLineOption& option, bool CommandLine::*choice)
        : m_option(option), m_choice(choice) {}
    QList<QCommandLineOption> forms() const override { return {m_option}; }
    QString readInto(const QCommandLineParser& parser, CommandLine& line) const override;

private:
    QCommandLineOption m_option;
    bool CommandLine::*m_choice;
};

// A pair of flags that say the opposite, the first turning the choice on: --several-sizes and
// --one-size, --square and --keep-shape. Unset when neither is given; both is refused.
class EitherOption : public ParameterOption {
public:
    EitherOption(const QCommandLineOption& on, const QCommandLineOption& off,
                 std::optional<bool> CommandLine::*choice)
        : m_on(on), m_off(off), m_choice(choice) {}
    QList<QCommandLineOption> forms() const override { return {m_on, m_off}; }
    QString readInto(const QCommandLineParser& parser, CommandLine& line) const override;

private:
    QCommandLineOption m_on;
    QCommandLineOption m_off;
    std::optional<bool> CommandLine::*m_choice;
};

// A folder, taken as it is written: --output. Unset when not given.
class FolderOption : public ParameterOption {
public:
    FolderOption(const QCommandLineOption& option, std::optional<QString> CommandLine::*folder)
        : m_option(option), m_folder(folder) {}
    QList<QCommandLineOption> forms() const override { return {m_option}; }
    QString readInto(const QCommandLineParser& parser, CommandLine& line) const override;

private:
    QCommandLineOption m_option;
    std::optional<QString> CommandLine::*m_folder;
};

// The largest icon size: --size, in the forms a typed size takes in the window. Unset when not
// given.
class SizeOption : public ParameterOption {
public:
    SizeOption(const QCommandLineOption& option, std::optional<IconSize> CommandLine::*size)
        : m_option(option), m_size(size) {}
    QList<QCommandLineOption> forms() const override { return {m_option}; }
    QString readInto(const QCommandLineParser& parser, CommandLine& line) const override;

private:
    QCommandLineOption m_option;
    std::optional<IconSize> CommandLine::*m_size;
};

// A count of at least 1: --jobs. Unset when not given.
class CountOption : public ParameterOption {
public:
    CountOption(const QCommandLineOption& option, std::optional<int> CommandLine::*count)
        : m_option(option), m_count(count) {}
    QList<QCommandLineOption> forms() const override { return {m_option}; }
    QString readInto(const QCommandLineParser& parser, CommandLine& line) const override;

private:
    QCommandLineOption m_option;
    std::optional<int> CommandLine::*m_count;
};

// The extensions of the files taken in folders, one or several separated by commas: --ext, its
// default when not given. Files are matched by their name's ending, so anything a file pattern
// would read as more than a plain name ending is refused rather than matched by surprise.
class ExtensionOption : public ParameterOption {
public:
    ExtensionOption(const QCommandLineOption& option, QStringList CommandLine::*extension)
        : m_option(option), m_extension(extension) {}
    QList<QCommandLineOption> forms() const override { return {m_option}; }
    QString readInto(const QCommandLineParser& parser, CommandLine& line) const override;

private:
    QCommandLineOption m_option;
    QStringList CommandLine::*m_extension;
};
