#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// The program the build made, started as a child of a test.

// Where the build put it.
QString programPath();

// This test's own environment (the offscreen platform and the build's worker among it), with
// the program's settings kept in the folder given, and its cache beside it (folder + "-cache").
QProcessEnvironment programEnvironment(const QString& configFolder);

// Starts the program in the process with those arguments and that environment; the caller
// waits for it and reads what it said.
void startProgram(QProcess& process, const QStringList& arguments,
                  const QProcessEnvironment& environment);
