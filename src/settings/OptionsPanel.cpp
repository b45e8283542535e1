#include "OptionsPanel.h"

#include "Settings.h"
#include "platform/ErrorTrap.h"
#include "platform/FolderBrowser.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <array>

namespace OptionsPanel {
namespace {
// A typed text waiting for the pause, with what reports it should storing it fail.
struct Waiting {
    const Settings::Key<QString>* key = nullptr;
    QString handler; // the window's handler for that box, named in the error box
    QString text;
    Dialogs* dialogs = nullptr;
    bool waiting = false;
};

// The typed values of both boxes and the one pause they share. Writing the store costs as much
// as the file is long; one write per pause instead of one per keystroke keeps typing smooth.
class TypedChoices : public QObject {
public:
    explicit TypedChoices(QObject* parent) : QObject(parent) {
        m_pause.setSingleShot(true);
        m_pause.setInterval(kTypingPauseMs);
        connect(&m_pause, &QTimer::timeout, this, [this] { storeNow(); });
        m_boxes[kOutputFolder] = {&Settings::Keys::Text1, QStringLiteral("Text1_Change")};
        m_boxes[kUserSize] = {&Settings::Keys::Text2, QStringLiteral("Text2_Change")};
    }

    static constexpr int kOutputFolder = 0;
    static constexpr int kUserSize = 1;

    void typed(int box, const QString& text, Dialogs& dialogs) {
        Waiting& w = m_boxes.at(box);
        w.text = text;
        w.dialogs = &dialogs;
        w.waiting = true;
        m_pause.start(); // restarts: the pause counts from the last keystroke
    }

    void setAtOnce(int box, const QString& text) {
        Waiting& w = m_boxes.at(box);
        w.waiting = false; // the program's text replaces what was typed before it
        Settings::set(*w.key, text);
        stored();
    }

    bool storeNow() {
        m_pause.stop();
        bool allStored = true;
        for (Waiting& w : m_boxes) {
            if (!w.waiting)
                continue;
            try {
                Settings::set(*w.key, w.text);
                w.waiting = false;
                stored();
            } catch (const std::exception& e) {
                // Kept waiting: the next pause or the next storeNow tries again.
                allStored = false;
                reportOnce(w, e);
            }
        }
        return allStored;
    }

    // Any write that reaches the disk ends a failing spell: the next failure is news again.
    void stored() { m_failing = false; }

private:
    void reportOnce(const Waiting& w, const std::exception& e) {
        if (m_failing || !w.dialogs)
            return;
        m_failing = true;
        // The same box as any other failing handler of the window shows.
        runGuarded(*w.dialogs, w.handler, [&] {
            if (const auto* error = dynamic_cast<const RuntimeError*>(&e))
                throw *error;
            throw RuntimeError(ErrorNumber::ApplicationDefined, QString::fromLocal8Bit(e.what()));
        });
    }

    QTimer m_pause;
    std::array<Waiting, 2> m_boxes;
    bool m_failing = false;
};

// One per application object; made with the first change, gone with the application.
TypedChoices& typedChoices() {
    static QPointer<TypedChoices> instance;
    if (!instance)
        instance = new TypedChoices(QCoreApplication::instance());
    return *instance;
}

// A store through a click: at once, and a success ends a failing spell of the typed ones.
template <typename Store> void storeClicked(Store&& store) {
    store();
    typedChoices().stored();
}
} // namespace

void sizeOptionClicked(int option) {
    storeClicked([option] { Settings::set(Settings::Keys::IconSize, option); });
}

bool saveOptionClicked(bool saveToFolder, bool saveBesideSource) {
    storeClicked([=] {
        Settings::set(Settings::Keys::Option8, saveToFolder);
        Settings::set(Settings::Keys::Option9, saveBesideSource);
    });
    return saveToFolder;
}

void outputFolderChanged(const QString& text, bool typed, Dialogs& dialogs) {
    if (typed)
        typedChoices().typed(TypedChoices::kOutputFolder, text, dialogs);
    else
        typedChoices().setAtOnce(TypedChoices::kOutputFolder, text);
}

void userSizeChanged(const QString& text, bool typed, Dialogs& dialogs) {
    if (typed)
        typedChoices().typed(TypedChoices::kUserSize, text, dialogs);
    else
        typedChoices().setAtOnce(TypedChoices::kUserSize, text);
}

void outputFolderChanged(const QString& text) {
    typedChoices().setAtOnce(TypedChoices::kOutputFolder, text);
}

void userSizeChanged(const QString& text) {
    typedChoices().setAtOnce(TypedChoices::kUserSize, text);
}

bool storeTypedChoicesNow() {
    return typedChoices().storeNow();
}

std::optional<QString> browseOutputFolder(Dialogs& dialogs, const QString& tag) {
    ErrorTrap trap(dialogs, tag);
    QString chosen;
    trap.at(100, [&] {
        chosen = BrowseForFolder(
            dialogs, QCoreApplication::translate("OptionsPanel", "Please select folder:"),
            Settings::get(Settings::Keys::LastFolderDot));
    });
    if (trap.test(102, [&] { return chosen.isEmpty(); }))
        return std::nullopt;
    trap.at(104, [&] { Settings::set(Settings::Keys::LastFolderDot, chosen); });
    if (trap.test(104, [&] { return !chosen.endsWith(QLatin1Char('/')); }))
        return chosen + QLatin1Char('/');
    return chosen;
}

} // namespace OptionsPanel
