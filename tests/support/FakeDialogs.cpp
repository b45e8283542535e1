/*
 * Every call first logs a Shown entry through record(), which also runs onShow, and then takes its
 * answer from the matching queue or falls back to the empty queue's answer. Message boxes,
 * detailed warnings and button choices are all logged with the kind "message", so messages() lists
 * the text of each of them in the order shown.
 */
#include "FakeDialogs.h"

#include "platform/RuntimeError.h"

void FakeDialogs::record(const Shown& s) {
    // The entry is appended before onShow runs, so a callback already finds this box in shown.
    shown << s;
    if (onShow)
        onShow(s);
}

Dialogs::Answer FakeDialogs::messageBox(const QString& text, const QString& title, Buttons buttons,
                                        Icon icon) {
    record({QStringLiteral("message"), text, title, buttons, icon, {}, {}, {}});
    // A box with only Ok consumes no scripted answer, so the queued answers line up with the real
    // questions.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return messageAnswers.isEmpty() ? Answer::Yes : messageAnswers.takeFirst();
}

void FakeDialogs::warnWithDetails(const QString& text, const QString& details) {
    record({QStringLiteral("message"),
            text,
            applicationTitle(),
            Buttons::Ok,
            Icon::Warning,
            {},
            details,
            {}});
}

QString FakeDialogs::inputBox(const QString& prompt, const QString& title,
                              const QString& defaultAnswer) {
    record(
        {QStringLiteral("input"), prompt, title, Buttons::Ok, Icon::None, defaultAnswer, {}, {}});
    return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
}

QString FakeDialogs::openFileNames(const QString& title, const QString& filter, int maxLength) {
    // A plain open-file call becomes an open request with no folder and no further filters.
    return openFiles({title, filter, QString(), QString(), maxLength});
}

QString FakeDialogs::openFiles(const OpenRequest& request) {
    // moreFilters is read as description|pattern pairs followed by one last character, which
    // chopped(1) drops. For "PNG|*.png|GIF|*.gif|" the entries at even positions give PNG and GIF.
    const QStringList more = request.moreFilters.isEmpty()
                                 ? QStringList()
                                 : request.moreFilters.chopped(1).split(QLatin1Char('|'));
    QStringList descriptions;
    for (int k = 0; k < more.size(); k += 2)
        descriptions << more.at(k);
    record({QStringLiteral("open"),
            request.filter,
            request.title,
            Buttons::Ok,
            Icon::None,
            request.folder,
            {},
            descriptions});
    const int maxLength = request.maxLength;
    const QString result = openResults.isEmpty() ? QString() : openResults.takeFirst();
    // The scripted result is consumed and the dialog recorded before a result longer than
    // maxLength raises DialogBufferTooSmall.
    if (result.size() > maxLength)
        raiseError(ErrorNumber::DialogBufferTooSmall);
    return result;
}

QString FakeDialogs::browseForFolder(QWidget* /*owner*/, const QString& title,
                                     const QString& preselect) {
    record({QStringLiteral("browse"), {}, title, Buttons::Ok, Icon::None, preselect, {}, {}});
    return browseResults.isEmpty() ? QString() : browseResults.takeFirst();
}

int FakeDialogs::choose(const Choice& choice) {
    record({QStringLiteral("message"),
            choice.text,
            choice.title,
            Buttons::Ok,
            choice.icon,
            {},
            choice.details,
            choice.buttons});
    if (choiceAnswers.isEmpty())
        return 0;
    // A text the box does not offer gives -1 from indexOf, which maps to the choice's cancel
    // index.
    const int pressed = int(choice.buttons.indexOf(choiceAnswers.takeFirst()));
    return pressed < 0 ? choice.cancel : pressed;
}

void FakeDialogs::openFolder(const QString& folder) {
    record({QStringLiteral("openFolder"), folder, {}, Buttons::Ok, Icon::None, {}, {}, {}});
}

QStringList FakeDialogs::messages() const {
    QStringList texts;
    for (const Shown& s : shown)
        if (s.kind == QLatin1String("message"))
            texts << s.text;
    return texts;
}
