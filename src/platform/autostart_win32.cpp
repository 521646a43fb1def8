#include "platform/autostart.h"

// Windows starts programs from the registry or the Startup folder; the
// desktop entry means nothing there, so the box stays hidden.
QString AutostartFilePath() {
    return {};
}
