#pragma once

#include "convert/Converter.h"
#include "convert/IconNames.h"
#include "convert/RepeatedFiles.h"
#include "convert/RunVocabulary.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <exception>
#include <functional>
#include <memory>

class PictureOpener;
class IconWriters;
class QTimer;
struct SourcePicture;

// The conversion engine: hands the pictures to the converter in list order, as many at once as
// the converter takes, and puts each icon in place whole. It knows no window: it reads the run's
// input afresh where the list or the save rule may have changed, goes one step per turn of the
// event loop, and tells what happens through its signals, so that any handler may run between
// two steps. A step that raises is told through stepFailed(), by what it was doing, and the run
// goes on with the next one.
class ConversionEngine : public QObject {
    Q_OBJECT
public:
    ConversionEngine(RunInput& input, Converter& converter, RunOptions options,
                     QObject* parent = nullptr);
    ~ConversionEngine() override;

    // Begins the run on the next turn of the event loop and returns at once. The checks before
    // the run (no entries, a size that cannot be made, no folder) happen on that turn too: every
    // run, even one that ends there, ends with finished(), never inside start().
    void start();
    // Starts no more pictures: those in hand are finished, then the run ends. A second Stop,
    // or the pictures in hand still converting after the grace time, abandons them.
    void stop();

signals:
    // The checks passed: the run goes through this many entries.
    void runStarted(int total);
    // The run turns to the entry at position (1-based), count entries being listed now. The
    // picture goes to the converter on a later turn, unless the run is stopped meanwhile.
    void pictureReached(int position, const QString& source, int count);
    // The picture went to the converter.
    void pictureStarted(int position, const QString& source, int count);
    // The oldest picture in hand is still converting, ticks polls after it started.
    void waiting(int position, int ticks);
    // The converter answered for the picture (its icon may still be being written); count
    // entries are listed now.
    void pictureAnswered(int position, int count);
    void pictureFinished(const PictureResult& result);
    // That step raised; the run went on without it.
    void stepFailed(RunStep step, const std::exception_ptr& error);
    void finished(const RunReport& report);

private:
    struct Job;

    // Runs one step; false when it raised.
    bool step(RunStep what, const std::function<void()>& body);
    // A test whose error counts as true.
    bool test(RunStep what, const std::function<bool()>& condition);
    void begin();
    bool checkBeforeRun();
    // Lets the run go on, on the next turn, when it can.
    void goOn();
    void next();
    void reach(int i);
    void opened(int ticket, const SourcePicture& picture);
    void handOver(int i, const QString& source, SourcePicture opened);
    QString destinationFor(const QString& source);
    void submit(PictureResult picture, OpenPicture opened);
    void answered(int ticket, const ConverterAnswer& answer);
    void abandonPicturesInHand();
    // The entries listed now, for the signals; 0 when the list cannot tell.
    int countNow() const;
    void protectTheRunsPictures(int count);
    // True when the picture is a file listed before under a name that wants the same icon: it
    // then takes that entry's outcome.
    bool isRepeatedFile(const PictureResult& picture);
    void record(const PictureResult& result);
    void pollRunning();
    void finish();

    RunInput& m_input;
    Converter& m_converter;
    RunOptions m_options;
    worker::Request m_request;

    QString m_converterProblem;
    QString m_destination; // kept from one picture to the next, as the save rule may say
    IconNames m_names;
    RepeatedFiles m_repeatedFiles;
    std::deque<std::unique_ptr<Job>> m_running; // in the order they started
    std::unique_ptr<QTimer> m_poll;
    std::unique_ptr<QTimer> m_stopGrace;
    std::unique_ptr<IconWriters> m_writers;
    // The reached picture is opened off the window's thread, one at a time.
    PictureOpener* m_opener;
    int m_openTicket = -1; // the open under way, -1 when none
    int m_opening = 0;     // the position of the entry being opened
    QString m_openingSource;
    int m_nextTicket = 1;
    int m_total = 0;
    int m_next = 1;          // the next entry to reach
    bool m_reaching = false; // an entry was reached and waits to be opened and handed over
    bool m_goingOn = false;  // a turn of the run is queued
    bool m_started = false;
    bool m_ended = false;
    bool m_stopping = false;
    RunReport m_report;
};
