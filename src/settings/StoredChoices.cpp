#include "StoredChoices.h"

#include "Settings.h"
#include "platform/ErrorTrap.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <array>

namespace StoredChoices {
namespace {
// A typed text waiting for the pause, with what reports it should storing it fail.
struct Waiting {
    const Settings::Key<QString>* key = nullptr;
    QString place; // where the error box says a failing store happened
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
        m_boxes[kOutputFolder].key = &Settings::Keys::OutputFolder;
        m_boxes[kTypedSize].key = &Settings::Keys::TypedSize;
    }

    static constexpr int kOutputFolder = 0;
    static constexpr int kTypedSize = 1;

    void typed(int box, const QString& text, Dialogs& dialogs, const QString& place) {
        Waiting& w = m_boxes.at(box);
        w.text = text;
        w.place = place;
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
        runGuarded(*w.dialogs, w.place, [&] {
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

void storeSizeOption(int option) {
    storeClicked([option] { Settings::set(Settings::Keys::IconSize, option); });
}

void storeSaveOptions(bool saveToFolder, bool saveBeside) {
    storeClicked([=] {
        Settings::set(Settings::Keys::SaveToFolder, saveToFolder);
        Settings::set(Settings::Keys::SaveBeside, saveBeside);
    });
}

void storeOutputFolder(const QString& text, bool typed, Dialogs& dialogs, const QString& place) {
    if (typed)
        typedChoices().typed(TypedChoices::kOutputFolder, text, dialogs, place);
    else
        typedChoices().setAtOnce(TypedChoices::kOutputFolder, text);
}

void storeTypedSize(const QString& text, bool typed, Dialogs& dialogs, const QString& place) {
    if (typed)
        typedChoices().typed(TypedChoices::kTypedSize, text, dialogs, place);
    else
        typedChoices().setAtOnce(TypedChoices::kTypedSize, text);
}

bool storeTypedChoicesNow() {
    return typedChoices().storeNow();
}

} // namespace StoredChoices
