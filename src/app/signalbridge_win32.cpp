// Builds only with Qt for Windows. A windowed program receives no console
// signals; what ends it from outside is the end of the user's session, which
// Qt reports as a request to save. It ends Zentrel the way the tray's exit
// item does, so the settings reach the file.
#include "app/signalbridge.h"

#include <QGuiApplication>

SignalBridge::SignalBridge(QObject *parent) : QObject(parent) {
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
                [this] { emit terminationRequested(0); });
}

SignalBridge::~SignalBridge() = default;

void SignalBridge::readPipe() {}
