/*
 * Turns what a QCommandLineParser found into CommandLine fields. Each subclass holds its option
 * and a pointer to the CommandLine member it fills. readInto writes that member and returns ""
 * when the value is taken, or a translated refusal that names the option through asTyped.
 */
#include "CommandLineOptions.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
// "*" passes only on its own. Any other extension must be non-empty and hold none of dot, '*',
// '?', the brackets, '/' or '\'. So "png" passes, while "tar.gz", "j*g" and "" fail.
bool isPlainExtension(const QString& extension) {
    if (extension == QLatin1String("*"))
        return true;
    static const QString notInAnExtension = QStringLiteral(".*?[]/\\");
    return !extension.isEmpty() && std::none_of(extension.begin(), extension.end(), [](QChar c) {
        return notInAnExtension.contains(c);
    });
}
} // namespace

QString asTyped(const QCommandLineOption& option) {
    // The last of the option's names is used, so an option built with the names {"s", "size"}
    // gives "--size".
    return QStringLiteral("--") + option.names().constLast();
}

QString togetherRefused(const QString& first, const QString& second) {
    return QCoreApplication::translate("CommandLine", "%1 and %2 cannot go together.")
        .arg(first, second);
}

QStringList ParameterOption::typedForms() const {
    QStringList typed;
    for (const QCommandLineOption& form : forms())
        typed << asTyped(form);
    return typed;
}

bool ParameterOption::isGiven(const QCommandLineParser& parser) const {
    // forms() returns a new list on each call, so it is held here to keep begin() and end() on the
    // same list.
    const QList<QCommandLineOption> all = forms();
    return std::any_of(all.begin(), all.end(),
                       [&parser](const QCommandLineOption& form) { return parser.isSet(form); });
}

QString FlagOption::readInto(const QCommandLineParser& parser, CommandLine& line) const {
    // An absent flag writes false, so any earlier value in the field is overwritten.
    line.*m_choice = parser.isSet(m_option);
    return {};
}

QString EitherOption::readInto(const QCommandLineParser& parser, CommandLine& line) const {
    // Both forms given is refused before anything is written, so the field keeps whatever it held.
    if (parser.isSet(m_on) && parser.isSet(m_off))
        return togetherRefused(asTyped(m_on), asTyped(m_off));
    if (parser.isSet(m_on))
        line.*m_choice = true;
    else if (parser.isSet(m_off))
        line.*m_choice = false;
    else
        line.*m_choice = std::nullopt;
    return {};
}

QString FolderOption::readInto(const QCommandLineParser& parser, CommandLine& line) const {
    if (parser.isSet(m_option))
        line.*m_folder = parser.value(m_option);
    return {};
}

QString SizeOption::readInto(const QCommandLineParser& parser, CommandLine& line) const {
    if (!parser.isSet(m_option))
        return {};
    const QString typed = parser.value(m_option);
    // The field is assigned before it is checked, so a refused size leaves it unset rather than
    // keeping an earlier value.
    line.*m_size = parseTypedSize(typed);
    if (!(line.*m_size))
        return QCoreApplication::translate("CommandLine", "%1 \"%2\" is not a size. ")
                   .arg(asTyped(m_option), typed) +
               allowedSizeForms();
    return {};
}

QString CountOption::readInto(const QCommandLineParser& parser, CommandLine& line) const {
    if (!parser.isSet(m_option))
        return {};
    bool ok = false;
    const QString given = parser.value(m_option);
    const int count = given.toInt(&ok);
    // "0" and "-2" convert but fail the lower bound; "abc" fails conversion. On either refusal the
    // field is left untouched.
    if (!ok || count < 1)
        return QCoreApplication::translate("CommandLine",
                                           "%1 \"%2\" is not a number of at least 1.")
            .arg(asTyped(m_option), given);
    line.*m_count = count;
    return {};
}

QString ExtensionOption::readInto(const QCommandLineParser& parser, CommandLine& line) const {
    // When --ext is absent, value() gives the option's default, so unlike the other readers this
    // one always writes its field.
    const QString given = parser.value(m_option);
    // split keeps empty parts, so "jpg," gives ["jpg", ""], and the empty part is then refused.
    const QStringList extensions = given.split(QLatin1Char(','));
    // "*" takes every file already: in a list it would hide a slip.
    const bool everyFileInList = extensions.size() > 1 && extensions.contains(QStringLiteral("*"));
    // "jpg,*" is refused by the first test; "*" alone passes both tests.
    if (everyFileInList || !std::all_of(extensions.begin(), extensions.end(), isPlainExtension))
        return QCoreApplication::translate("CommandLine",
                                           "%1 \"%2\" is not an extension: give one "
                                           "without a dot or wildcard, such as jpg or "
                                           "png, several separated by commas (jpg,png), or * "
                                           "for every file.")
            .arg(asTyped(m_option), given);
    line.*m_extension = extensions;
    return {};
}
