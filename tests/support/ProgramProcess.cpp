/*
 * Gives a test the built program's path from BRINDLEWICK_PROGRAM and an environment that keeps its
 * settings and cache in the test's own folders. It also starts the program, and the caller waits
 * for it.
 */
#include "ProgramProcess.h"

QString programPath() {
    return qEnvironmentVariable("BRINDLEWICK_PROGRAM");
}

QProcessEnvironment programEnvironment(const QString& configFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program runs on the offscreen platform, so no display is needed.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    // What the program caches stays with the test too, beside its settings.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), configFolder + QStringLiteral("-cache"));
    return environment;
}

void startProgram(QProcess& process, const QStringList& arguments,
                  const QProcessEnvironment& environment) {
    process.setProcessEnvironment(environment);
    process.start(programPath(), arguments);
}
