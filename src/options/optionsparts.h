#pragma once

#include "http/serviceendpoint.h"
#include "twitter/twitterconfig.h"

#include <QString>
#include <functional>

class PostingEngine;
class SettingsStore;
class TTwitterBot;

// The parts of the program the options window shows and edits. The program
// owns them, and they outlive the window.
struct OptionsParts {
    SettingsStore *settings = nullptr;
    PostingEngine *engine = nullptr;   // may be null: nothing is posted
    TTwitterBot *twitterBot = nullptr; // may be null: the wizard does nothing
    // What connecting an account shares with every service's connection.
    ServiceEndpoint serviceConnection;
    UrlOpener openUrl;
    // Why step 1 of the PIN flow cannot work; empty when it can.
    QString missingCredentials;
    // Where the feed's connection stands now ("接続中" ...); may be empty.
    std::function<QString()> feedStatusText;
};
