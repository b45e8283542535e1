#pragma once

#include "MainPanel.h"
#include "settings/Settings.h"

#include <QMainWindow>
#include <QString>

class Dialogs;
struct Environment;
class PreviewWindow;
class QAction;
class QMenu;

// The program's top-level window: a menu bar above the client area, which is MainPanel unchanged
// (536 x 503, every control where the design puts it). The menus reach the same handlers as
// the buttons, hold the icon and conversion choices, and show the About box.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Dialogs& dialogs, const Environment& environment, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainPanel& form() { return *m_form; }

    // Start-up: the client area's own start-up, then the stored menu choices.
    void load();
    // Puts the window in the middle of its screen; before start-up, so that a box start-up
    // shows is centred over it too.
    void centreOnScreen();

    // The About box's text, with the ImageMagick version as found.
    QString aboutText(const QString& imageMagickVersion) const;

    // The preview window, once it has been opened; nothing before.
    PreviewWindow* preview() const { return m_preview; }

public slots:
    void showAbout();
    // Opens the preview of the current entry's icon, or brings it forward.
    void showPreview();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // A menu choice kept in the settings, on or off; off by default, so a fresh start converts
    // exactly as the window alone does.
    struct StoredChoice {
        const Settings::Key<bool>* key;
        QString handler; // names it in an error box
    };

    QMenu* addMenu(const QString& title);
    void buildFileMenu();
    void buildIconMenu();
    void buildConvertMenu();
    void buildHelpMenu();
    QAction* addCommand(QMenu* menu, const QString& text, MainPanel::Command command);
    QAction* addStoredChoice(QMenu* menu, const QString& text, const StoredChoice& choice);
    void restoreStoredChoices();
    void askImageMagickVersion();
    void imageMagickVersionKnown(const QString& version, bool keep);

    Dialogs& m_dialogs;
    const Environment& m_environment;
    MainPanel* m_form = nullptr;
    QList<QPair<QAction*, StoredChoice>> m_storedChoices;
    PreviewWindow* m_preview = nullptr;
    QString m_imageMagickVersion; // empty until the converter has answered
    bool m_aboutPending = false;
};
