/*
 * Builds every child control of the window, places it by converting its designed twip rectangle to
 * pixels, and then gives screen-reader names and the keyboard order. The constructor runs
 * buildControls first because the run input, the run controller, the actions and the handler
 * connections all dereference the pointers it fills. nameControlsForScreenReaders and setTabOrder
 * rely on those pointers and on the list view's tool tip being set already.
 */
#include "MainPanel.h"

#include "DesignedNames.h"
#include "StoredRunOptions.h"
#include "filelist/FileListModel.h"
#include "filelist/ListView.h"
#include "platform/ProgressBar.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The window's controls as they were designed: where each sits (in twips, as designed), its
// caption, its object name, what a screen reader calls it, and the keyboard's order.

using namespace DesignedNames;

namespace {
// Places a control from its designed position in twips.
void place(QWidget* w, int left, int top, int width, int height) {
    // Twips to pixels at 15 per pixel, rounded to the nearest pixel. For example, 4560 becomes 304
    // and 1815 becomes 121. The rectangle is relative to the control's parent, so nested boxes use
    // their own origin.
    const auto pixels = [](int twips) { return qRound(twips / double(MainPanel::kTwipsPerPixel)); };
    w->setGeometry(pixels(left), pixels(top), pixels(width), pixels(height));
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
} // namespace

void MainPanel::buildControls() {
    // The panel's font is inherited by every child; the buttons are given buttonFont afterwards.
    setFont(controlFont());
    m_saveBox = new QGroupBox(tr("Save Option"), this);
    m_saveBox->setObjectName(Control::kSaveBox);
    place(m_saveBox, 120, 4560, 7800, 1815);
    // The folder box sits inside the save box, and the folder field and "..." inside it, so their
    // 240/300 offsets count from the inner box.
    m_outputFolderBox = new QGroupBox(m_saveBox);
    m_outputFolderBox->setObjectName(Control::kOutputFolderBox);
    place(m_outputFolderBox, 480, 510, 6840, 810);
    m_outputFolder = new QLineEdit(m_outputFolderBox);
    m_outputFolder->setObjectName(Control::kOutputFolder);
    place(m_outputFolder, 240, 300, 5670, 345);
    m_browseButton = new QPushButton(QStringLiteral("..."), m_outputFolderBox);
    m_browseButton->setObjectName(Control::kBrowseOutputFolder);
    place(m_browseButton, 6000, 300, 600, 345);
    m_saveToFolderOption = new QRadioButton(tr("Save results to this folder:"), m_saveBox);
    m_saveToFolderOption->setObjectName(Control::kSaveToFolder);
    place(m_saveToFolderOption, 240, 300, 3615, 255);
    m_saveBesideOption = new QRadioButton(tr("Save results in folder of original file"), m_saveBox);
    m_saveBesideOption->setObjectName(Control::kSaveBeside);
    place(m_saveBesideOption, 240, 1410, 3615, 255);
    // The defaults are set before connectHandlers runs, and setChecked raises no clicked signal,
    // so no handler sees these start-up choices.
    m_saveToFolderOption->setChecked(true);

    m_sizeBox = new QGroupBox(tr("Maximum Pixel Size (For Icon Output File)"), this);
    m_sizeBox->setObjectName(Control::kSizeBox);
    place(m_sizeBox, 120, 3730, 7800, 765);
    for (int i = 0; i < int(m_presetSizeOptions.size()); ++i) {
        auto* option = new QRadioButton(QString::number(kPresetSizes[i]), m_sizeBox);
        option->setObjectName(Control::sizeOption(i + 1));
        // The presets are 600 twips (40 pixels) apart, so the sixth ends at 3840, just left of
        // "User-Defined:" at 3960. The object names count from 1, matching sizeOptionChosen's
        // numbering.
        place(option, 240 + i * 600, 300, 600, 255);
        m_presetSizeOptions.at(i) = option;
    }
    m_typedSizeOption = new QRadioButton(tr("User-Defined:"), m_sizeBox);
    m_typedSizeOption->setObjectName(Control::sizeOption(kTypedSizeOption));
    place(m_typedSizeOption, 3960, 300, 1455, 255);
    // The second preset size is the one chosen at start.
    m_presetSizeOptions.at(1)->setChecked(true);
    m_typedSize = new QLineEdit(m_sizeBox);
    m_typedSize->setObjectName(Control::kTypedSize);
    // The clicked handler of "User-Defined:" tests isEnabled before moving focus, so this disabled
    // state also keeps start-up from focusing the field.
    m_typedSize->setEnabled(false); // editable only while "User-Defined:" is chosen
    place(m_typedSize, 5520, 250, 2055, 345);

    m_list = new FileListModel(this);
    m_listView = new ListView(m_environment, m_dialogs, this);
    m_listView->setObjectName(Control::kPictureList);
    m_listView->setModel(m_list);
    // The panel itself is the busy state the list consults.
    m_listView->setBusyState(this);
    // The places are kept by the view; addPaths later passes the drop place to runGuarded.
    m_listView->setEventPlaces(
        {handlerPlace(Handler::kListKeyDown), handlerPlace(Handler::kListDoubleClick),
         handlerPlace(Handler::kListItemClick), handlerPlace(Handler::kListMouseMove),
         handlerPlace(Handler::kListDragOver), handlerPlace(Handler::kListDrop),
         folderWalkSteps()});
    // This tip also becomes the list's accessible description in nameControlsForScreenReaders, so
    // it must be set before that runs.
    m_listView->setToolTip(tr("Drag and drop files here. Double-click item to remove it. Move | "
                              "line to right and out of window to reveal full names."));
    place(m_listView, 120, 120, 7800, 2535);

    m_progressBar = new ProgressBar(this);
    m_progressBar->setObjectName(Control::kProgressBar);
    m_progressBar->setText(kIdleProgressText);
    place(m_progressBar, 120, 7020, 7800, 405);

    auto button = [this](const QString& name, const QString& caption, int l, int t, int w, int h) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        place(b, l, t, w, h);
        return b;
    };
    m_addPicturesButton =
        button(Control::kAddPictures, tr("Add JPG File(s)"), 120, 2740, 3840, 405);
    m_addFolderButton =
        button(Control::kAddFolder, tr("Add All JPG File(s) In Folder"), 4080, 2740, 3840, 405);
    m_startButton = button(Control::kStart, tr("Start Converting"), 120, 6500, 7800, 405);
    m_clearButton = button(Control::kClearList, tr("Clear List"), 120, 3250, 3840, 405);
    m_samplesButton =
        button(Control::kLoadSamples, tr("Load Sample/Example Files"), 4080, 3250, 3840, 405);

    // Each button gets the filter so that Enter presses it when focused and a mouse move over it
    // shows the hand. Mouse tracking makes the moves arrive without a button held.
    for (QPushButton* b : {m_addPicturesButton, m_startButton, m_addFolderButton, m_clearButton,
                           m_samplesButton, m_browseButton}) {
        b->setFont(buttonFont());
        b->setMouseTracking(true);
        b->installEventFilter(this);
    }
    // The filter turns moves over these back into the arrow, since they are not buttons.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_sizeBox, m_outputFolderBox, m_saveBox, m_outputFolder}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

void MainPanel::nameControlsForScreenReaders() {
    // Controls without a caption of their own get a name a screen reader can say; the progress
    // bar's changing text is its description (kept up to date by the bar itself).
    m_outputFolder->setAccessibleName(tr("Output folder"));
    m_outputFolder->setAccessibleDescription(tr("The folder the icons are saved to"));
    m_typedSize->setAccessibleName(tr("User-defined size"));
    // The typed size field describes the size forms it accepts.
    m_typedSize->setAccessibleDescription(allowedSizeForms());
    m_browseButton->setAccessibleName(tr("Choose output folder"));
    m_browseButton->setAccessibleDescription(tr("Picks the folder the icons are saved to"));
    m_outputFolderBox->setAccessibleName(tr("Folder to save to"));
    m_listView->setAccessibleName(tr("Pictures to convert"));
    m_listView->setAccessibleDescription(m_listView->toolTip());
    m_progressBar->setAccessibleName(tr("Progress"));
}

void MainPanel::setTabOrder() {
    // Keyboard order is reading order, as the controls are placed: top to bottom, and left to
    // right along a row.
    QList<QWidget*> order{m_listView, m_addPicturesButton, m_addFolderButton, m_clearButton,
                          m_samplesButton};
    for (QRadioButton* option : m_presetSizeOptions)
        order << option;
    order << m_typedSizeOption << m_typedSize << m_saveToFolderOption << m_outputFolder
          << m_browseButton << m_saveBesideOption << m_startButton;
    // Each control is chained to the next in pairs, giving 16 links, so Tab walks the list from
    // first to last.
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order.at(i), order.at(i + 1));
}
