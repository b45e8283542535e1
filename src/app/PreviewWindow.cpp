#include "PreviewWindow.h"

#include "MainPanel.h"
#include "PreviewRequest.h"
#include "RunReportText.h"
#include "convert/IconFile.h"
#include "convert/IconSize.h"
#include "convert/PictureOpener.h"
#include "convert/RunVocabulary.h"
#include "convert/WorkerPool.h"
#include "platform/Environment.h"
#include "platform/RuntimeError.h"
#include "settings/Settings.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
// Choices that change together (a click, then the typing it invites) make one request.
constexpr int kSettleMs = 150;
constexpr int kMagnified = 4;
// How long new choices wait for the worker to finish the picture in hand before it is ended.
constexpr qint64 kLongestWaitMs = 3000;
const QColor kLight(0xF4, 0xF4, 0xF4);
const QColor kDark(0x30, 0x30, 0x30);

// One picture of the icon on a ground, at the given scale, named for screen readers.
QLabel* pictureOnGround(const QImage& picture, int scale, const QColor& ground, const QString& name,
                        QWidget* parent) {
    QImage shown(picture.size() * scale, QImage::Format_ARGB32);
    shown.fill(ground);
    {
        QPainter painter(&shown);
        // Each pixel a square of scale x scale: no smoothing, so what is there is what is seen.
        painter.drawImage(
            shown.rect(),
            picture.scaled(picture.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap::fromImage(shown));
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(6);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ground);
    label->setPalette(palette);
    label->setAccessibleName(name);
    return label;
}

QString sizeText(const QSize& size) {
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}
} // namespace

PreviewWindow::PreviewWindow(MainPanel& form, const Environment& environment, QWidget* parent)
    : QWidget(parent, Qt::Window), m_form(form),
      m_converter(new WorkerPool(environment.converterWorker, 1, this)),
      m_opener(new PictureOpener(this)), m_refreshTimer(new QTimer(this)),
      m_problem(new QLabel(this)), m_pictures(new QWidget()), m_rows(new QVBoxLayout(m_pictures)) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(420, 360);

    m_problem->setObjectName(QStringLiteral("PreviewProblem"));
    m_problem->setWordWrap(true);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problem->hide();
    m_rows->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* legend = new QLabel(tr("Each size of the icon as it is, then four times larger, on a "
                                 "light and on a dark background."),
                              this);
    legend->setWordWrap(true);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_pictures);
    scroll->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(legend);
    layout->addWidget(m_problem);
    layout->addWidget(scroll, 1);

    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kSettleMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &PreviewWindow::refresh);
    connect(&m_form, &MainPanel::iconChoicesChanged, this, &PreviewWindow::refreshSoon);
}

PreviewWindow::~PreviewWindow() = default;

bool PreviewWindow::isShowingLatest() const {
    return !m_request && !m_staleInHand && !m_refreshTimer->isActive();
}

void PreviewWindow::refreshSoon() {
    if (isVisible())
        m_refreshTimer->start();
}

void PreviewWindow::showEvent(QShowEvent* event) {
    if (!m_placeRestored) {
        m_placeRestored = true;
        restorePlace();
    }
    QWidget::showEvent(event);
    m_refreshTimer->start(0);
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    storePlace();
    m_refreshTimer->stop();
    QWidget::closeEvent(event);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreviewWindow::refresh() {
    const QString entry = m_form.currentOrFirstEntry();
    setWindowTitle(
        tr("Preview - %1").arg(entry.isEmpty() ? tr("no picture") : QFileInfo(entry).fileName()));
    // An answer still on its way (the picture's open, or its icon) is for choices that no
    // longer hold. The worker finishes it, unseen, and then takes the latest choices: ending
    // it instead would start a new worker for every size typed. Only a picture that keeps it
    // long is given up.
    if (m_request && !m_inHandSince.hasExpired(kLongestWaitMs)) {
        m_staleInHand = true;
        return;
    }
    if (m_request) {
        m_request->cancel();
        m_staleInHand = false;
    }
    if (entry.isEmpty()) {
        showProblem(tr("Add a picture to the list to see its icon here."));
        return;
    }
    if (!isUsableSize(m_form.runOptions().size)) {
        showProblem(unusableSizeText(m_form.runOptions().size.text));
        return;
    }
    if (const QString why = m_converter->unavailableReason(); !why.isEmpty()) {
        showProblem(why);
        return;
    }
    // Opened off the window's thread: a slow folder's open keeps nothing waiting but this. The
    // choices are read again once it is open: they have not changed since, or it would be stale.
    auto* request = new PreviewRequest(
        entry, *m_opener, *m_converter, m_nextTicket++,
        {[this] { return m_form.runOptions(); }, [this] { return m_staleInHand; }}, this);
    request->setAutoDelete(true);
    connect(request, &Job::finished, this, [this, request] { requestFinished(request); });
    m_request = request;
    m_inHandSince.start();
    request->start();
}

void PreviewWindow::requestFinished(PreviewRequest* request) {
    if (request != m_request)
        return;
    m_request = nullptr;
    if (request->wasCancelled())
        return;
    if (std::exchange(m_staleInHand, false)) {
        refresh();
        return;
    }
    if (request->problem().isEmpty())
        showIcon(request->icon());
    else
        showProblem(request->problem());
}

void PreviewWindow::clearShown() {
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void PreviewWindow::showProblem(const QString& text) {
    clearShown();
    m_problem->setText(text);
    m_problem->show();
    emit shown();
}

void PreviewWindow::showIcon(const QByteArray& icon) {
    clearShown();
    m_problem->hide();
    QBuffer bytes;
    bytes.setData(icon);
    bytes.open(QIODevice::ReadOnly);
    QImageReader reader(&bytes, "ico");
    const int count = std::max(1, reader.imageCount());
    QList<QImage> pictures;
    for (int k = 0; k < count; ++k) {
        if (k > 0 && !reader.jumpToImage(k))
            break;
        const QImage picture = reader.read();
        if (!picture.isNull())
            pictures << picture;
    }
    // Smallest first, though an icon keeps its 256-pixel picture at the front.
    std::stable_sort(pictures.begin(), pictures.end(), [](const QImage& a, const QImage& b) {
        return qint64(a.width()) * a.height() < qint64(b.width()) * b.height();
    });
    for (const QImage& picture : pictures) {
        const QString size = sizeText(picture.size());
        auto* row = new QWidget(m_pictures);
        row->setObjectName(QStringLiteral("PreviewEntry"));
        row->setAccessibleName(size);
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(0, 0, 0, 6);
        grid->setHorizontalSpacing(8);
        grid->setColumnStretch(4, 1); // the pictures keep to the left, side by side
        auto* caption = new QLabel(size, row);
        caption->setObjectName(QStringLiteral("PreviewSize"));
        grid->addWidget(caption, 0, 0, 1, 4);
        int column = 0;
        for (int scale : {1, kMagnified})
            for (const auto& [ground, groundName] :
                 {std::pair{kLight, tr("on light")}, std::pair{kDark, tr("on dark")}})
                grid->addWidget(
                    pictureOnGround(picture, scale, ground,
                                    scale == 1
                                        ? QStringLiteral("%1 %2").arg(size, groundName)
                                        : tr("%1 %2, four times larger").arg(size, groundName),
                                    row),
                    1, column++, Qt::AlignLeft | Qt::AlignTop);
        m_rows->addWidget(row);
    }
    emit shown();
}

void PreviewWindow::restorePlace() {
    const QRect place = Settings::usable(Settings::Keys::PreviewPlace);
    if (place.isEmpty())
        return;
    resize(place.size());
    move(place.topLeft());
}

void PreviewWindow::storePlace() {
    // A place that cannot be stored is only a place: the preview opens where it likes next time.
    try {
        Settings::set(Settings::Keys::PreviewPlace, QRect(pos(), size()));
    } catch (const RuntimeError&) {
    }
}
