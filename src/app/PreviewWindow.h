#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class Converter;
class MainPanel;
class PictureOpener;
class PreviewRequest;
class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;
struct Environment;

// The icon the window's current choices would make of the entry the user is looking at, before
// any run: made by a converter worker with the very request a run sends, and written nowhere.
// Each picture of the icon is shown at its own size and four times larger, without smoothing,
// on a light and a dark ground. It follows the list's current entry and every choice that
// changes the icon, and says why when there is no icon to show.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(MainPanel& form, const Environment& environment, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Asks for a new icon soon; choices that change in a burst give one request.
    void refreshSoon();
    // True when the latest choices are answered and shown.
    bool isShowingLatest() const;

signals:
    // The last request's answer is shown (an icon, or why there is none).
    void shown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void requestFinished(PreviewRequest* request);
    void showProblem(const QString& text);
    void showIcon(const QByteArray& icon);
    void clearShown();
    void restorePlace();
    void storePlace();

    MainPanel& m_form;
    Converter* m_converter;
    PictureOpener* m_opener;
    QTimer* m_refreshTimer;
    QLabel* m_problem;
    QWidget* m_pictures;
    QVBoxLayout* m_rows;
    int m_nextTicket = 0;
    QPointer<PreviewRequest> m_request; // the request in hand, while there is one
    bool m_staleInHand = false; // the choices changed while it was in hand: ask again after it
    QElapsedTimer m_inHandSince;
    bool m_placeRestored = false;
};
