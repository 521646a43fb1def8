#pragma once

#include <QString>
#include <functional>

// Runs an event handler so that nothing it throws reaches the event loop: a
// failure is written to the error log under the handler's place
// ("TOptionsForm.Button9Click"). A failing error log is swallowed.
void RunHandler(const QString &place, const std::function<void()> &handler);
