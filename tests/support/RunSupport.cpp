/*
 * Blocks a test until a conversion run ends, turning the event loop meanwhile, and fails the test
 * after five minutes.
 */
#include "RunSupport.h"

#include "app/MainPanel.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Long enough for a slow machine converting real pictures; the tests end far sooner.
constexpr int kLongestRunMs = 300000;
} // namespace

RunReport runToEnd(ConversionEngine& engine) {
    RunReport report;
    bool ended = false;
    const QMetaObject::Connection connection =
        QObject::connect(&engine, &ConversionEngine::finished, [&](const RunReport& r) {
            report = r;
            ended = true;
        });
    engine.start();
    if (!QTest::qWaitFor([&] { return ended; }, kLongestRunMs))
        QTest::qFail("the run did not end", __FILE__, __LINE__);
    // The connection is cut before report and ended go out of scope, because the lambda refers to
    // them by reference.
    QObject::disconnect(connection);
    return report;
}

void runAndWait(MainPanel& form, const std::function<void()>& start) {
    // The spy exists before start runs, so a run that ends within start is still caught.
    QSignalSpy ended(&form, &MainPanel::conversionFinished);
    start();
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), kLongestRunMs);
}

void startConvertingAndWait(MainPanel& form) {
    runAndWait(form,
               [&form] { form.findChild<QPushButton*>(QStringLiteral("PushButton2"))->click(); });
}
