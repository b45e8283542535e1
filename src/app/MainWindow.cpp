#include "MainWindow.h"

#include "DesignedNames.h"
#include "MainPanel.h"
#include "PreviewWindow.h"
#include "ReadablePalette.h"
#include "WindowFlags.h"

#include "platform/Dialogs.h"
#include "platform/Environment.h"
#include "platform/ErrorTrap.h"
#include "settings/Settings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

namespace {
// How long the About box waits for a worker's greeting before it says the converter did not
// answer.
constexpr int kVersionAnswerMs = 5000;

// "ImageMagick 6.9.11-60 Q16 x86_64 2021-01-25 https://imagemagick.org" ->
// "ImageMagick 6.9.11-60 Q16 x86_64 2021-01-25": the label and the web address go.
QString versionLine(const QByteArray& output) {
    QString line = QString::fromLocal8Bit(output).section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString label = QStringLiteral("Version:");
    if (line.startsWith(label))
        line = line.mid(label.size()).trimmed();
    const int address = int(line.indexOf(QLatin1String(" http")));
    return address < 0 ? line : line.left(address);
}
} // namespace

MainWindow::MainWindow(Dialogs& dialogs, const Environment& environment, QWidget* parent)
    : QMainWindow(parent), m_dialogs(dialogs), m_environment(environment) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowFlags(kFixedWindowFlags);
    setPalette(readablePalette());

    m_form = new MainPanel(dialogs, environment);
    setCentralWidget(m_form); // from here on a child, no longer a window of its own
    connect(m_form, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    connect(m_form, &QWidget::windowIconChanged, this, &QWidget::setWindowIcon);

    menuBar()->setAccessibleName(tr("Menu bar"));
    buildFileMenu();
    buildIconMenu();
    buildConvertMenu();
    buildHelpMenu();

    const int menuHeight = menuBar()->heightForWidth(MainPanel::kClientWidth);
    setFixedSize(MainPanel::kClientWidth,
                 MainPanel::kClientHeight +
                     (menuHeight > 0 ? menuHeight : menuBar()->sizeHint().height()));
}

MainWindow::~MainWindow() = default;

QAction* MainWindow::addCommand(QMenu* menu, const QString& text, MainPanel::Command command) {
    QAction* action = m_form->action(command);
    action->setText(text);
    menu->addAction(action);
    return action;
}

QAction* MainWindow::addStoredChoice(QMenu* menu, const QString& text, const StoredChoice& choice) {
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    // Stored the moment it changes, like every other choice of the window.
    connect(action, &QAction::triggered, this, [this, choice](bool checked) {
        runGuarded(m_dialogs, DesignedNames::handlerPlace(choice.handler),
                   [&] { Settings::set(*choice.key, checked); });
    });
    m_storedChoices.append({action, choice});
    return action;
}

QMenu* MainWindow::addMenu(const QString& title) {
    QMenu* menu = menuBar()->addMenu(title);
    // A menu opens as a window of its own and takes nothing from the window's palette.
    menu->setPalette(readablePalette());
    return menu;
}

void MainWindow::buildFileMenu() {
    QMenu* menu = addMenu(tr("&File"));
    addCommand(menu, tr("&Add JPG File(s)..."), MainPanel::Command::AddPictures)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    addCommand(menu, tr("Add All JPG File(s) In &Folder..."), MainPanel::Command::AddFolder)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    addCommand(menu, tr("Load &Sample/Example Files"), MainPanel::Command::LoadSamples);
    addCommand(menu, tr("&Clear List"), MainPanel::Command::ClearList);
    menu->addSeparator();
    QAction* quit = menu->addAction(tr("&Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::buildIconMenu() {
    QMenu* menu = addMenu(tr("&Icon"));
    addStoredChoice(menu, tr("Several &sizes in one icon"),
                    {&Settings::Keys::SeveralSizes, QStringLiteral("SeveralSizes_Click")});
    addStoredChoice(menu, tr("S&quare icons"),
                    {&Settings::Keys::SquareIcons, QStringLiteral("SquareIcons_Click")});
    menu->addSeparator();
    QAction* preview = menu->addAction(tr("&Preview"));
    preview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(preview, &QAction::triggered, this, &MainWindow::showPreview);
    // Space on the list's entry shows its icon, as a file manager's quick look does.
    if (auto* list = m_form->findChild<QAbstractItemView*>(DesignedNames::Control::kPictureList))
        connect(
            new QShortcut(QKeySequence(Qt::Key_Space), list, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, [this, list] {
                if (list->currentIndex().isValid())
                    showPreview();
            });
}

void MainWindow::showPreview() {
    if (!m_preview) {
        m_preview = new PreviewWindow(*m_form, m_environment, this);
        // The menu's own choices change the icon too.
        for (const auto& stored : std::as_const(m_storedChoices))
            connect(stored.first, &QAction::toggled, m_preview, &PreviewWindow::refreshSoon);
    }
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

void MainWindow::buildConvertMenu() {
    QMenu* menu = addMenu(tr("&Convert"));
    // Start is disabled during a run, so that Ctrl+Return never stops one; Stop is enabled
    // while a run or a folder search is going.
    addCommand(menu, tr("&Start"), MainPanel::Command::Start)
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    addCommand(menu, tr("S&top"), MainPanel::Command::Stop)
        ->setShortcut(QKeySequence(Qt::Key_Escape));
    menu->addSeparator();
    addStoredChoice(menu, tr("&One picture at a time"),
                    {&Settings::Keys::OneAtATime, QStringLiteral("OneAtATime_Click")});
}

void MainWindow::buildHelpMenu() {
    QMenu* menu = addMenu(tr("&Help"));
    QAction* about = menu->addAction(tr("&About Brindlewick..."));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::load() {
    m_form->load();
    restoreStoredChoices();
}

void MainWindow::restoreStoredChoices() {
    for (const auto& stored : std::as_const(m_storedChoices)) {
        // A stored text that is no Boolean is reported and leaves the choice off.
        runGuarded(m_dialogs, DesignedNames::handlerPlace(DesignedNames::Handler::kLoad),
                   [&] { stored.first->setChecked(Settings::get(*stored.second.key)); });
    }
}

void MainWindow::centreOnScreen() {
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    screen()->availableGeometry()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    m_form->unload();
}

QString MainWindow::aboutText(const QString& imageMagickVersion) const {
    return tr("Brindlewick %1\n\nTurns JPEG pictures into icons.\n\nCopyright © 2026 the "
              "Brindlewick developers\nLicence: MIT\n\nImageMagick: %2\nSettings file: %3")
        .arg(QStringLiteral(BRINDLEWICK_VERSION), imageMagickVersion, Settings::fileName());
}

void MainWindow::showAbout() {
    if (m_aboutPending)
        return; // the box is on its way
    m_aboutPending = true;
    if (m_imageMagickVersion.isEmpty())
        askImageMagickVersion();
    else
        imageMagickVersionKnown(m_imageMagickVersion, true);
}

// The window's workers name the ImageMagick library as they start: a worker that has run has
// told it already; otherwise they start now (the next run needs them anyway), and the box shows
// once one has greeted, without the window waiting for it.
void MainWindow::askImageMagickVersion() {
    const QString program = m_environment.converterWorker;
    const auto known = [this, program](const QString& told) {
        const QString line = versionLine(told.toUtf8());
        if (line.isEmpty())
            imageMagickVersionKnown(tr("unknown (%1 gave no version)").arg(program), false);
        else
            imageMagickVersionKnown(QStringLiteral("%1 (%2)").arg(line, program), true);
    };
    if (const QString told = m_form->converterLibraryVersion(); !told.isEmpty()) {
        known(told);
        return;
    }
    if (program.isEmpty()) {
        imageMagickVersionKnown(tr("not found"), false);
        return;
    }
    if (!QFileInfo(program).isExecutable()) {
        imageMagickVersionKnown(tr("%1 cannot be started").arg(program), false);
        return;
    }
    auto* waiting = new QObject(this); // ends the wait, whichever comes first
    connect(m_form, &MainPanel::converterLibraryVersionKnown, waiting,
            [waiting, known](const QString& told) {
                waiting->deleteLater();
                known(told);
            });
    QTimer::singleShot(kVersionAnswerMs, waiting, [this, waiting, program] {
        waiting->deleteLater();
        imageMagickVersionKnown(tr("%1 did not answer").arg(program), false);
    });
    m_form->startConverterWorkers();
}

void MainWindow::imageMagickVersionKnown(const QString& version, bool keep) {
    if (keep)
        m_imageMagickVersion = version;
    if (!m_aboutPending)
        return;
    m_aboutPending = false;
    m_dialogs.messageBox(aboutText(version), tr("About Brindlewick"), Dialogs::Buttons::Ok,
                         Dialogs::Icon::Program);
}
