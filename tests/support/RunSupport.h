#pragma once

#include "convert/ConversionEngine.h"

#include <functional>

class MainPanel;

// Starts the engine's run and waits for its end, turning the event loop meanwhile; the test
// fails when the run does not end.
RunReport runToEnd(ConversionEngine& engine);

// Does what starts a run of the window (a click, a key, a menu item) and waits until the run
// has ended and its box was shown; the test fails when it does not end.
void runAndWait(MainPanel& form, const std::function<void()>& start);
// The same with a click on "Start Converting".
void startConvertingAndWait(MainPanel& form);
