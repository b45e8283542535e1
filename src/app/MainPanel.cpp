#include "MainPanel.h"

#include "DesignedNames.h"
#include "ReadablePalette.h"
#include "RunController.h"
#include "StoredRunOptions.h"
#include "WindowFlags.h"
#include "convert/ConversionEngine.h"
#include "filelist/AddFiles.h"
#include "filelist/AddFolder.h"
#include "filelist/ClearList.h"
#include "filelist/FileDrop.h"
#include "filelist/FileListModel.h"
#include "filelist/ListView.h"
#include "filelist/Samples.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"
#include "platform/ErrorTrap.h"
#include "platform/Job.h"
#include "platform/LiveJobs.h"
#include "platform/ProgressBar.h"
#include "settings/StoredChoices.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

// The pictures compiled into the program; the library is static, so they are registered here.
static void initResources() {
    Q_INIT_RESOURCE(resources);
}

using namespace DesignedNames;

namespace {

// What a run reads afresh for each picture: the list, the save options and the output folder.
class WindowRunInput : public RunInput {
public:
    WindowRunInput(const FileListModel& list, const QRadioButton& toFolder,
                   const QRadioButton& beside, const QLineEdit& folder)
        : m_list(list), m_toFolder(toFolder), m_beside(beside), m_folder(folder) {}
    int entryCount() const override { return m_list.count(); }
    QString entry(int position) const override { return m_list.text(position); }
    SaveRule saveRule() const override {
        return SaveRule::fromOptions(m_toFolder.isChecked(), m_beside.isChecked(), m_folder.text());
    }

private:
    const FileListModel& m_list;
    const QRadioButton& m_toFolder;
    const QRadioButton& m_beside;
    const QLineEdit& m_folder;
};

} // namespace

MainPanel::MainPanel(Dialogs& dialogs, const Environment& environment, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_environment(environment) {
    initResources();
    setObjectName(Control::kWindow);
    setWindowFlags(kFixedWindowFlags);
    setFixedSize(kClientWidth, kClientHeight);
    setPalette(readablePalette());
    setAutoFillBackground(true);
    setMouseTracking(true);
    buildControls();
    m_jobs = new LiveJobs(this);
    m_runInput = std::make_unique<WindowRunInput>(*m_list, *m_saveToFolderOption,
                                                  *m_saveBesideOption, *m_outputFolder);
    m_run = new RunController(
        m_dialogs, m_environment, *m_list, *m_runInput, *m_progressBar, *this,
        [this] { return runOptions(); }, this);
    buildActions();
    nameControlsForScreenReaders();
    setTabOrder();
    connectHandlers();
}

MainPanel::~MainPanel() {
    // The jobs that go with the window tell nothing to a window half gone.
    m_jobs->disconnect(this);
    // The run goes before what it reads.
    delete m_run;
}

void MainPanel::buildActions() {
    // The menus give the actions their texts and shortcuts; the buttons trigger them.
    const auto make = [this](Command command, auto slot) {
        auto* action = new QAction(this);
        connect(action, &QAction::triggered, this, slot);
        m_actions.at(std::size_t(command)) = action;
        return action;
    };
    make(Command::AddPictures, &MainPanel::addPictures);
    make(Command::AddFolder, &MainPanel::addFolder);
    make(Command::LoadSamples, &MainPanel::loadSamples);
    make(Command::ClearList, &MainPanel::clearList);
    // "Start" must not stop a run: the button reads "Stop" meanwhile, and Stop has its own.
    make(Command::Start, &MainPanel::startOrStop);
    make(Command::Stop, &MainPanel::stopConverting)->setEnabled(false);
}

void MainPanel::connectHandlers() {
    const auto triggers = [this](QPushButton* button, Command command) {
        connect(button, &QPushButton::clicked, action(command), &QAction::trigger);
    };
    triggers(m_addPicturesButton, Command::AddPictures);
    triggers(m_addFolderButton, Command::AddFolder);
    triggers(m_clearButton, Command::ClearList);
    triggers(m_samplesButton, Command::LoadSamples);
    connect(m_startButton, &QPushButton::clicked, this, &MainPanel::startOrStop);
    connect(m_browseButton, &QPushButton::clicked, this, &MainPanel::chooseOutputFolder);
    for (int i = 0; i < int(m_presetSizeOptions.size()); ++i)
        connect(m_presetSizeOptions.at(i), &QRadioButton::clicked, this,
                [this, i] { sizeOptionChosen(i + 1); });
    connect(m_typedSizeOption, &QRadioButton::clicked, this, [this] {
        sizeOptionChosen(kTypedSizeOption);
        // Choosing "User-Defined:" is choosing to type a size: the field takes the keys, its
        // text selected to be typed over. Only for the user's own choice, not at start-up.
        if (m_typedSize->isEnabled()) {
            m_typedSize->setFocus(Qt::OtherFocusReason);
            m_typedSize->selectAll();
        }
    });
    connect(m_saveToFolderOption, &QRadioButton::clicked, this, &MainPanel::saveToFolderChosen);
    connect(m_saveBesideOption, &QRadioButton::clicked, this, &MainPanel::saveBesideChosen);
    connect(m_outputFolder, &QLineEdit::textChanged, this, &MainPanel::outputFolderEdited);
    connect(m_typedSize, &QLineEdit::textChanged, this, &MainPanel::typedSizeEdited);
    // What was typed is stored once the typing pauses, and at the latest when the field is left.
    for (QLineEdit* field : {m_outputFolder, m_typedSize})
        connect(field, &QLineEdit::editingFinished, this,
                [] { StoredChoices::storeTypedChoicesNow(); });
    // The entry looked at is part of what a preview shows; an empty list has none.
    connect(m_listView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MainPanel::iconChoicesChanged);
    connect(m_list, &QAbstractItemModel::rowsInserted, this, &MainPanel::iconChoicesChanged);
    connect(m_list, &QAbstractItemModel::rowsRemoved, this, &MainPanel::iconChoicesChanged);
    connect(m_list, &QAbstractItemModel::modelReset, this, &MainPanel::iconChoicesChanged);
    connect(m_listView, &ListView::hovered, this, [this] { hover(Hover::Arrow); });
    installFileDrop(m_listView, *m_list, m_dialogs, m_listView->eventPlaces());

    // The run.
    connect(m_run, &RunController::runStarted, this, &MainPanel::followRun);
    connect(m_run, &RunController::pictureStarted, this, &MainPanel::pictureStarted);
    connect(m_run, &RunController::libraryVersionKnown, this,
            &MainPanel::converterLibraryVersionKnown);
    connect(m_run, &RunController::passStarted, this,
            [this] { m_startButton->setText(tr("Stop")); });
    connect(m_run, &RunController::passEnded, this,
            [this] { m_startButton->setText(tr("Start Converting")); });
    // A new run's marks replace the last run's, which no longer say anything.
    connect(this, &MainPanel::conversionStarted, m_list, &FileListModel::clearOutcomes);
    // A drop of folders walks them as "Add All" does, and Stop ends it the same way.
    connect(&DropQueue::of(*m_list), &DropQueue::dropQueued, this, &MainPanel::followSearch);

    // Stop follows whether anything it ends is alive; Start, whether a run is.
    connect(m_jobs, &LiveJobs::anyAliveChanged, this, [this](bool working) {
        action(Command::Stop)->setEnabled(working);
        emit workingChanged(working);
    });
    connect(this, &MainPanel::conversionStarted, this,
            [this] { action(Command::Start)->setEnabled(false); });
    connect(this, &MainPanel::conversionFinished, this,
            [this] { action(Command::Start)->setEnabled(true); });
}

void MainPanel::followRun(Job* run) {
    emit conversionStarted();
    m_jobs->follow(run);
    connect(run, &Job::finished, this, &MainPanel::conversionFinished);
}

void MainPanel::followSearch(Job* search) {
    emit folderSearchStarted();
    m_jobs->follow(search);
    connect(search, &Job::finished, this, &MainPanel::folderSearchFinished);
}

bool MainPanel::isWorking() const {
    return !m_jobs->isEmpty();
}

void MainPanel::setBusy(bool busy) {
    m_busy = busy;
    // Not busy any more: the arrow, until the pointer moves over a button again.
    m_hover = Hover::Arrow;
    showPointer();
}

void MainPanel::hover(Hover shape) {
    m_hover = shape;
    showPointer();
}

void MainPanel::showPointer() {
    if (m_busy)
        setCursor(Qt::WaitCursor);
    else if (m_hover == Hover::Hand)
        setCursor(m_handPointer);
    else
        unsetCursor();
}

bool MainPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Enter on a focused button presses it, as Space does; with Ctrl it is "Start".
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (button && plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    if (event->type() == QEvent::MouseMove) {
        if (qobject_cast<QPushButton*>(watched))
            hover(Hover::Hand);
        else
            hover(Hover::Arrow);
    }
    return QWidget::eventFilter(watched, event);
}

void MainPanel::mouseMoveEvent(QMouseEvent* event) {
    // Moves that a child ignored reach the window too; only the background itself counts.
    if (!childAt(event->position().toPoint()))
        hover(Hover::Arrow);
    QWidget::mouseMoveEvent(event);
}

void MainPanel::unload() {
    StoredChoices::storeTypedChoicesNow();
    m_environment.exitProgram();
}

void MainPanel::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void MainPanel::addPictures() {
    addPicturesFromDialog(m_dialogs, stepsOf<AddFilesStep>(Handler::kAddPictures), *m_list);
}

void MainPanel::startOrStop() {
    m_run->startOrStop();
}

bool MainPanel::isConverting() const {
    return m_run->isRunning();
}

void MainPanel::addPaths(const QStringList& paths) {
    const ListEventPlaces& places = m_listView->eventPlaces();
    runGuarded(m_dialogs, places.drop, [&] { addDroppedPaths(paths, *m_list, m_dialogs, places); });
}

void MainPanel::stopConverting() {
    m_jobs->cancelAll();
}

IconSize MainPanel::selectedIconSize() const {
    // The first selected size option, in the order of the options; a typed size as typed, with
    // no trimming and no test.
    for (int i = 0; i < int(m_presetSizeOptions.size()); ++i)
        if (m_presetSizeOptions.at(i)->isChecked())
            return iconSizeForOption(i + 1, m_typedSize->text());
    if (m_typedSizeOption->isChecked())
        return iconSizeForOption(kTypedSizeOption, m_typedSize->text());
    return IconSize::none();
}

void MainPanel::useConverter(Converter* converter) {
    m_run->useConverter(converter);
}

QString MainPanel::converterLibraryVersion() const {
    return m_run->libraryVersion();
}

void MainPanel::startConverterWorkers() {
    m_run->startWorkers();
}

QString MainPanel::currentOrFirstEntry() const {
    const QModelIndex current = m_listView->currentIndex();
    if (current.isValid() && current.row() < m_list->count())
        return m_list->text(current.row() + 1);
    return m_list->count() > 0 ? m_list->text(1) : QString();
}

RunOptions MainPanel::runOptions() const {
    RunOptions options = storedRunOptions(m_environment);
    options.size = selectedIconSize();
    return options;
}

void MainPanel::addFolder() {
    // A child of the list: a search still going ends with it.
    auto* search =
        new FolderSearch(m_dialogs, folderSearchSteps(), *this, *m_list, m_progressBar, m_list);
    search->setAutoDelete(true);
    followSearch(search);
    search->start();
}

void MainPanel::clearList() {
    clearEntries(m_dialogs, stepsOf<ClearListStep>(Handler::kClearList), *m_list, *this);
}

void MainPanel::loadSamples() {
    loadSamplesClicked(*m_list, m_dialogs, sampleFolder(m_environment),
                       stepsOf<SamplesStep>(Handler::kLoadSamples));
}
