#include "Form1.h"

#include "RunDisplay.h"
#include "RunReportText.h"
#include "StoredRunOptions.h"
#include "convert/ConversionEngine.h"
#include "convert/WorkerPool.h"
#include "filelist/AddFiles.h"
#include "filelist/AddFolder.h"
#include "filelist/ClearList.h"
#include "filelist/FileDrop.h"
#include "filelist/FileListModel.h"
#include "filelist/ListView.h"
#include "filelist/Samples.h"
#include "fs/Attributes.h"
#include "fs/PathHelpers.h"
#include "platform/DataFiles.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"
#include "platform/ErrorTrap.h"
#include "platform/PathBytes.h"
#include "platform/ProgressBar.h"
#include "platform/RuntimeError.h"
#include "platform/ShellFolders.h"
#include "settings/OptionsPanel.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

// The pictures compiled into the program; the library is static, so they are registered here.
static void initResources() {
    Q_INIT_RESOURCE(resources);
}

namespace {
const QString kProductName = QStringLiteral("Brindlewick");
constexpr int kTwipsPerPixel = 15;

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

// Places a control from its designed position in twips.
void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(qRound(left / double(kTwipsPerPixel)), qRound(top / double(kTwipsPerPixel)),
                   qRound(width / double(kTwipsPerPixel)), qRound(height / double(kTwipsPerPixel)));
}

QFont controlFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9);
    f.setBold(true);
    return f;
}

QFont buttonFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(11.25);
    f.setBold(true);
    return f;
}

// The counts go right under the first line, where they are read before any list of failures.
QString withCounts(const QString& text, const RunReport& report) {
    const int lineEnd = int(text.indexOf(QLatin1Char('\r')));
    const QString counts = QLatin1Char('\r') + countsText(report);
    return lineEnd < 0 ? text + counts : text.left(lineEnd) + counts + text.mid(lineEnd);
}

// A .cur file keeps its hot spot where an .ico keeps planes and bit count.
QPoint cursorHotSpot(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QByteArray head = f.read(14);
    if (head.size() < 14 || head.at(2) != 2)
        return {-1, -1};
    auto word = [&](int at) {
        return int(quint8(head.at(at))) | (int(quint8(head.at(at + 1))) << 8);
    };
    return {word(10), word(12)};
}
} // namespace

QPalette readablePalette() {
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // Dark enough on white and on the button face to read, light enough to look disabled.
    const QColor disabledText(0x6e, 0x6e, 0x6e);
    const QColor buttonFace(0xef, 0xef, 0xef);
    struct Role {
        QPalette::ColorRole role;
        QColor active;
        QColor disabled;
    };
    const Role roles[] = {
        {QPalette::Window, white, white},
        {QPalette::WindowText, black, disabledText},
        {QPalette::Base, white, QColor(0xf4, 0xf4, 0xf4)},
        {QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7), QColor(0xf7, 0xf7, 0xf7)},
        {QPalette::Text, black, disabledText},
        {QPalette::PlaceholderText, QColor(0x6e, 0x6e, 0x6e), QColor(0x9a, 0x9a, 0x9a)},
        {QPalette::Button, buttonFace, buttonFace},
        {QPalette::ButtonText, black, disabledText},
        {QPalette::BrightText, white, white},
        {QPalette::Light, white, white},
        {QPalette::Midlight, QColor(0xe3, 0xe3, 0xe3), QColor(0xe3, 0xe3, 0xe3)},
        {QPalette::Mid, QColor(0xb8, 0xb8, 0xb8), QColor(0xb8, 0xb8, 0xb8)},
        {QPalette::Dark, QColor(0x9f, 0x9f, 0x9f), QColor(0xbe, 0xbe, 0xbe)},
        {QPalette::Shadow, QColor(0x76, 0x76, 0x76), QColor(0xb1, 0xb1, 0xb1)},
        {QPalette::Highlight, QColor(0x30, 0x8c, 0xc6), QColor(0x91, 0x91, 0x91)},
        {QPalette::HighlightedText, white, white},
        {QPalette::Link, QColor(0x00, 0x00, 0xee), QColor(0x6e, 0x6e, 0xb0)},
        {QPalette::LinkVisited, QColor(0x55, 0x1a, 0x8b), QColor(0x90, 0x70, 0xa8)},
        {QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc), QColor(0xff, 0xff, 0xdc)},
        {QPalette::ToolTipText, black, black},
    };
    QPalette palette;
    for (const Role& r : roles) {
        palette.setColor(QPalette::Active, r.role, r.active);
        palette.setColor(QPalette::Inactive, r.role, r.active);
        palette.setColor(QPalette::Disabled, r.role, r.disabled);
    }
    return palette;
}

void useReadablePaletteEverywhere() {
    const QPalette palette = readablePalette();
    QApplication::setPalette(palette);
    // Tool tips keep a palette of their own.
    QToolTip::setPalette(palette);
}

QString handlerTag(const QString& handler) {
    return QStringLiteral("in Quillon2021/08/31.Form1.") + handler + QLatin1Char(' ');
}

QString applicationTitleFor(const QString& productName) {
    QString title = productName;
    int blank = int(title.lastIndexOf(QLatin1Char(' ')));
    if (blank < 0)
        return title; // a single word stays whole
    do {
        title = title.left(blank);
        blank = int(title.lastIndexOf(QLatin1Char(' ')));
    } while (title.size() > 40 && blank >= 0);
    return title;
}

Form1::Form1(Dialogs& dialogs, const Environment& environment, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_environment(environment) {
    initResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(controlFont());
    setPalette(readablePalette());
    setAutoFillBackground(true);
    setMouseTracking(true);
    buildControls();
    nameControlsForScreenReaders();
    setTabOrder();
    connectHandlers();
}

Form1::~Form1() {
    // A run still going ends with the window, before the workers it uses.
    delete m_engine;
}

void Form1::buildControls() {
    m_frame5 = new QGroupBox(tr("Save Option"), this);
    m_frame5->setObjectName(QStringLiteral("Frame5"));
    place(m_frame5, 120, 4560, 7800, 1815);
    m_frame3 = new QGroupBox(m_frame5);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    place(m_frame3, 480, 510, 6840, 810);
    m_text1 = new QLineEdit(m_frame3);
    m_text1->setObjectName(QStringLiteral("Text1"));
    place(m_text1, 240, 300, 5670, 345);
    m_pushButton9 = new QPushButton(QStringLiteral("..."), m_frame3);
    m_pushButton9->setObjectName(QStringLiteral("PushButton9"));
    place(m_pushButton9, 6000, 300, 600, 345);
    m_options[8] = new QRadioButton(tr("Save results to this folder:"), m_frame5);
    place(m_options[8], 240, 300, 3615, 255);
    m_options[9] = new QRadioButton(tr("Save results in folder of original file"), m_frame5);
    place(m_options[9], 240, 1410, 3615, 255);
    m_options[8]->setChecked(true);

    m_frame1 = new QGroupBox(tr("Maximum Pixel Size (For Icon Output File)"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    place(m_frame1, 120, 3730, 7800, 765);
    for (int n = 1; n <= 6; ++n) {
        m_options[n] = new QRadioButton(QString::number(kPresetSizes[n - 1]), m_frame1);
        place(m_options[n], 240 + (n - 1) * 600, 300, 600, 255);
    }
    m_options[7] = new QRadioButton(tr("User-Defined:"), m_frame1);
    place(m_options[7], 3960, 300, 1455, 255);
    m_options[2]->setChecked(true);
    m_text2 = new QLineEdit(m_frame1);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->setEnabled(false); // editable only while "User-Defined:" is chosen
    place(m_text2, 5520, 250, 2055, 345);
    for (int n = 1; n <= 9; ++n)
        m_options[n]->setObjectName(QStringLiteral("Option%1").arg(n));

    m_list = new FileListModel(this);
    m_listView = new ListView(m_environment, m_dialogs, this);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    m_listView->setModel(m_list);
    m_listView->setPointerOwner(this);
    m_listView->setToolTip(tr("Drag and drop files here. Double-click item to remove it. Move | "
                              "line to right and out of window to reveal full names."));
    place(m_listView, 120, 120, 7800, 2535);

    m_progressBar = new ProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setText(kIdleProgressText);
    place(m_progressBar, 120, 7020, 7800, 405);

    auto button = [this](const char* name, const QString& caption, int l, int t, int w, int h) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        place(b, l, t, w, h);
        return b;
    };
    m_pushButton1 = button("PushButton1", tr("Add JPG File(s)"), 120, 2740, 3840, 405);
    m_pushButton4 =
        button("PushButton4", tr("Add All JPG File(s) In Folder"), 4080, 2740, 3840, 405);
    m_pushButton2 = button("PushButton2", tr("Start Converting"), 120, 6500, 7800, 405);
    m_pushButton6 = button("PushButton6", tr("Clear List"), 120, 3250, 3840, 405);
    m_pushButton7 = button("PushButton7", tr("Load Sample/Example Files"), 4080, 3250, 3840, 405);

    for (QPushButton* b : {m_pushButton1, m_pushButton2, m_pushButton4, m_pushButton6,
                           m_pushButton7, m_pushButton9}) {
        b->setFont(buttonFont());
        b->setMouseTracking(true);
        b->installEventFilter(this);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_frame1, m_frame3, m_frame5, m_text1}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

void Form1::nameControlsForScreenReaders() {
    // Controls without a caption of their own get a name a screen reader can say; the progress
    // bar's changing text is its description (kept up to date by the bar itself).
    m_text1->setAccessibleName(tr("Output folder"));
    m_text1->setAccessibleDescription(tr("The folder the icons are saved to"));
    m_text2->setAccessibleName(tr("User-defined size"));
    m_text2->setAccessibleDescription(allowedSizeForms());
    m_pushButton9->setAccessibleName(tr("Choose output folder"));
    m_pushButton9->setAccessibleDescription(tr("Picks the folder the icons are saved to"));
    m_frame3->setAccessibleName(tr("Folder to save to"));
    m_listView->setAccessibleName(tr("Pictures to convert"));
    m_listView->setAccessibleDescription(m_listView->toolTip());
    m_progressBar->setAccessibleName(tr("Progress"));
}

void Form1::setTabOrder() {
    // Keyboard order is reading order, as the controls are placed: top to bottom, and left to
    // right along a row.
    const QList<QWidget*> order{
        m_listView,   m_pushButton1, m_pushButton4, m_pushButton6, m_pushButton7, m_options[1],
        m_options[2], m_options[3],  m_options[4],  m_options[5],  m_options[6],  m_options[7],
        m_text2,      m_options[8],  m_text1,       m_pushButton9, m_options[9],  m_pushButton2};
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order.at(i), order.at(i + 1));
}

void Form1::connectHandlers() {
    connect(m_pushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(m_pushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(m_pushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(m_pushButton6, &QPushButton::clicked, this, &Form1::PushButton6_Click);
    connect(m_pushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(m_pushButton9, &QPushButton::clicked, this, &Form1::PushButton9_Click);
    for (int n = 1; n <= 6; ++n)
        connect(m_options[n], &QRadioButton::clicked, this, [this, n] { sizeOptionClick(n); });
    connect(m_options[7], &QRadioButton::clicked, this, [this] {
        sizeOptionClick(7);
        // Choosing "User-Defined:" is choosing to type a size: the field takes the keys, its
        // text selected to be typed over. Only for the user's own choice, not at start-up.
        if (m_text2->isEnabled()) {
            m_text2->setFocus(Qt::OtherFocusReason);
            m_text2->selectAll();
        }
    });
    connect(m_options[8], &QRadioButton::clicked, this, &Form1::Option8_Click);
    connect(m_options[9], &QRadioButton::clicked, this, &Form1::Option9_Click);
    connect(m_text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    connect(m_text2, &QLineEdit::textChanged, this, &Form1::Text2_Change);
    // What was typed is stored once the typing pauses, and at the latest when the field is left.
    for (QLineEdit* field : {m_text1, m_text2})
        connect(field, &QLineEdit::editingFinished, this,
                [] { OptionsPanel::storeTypedChoicesNow(); });
    // The entry looked at is part of what a preview shows; an empty list has none.
    connect(m_listView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &Form1::iconChoicesChanged);
    connect(m_list, &QAbstractItemModel::rowsInserted, this, &Form1::iconChoicesChanged);
    connect(m_list, &QAbstractItemModel::rowsRemoved, this, &Form1::iconChoicesChanged);
    connect(m_list, &QAbstractItemModel::modelReset, this, &Form1::iconChoicesChanged);
    // A new run's marks replace the last run's, which no longer say anything.
    connect(this, &Form1::conversionStarted, m_list, &FileListModel::clearOutcomes);
    installFileDrop(m_listView, *m_list, m_dialogs);
    // A drop of folders walks them as "Add All" does, and Stop ends it the same way.
    connect(&DropQueue::of(*m_list), &DropQueue::addingStarted, this, &Form1::folderSearchStarted);
    connect(&DropQueue::of(*m_list), &DropQueue::allAdded, this, &Form1::folderSearchFinished);
}

void Form1::Form_Load() {
    ErrorTrap trap(m_dialogs, handlerTag(QStringLiteral("Form_Load")));
    trap.at(100, [&] { ApplySkin(); });
    const QString handFile = findDataFile(m_environment, QStringLiteral("HAND-M.CUR"));
    if (trap.test(102, [&] { return FileIsPresent(handFile); }))
        trap.at(104, [&] { loadHandPointer(handFile); });
    if (trap.test(106, [&] { return Settings::get(Settings::Keys::Snapshot).isEmpty(); }))
        trap.at(106, [&] { BuildSampleList(sampleFolder(m_environment)); });
    if (trap.test(124, [&] { return Settings::get(Settings::Keys::Snapshot).isEmpty(); }))
        trap.at(124, [&] { BuildSampleList(sampleFolder(m_environment)); });
    trap.at(126, [&] {
        setWindowTitle(kProductName);
        setWindowIcon(QIcon(QStringLiteral(":/brindlewick.png")));
        Dialogs::setApplicationTitle(applicationTitleFor(kProductName));
    });
    trap.at(128, [&] { m_list->setHeader(tr("JPG File(s)")); });
    trap.at(130, [&] { m_listView->setColumnWidth(0, qRound(7000.0 / kTwipsPerPixel)); });
    trap.at(132, [&] {
        m_text1->setText(Settings::read(Settings::Keys::Text1, DesktopFolderPath(m_environment)));
    });
    trap.at(134, [&] { m_text2->setText(Settings::get(Settings::Keys::Text2)); });
    markUserSize(); // an empty text changes nothing, so it is not marked by a change
    restoreSizeOption();
    trap.at(178, [&] { setOptionValue(m_options[8], Settings::get(Settings::Keys::Option8)); });
    trap.at(180, [&] { setOptionValue(m_options[9], Settings::get(Settings::Keys::Option9)); });
    if (trap.test(182, [&] { return m_options[8]->isChecked(); }))
        trap.at(184, [&] { m_frame3->setEnabled(true); });
    else
        trap.at(186, [&] { m_frame3->setEnabled(false); });
    // Coordinates are pixels throughout: there is no scale mode to switch.
}

void Form1::restoreSizeOption() {
    // The first stored size that matches selects its option; each test reads the store again.
    ErrorTrap trap(m_dialogs, handlerTag(QStringLiteral("Form_Load")));
    for (int n = 1; n <= 7; ++n) {
        const int testLine = 136 + (n - 1) * 6;
        if (trap.test(testLine, [&] { return Settings::get(Settings::Keys::IconSize) == n; })) {
            trap.at(testLine + 2, [&] { setOptionValue(m_options[n], true); });
            trap.at(testLine + 4, [&] { m_text2->setEnabled(n == 7); });
            return;
        }
    }
}

void Form1::ApplySkin() {
    const QString skin = findDataFile(m_environment, QStringLiteral("x/o.cjs"));
    if (!QFileInfo(skin).isFile())
        return;
    // The button face of the window's own light palette: the desktop's may be a dark one.
    const QColor buttonFace = palette().color(QPalette::Button);
    QPalette p = palette();
    p.setColor(QPalette::Window, buttonFace);
    setPalette(p);
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QRadioButton*>(w) || qobject_cast<QGroupBox*>(w)) {
            QPalette wp = w->palette();
            wp.setColor(QPalette::Window, buttonFace);
            w->setPalette(wp);
        }
    }
    QFile file(skin);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        raiseError(ErrorNumber::PermissionDenied,
                   tr("Cannot read the skin %1: %2").arg(skin, file.errorString()));
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

void Form1::loadHandPointer(const QString& file) {
    const QPixmap picture(file);
    if (picture.isNull())
        raiseError(ErrorNumber::InvalidPicture, tr("Invalid picture: %1").arg(file));
    const QPoint hot = cursorHotSpot(file);
    m_handPointer = QCursor(picture, hot.x(), hot.y());
    m_hasCustomPointer = true;
}

void Form1::setMousePointer(int code) {
    m_mousePointer = code;
    switch (code) {
    case PointerCode::Busy:
        setCursor(Qt::WaitCursor);
        break;
    case PointerCode::Custom:
        setCursor(m_handPointer);
        break;
    default:
        unsetCursor();
        break;
    }
}

void Form1::hoverArrow() {
    if (m_mousePointer != PointerCode::Busy)
        setMousePointer(PointerCode::Default);
}

void Form1::hoverHand() {
    if (m_mousePointer != PointerCode::Busy)
        setMousePointer(PointerCode::Custom);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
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
            hoverHand();
        else
            hoverArrow();
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    // Moves that a child ignored reach the window too; only the background itself counts.
    if (!childAt(event->position().toPoint()))
        hoverArrow();
    QWidget::mouseMoveEvent(event);
}

void Form1::setOptionValue(QRadioButton* option, bool value) {
    if (value) {
        // Selecting an option in code raises its click, as a user's click would; selecting
        // the one already selected changes nothing and raises nothing.
        if (!option->isChecked()) {
            option->setChecked(true);
            raiseOptionClick(option);
        }
        return;
    }
    // An exclusive option cannot be unchecked directly; leaving the group for a moment can.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

void Form1::raiseOptionClick(QRadioButton* option) {
    const int n = int(std::find(m_options.begin(), m_options.end(), option) - m_options.begin());
    if (n >= 1 && n <= 7)
        sizeOptionClick(n);
    else if (n == 8)
        Option8_Click();
    else if (n == 9)
        Option9_Click();
}

void Form1::Form_Unload() {
    OptionsPanel::storeTypedChoicesNow();
    m_environment.exitProgram();
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    Form_Unload();
}

void Form1::sizeOptionClick(int n) {
    runGuarded(m_dialogs, QStringLiteral("Option%1_Click").arg(n), [&] {
        OptionsPanel::sizeOptionClicked(n);
        m_text2->setEnabled(n == kTypedSizeOption);
    });
    emit iconChoicesChanged();
}

void Form1::Option8_Click() {
    runGuarded(m_dialogs, QStringLiteral("Option8_Click"), [&] {
        m_frame3->setEnabled(
            OptionsPanel::saveOptionClicked(m_options[8]->isChecked(), m_options[9]->isChecked()));
    });
}

void Form1::Option9_Click() {
    runGuarded(m_dialogs, QStringLiteral("Option9_Click"), [&] {
        m_frame3->setEnabled(
            OptionsPanel::saveOptionClicked(m_options[8]->isChecked(), m_options[9]->isChecked()));
    });
}

void Form1::Text1_Change() {
    runGuarded(m_dialogs, QStringLiteral("Text1_Change"), [&] {
        OptionsPanel::outputFolderChanged(m_text1->text(), m_text1->isModified(), m_dialogs);
    });
}

void Form1::Text2_Change() {
    runGuarded(m_dialogs, QStringLiteral("Text2_Change"), [&] {
        OptionsPanel::userSizeChanged(m_text2->text(), m_text2->isModified(), m_dialogs);
    });
    markUserSize();
    emit iconChoicesChanged();
}

void Form1::markUserSize() {
    // Told while typing rather than only when Start refuses it; the text itself stays as typed.
    if (parseTypedSize(m_text2->text())) {
        m_text2->setToolTip(QString());
        m_text2->setPalette(QPalette()); // the window's colours again
        return;
    }
    m_text2->setToolTip(allowedSizeForms());
    QPalette invalid;
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        invalid.setColor(group, QPalette::Text, QColor(0xc0, 0x1c, 0x28));
    m_text2->setPalette(invalid);
}

void Form1::PushButton9_Click() {
    if (const auto text = OptionsPanel::browseOutputFolder(
            m_dialogs, handlerTag(QStringLiteral("PushButton9_Click"))))
        m_text1->setText(*text);
}

// Adding pictures through the file dialog.
void Form1::PushButton1_Click() {
    AddFilesFromDialog(m_dialogs, handlerTag(QStringLiteral("PushButton1_Click")), *m_list);
}

// The conversion run: the engine converts; the window hands it what the controls and the
// settings say, shows it on the bar and the pointer while it goes, and shows how it ended once
// it has (runEnded).
void Form1::PushButton2_Click() {
    ErrorTrap trap(m_dialogs, handlerTag(QStringLiteral("PushButton2_Click")));
    // While a run goes this button reads "Stop": where the user is looking, not only in the menu.
    if (trap.test(100, [&] { return m_isConverting; })) {
        stopConverting();
        return;
    }
    trap.at(102, [&] { m_isConverting = true; });
    // The run reads its choices from the window; the store gets what was typed all the same.
    OptionsPanel::storeTypedChoicesNow();
    emit conversionStarted();
    m_runTrap =
        std::make_unique<ErrorTrap>(m_dialogs, handlerTag(QStringLiteral("PushButton2_Click")));
    m_folderOffered = false;
    startRun();
}

void Form1::startRun() {
    m_iconFolders.clear();
    if (!m_runInput)
        m_runInput =
            std::make_unique<WindowRunInput>(*m_list, *m_options[8], *m_options[9], *m_text1);
    const RunOptions options = runOptions();
    m_engine = new ConversionEngine(*m_runInput, converterFor(options), options, this);
    // The display takes each signal before the window passes it on, so that the bar already
    // names a picture when the window tells that it started.
    new RunDisplay(*m_engine, *m_runTrap, *m_progressBar, *this);
    connect(m_engine, &ConversionEngine::pictureStarted, this,
            [this](int position, const QString& source) { emit pictureStarted(position, source); });
    connect(m_engine, &ConversionEngine::pictureFinished, this, &Form1::markEntry);
    connect(m_engine, &ConversionEngine::finished, this, &Form1::runEnded);
    m_pushButton2->setText(tr("Stop"));
    m_engine->start();
}

void Form1::runEnded(const RunReport& report) {
    m_pushButton2->setText(tr("Start Converting"));
    m_engine->deleteLater();
    m_engine = nullptr;
    ErrorTrap& trap = *m_runTrap;
    bool answered = false; // the user declined, or was told why the folder cannot be made
    const QString folder = m_text1->text();
    // Only a folder that is not there at all is offered; a file in its place is the user's.
    // Asked once: a folder still missing after it was made gets the plain box.
    if (report.end == RunReport::End::FolderMissing && !m_folderOffered && !folder.isEmpty() &&
        !lookUpPath(folder).exists) {
        m_folderOffered = true;
        if (offerToCreateFolder(folder)) {
            startRun();
            return;
        }
        answered = true;
    }
    if (!answered)
        showRunOutcome(trap, report);
    trap.at(186, [&] { m_isConverting = false; });
    emit conversionFinished();
}

bool Form1::offerToCreateFolder(const QString& folder) {
    Dialogs::Choice question;
    question.text = tr("The folder %1 does not exist. Create it?").arg(displayPath(folder));
    question.title = Dialogs::applicationTitle();
    question.buttons = QStringList{tr("Create"), tr("Cancel")};
    question.cancel = 1;
    if (m_dialogs.choose(question) != 0)
        return false;
    const QString why = makeFolderWithParents(folder);
    if (why.isEmpty())
        return true;
    m_dialogs.messageBox(tr("The folder %1 cannot be created: %2").arg(displayPath(folder), why),
                         Dialogs::applicationTitle(), Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    return false;
}

void Form1::addPaths(const QStringList& paths) {
    runGuarded(m_dialogs, QStringLiteral("ListView1_OLEDragDrop"),
               [&] { DropPaths(paths, *m_list, m_dialogs); });
}

void Form1::stopConverting() {
    cancelFolderWalks();
    if (m_engine)
        m_engine->stop();
}

IconSize Form1::selectedIconSize() const {
    // The first selected size option, in the order of the options; a typed size as typed, with
    // no trimming and no test.
    for (int n = 1; n <= 7; ++n)
        if (m_options[n]->isChecked())
            return iconSizeForOption(n, m_text2->text());
    return IconSize::none();
}

Converter& Form1::converterFor(const RunOptions& options) {
    if (m_converter)
        return *m_converter;
    if (!m_workers)
        m_workers = std::make_unique<WorkerPool>(m_environment.converterWorker, options.converters);
    m_workers->setCapacity(options.converters);
    return *m_workers;
}

QString Form1::converterLibraryVersion() const {
    return m_workers ? m_workers->libraryVersion() : QString();
}

QString Form1::currentOrFirstEntry() const {
    const QModelIndex current = m_listView->currentIndex();
    if (current.isValid() && current.row() < m_list->count())
        return m_list->text(current.row() + 1);
    return m_list->count() > 0 ? m_list->text(1) : QString();
}

RunOptions Form1::runOptions() const {
    RunOptions options = storedRunOptions(m_environment);
    options.size = selectedIconSize();
    return options;
}

void Form1::showRunOutcome(ErrorTrap& trap, const RunReport& report) {
    switch (report.end) {
    case RunReport::End::NoFiles:
        trap.at(184, [&] { m_dialogs.inform(QStringLiteral("No files added.")); });
        return;
    case RunReport::End::BadSize:
        // Nothing was touched: the list stays as it is, and the box says what to type instead.
        m_dialogs.messageBox(unusableSizeText(report.badSize), Dialogs::applicationTitle(),
                             Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
        return;
    case RunReport::End::FolderMissing:
        trap.at(182, [&] {
            m_dialogs.inform(
                QStringLiteral("Folder does not exist. Please select another folder."));
        });
        return;
    case RunReport::End::Ran:
        break;
    }
    trap.at(180, [&] {
        const bool plain = isPlainlyDone(report);
        const QString text = withCounts(reportText(report), report);
        const QString details = plain ? QString() : reportDetails(report);
        const QString folder = iconFolder();
        if (folder.isEmpty()) {
            if (plain)
                m_dialogs.inform(text);
            else
                m_dialogs.warnWithDetails(text, details);
            return;
        }
        // The icons are all in one place: the next thing the user wants is to see them.
        Dialogs::Choice box;
        box.text = text;
        box.title = Dialogs::applicationTitle();
        box.icon = plain ? Dialogs::Icon::None : Dialogs::Icon::Warning;
        box.buttons = QStringList{tr("OK"), tr("Open Folder")};
        box.cancel = 0;
        box.details = details;
        if (m_dialogs.choose(box) == 1)
            m_dialogs.openFolder(folder);
    });
}

QString Form1::iconFolder() const {
    return m_iconFolders.size() == 1 ? *m_iconFolders.cbegin() : QString();
}

void Form1::markEntry(const PictureResult& result) {
    if (result.converted) {
        QString folder = FolderPart(result.icon);
        if (folder.size() > 1)
            folder.chop(1); // the folder itself, not its trailing separator
        m_iconFolders.insert(folder);
    }
    // A busy list neither shrinks nor reorders, but only the picture itself takes its mark.
    if (result.position < 1 || result.position > m_list->count() ||
        m_list->text(result.position) != result.source)
        return;
    m_list->setOutcome(result.position,
                       result.converted ? FileListModel::Outcome::Converted
                                        : FileListModel::Outcome::Failed,
                       result.converted ? result.warning : result.reason);
}

// Adding every picture of a folder tree.
void Form1::PushButton4_Click() {
    emit folderSearchStarted();
    AddAllFilesInFolder(m_dialogs, handlerTag(QStringLiteral("PushButton4_Click")), *this, *m_list,
                        m_progressBar, [this] { emit folderSearchFinished(); });
}

// Clearing the list.
void Form1::PushButton6_Click() {
    ClearList(m_dialogs, handlerTag(QStringLiteral("PushButton6_Click")), *m_list, *this);
}

// The sample pictures.
void Form1::PushButton7_Click() {
    loadSamplesClicked(*m_list, m_dialogs, sampleFolder(m_environment),
                       handlerTag(QStringLiteral("PushButton7_Click")));
}
