#pragma once

#include "common/clock.h"
#include "feed/feedenvironment.h"
#include "twitter/twitterconfig.h"

#include <QString>
#include <functional>

// Everything the program's parts without windows take from outside, so that
// tests can vary it.
struct CoreEnvironment {
    const Clock *clock = &Clock::system();
    // The current area code, from the link with Vorlane (350 until it sends one).
    std::function<int()> currentAreaCode;
    // Where and how the Twitter client connects; its trusted certificates,
    // time-out and browser serve every other service too.
    TwitterConfig twitter;
    // Build settings, overridden by the environment; the secret is enciphered.
    QString consumerKey, consumerSecretEnciphered;
    // The feed's waits and limits; its clock is the one above, its trusted
    // certificates those of the Twitter client.
    FeedEnvironment feed;
    // The one switch of ZentrelAccess.log, for every destination: off unless
    // ZENTREL_ACCESS_LOG=1 (the log holds every exchange, masked).
    bool accessLog = false;

    // What the program runs with: the system clock, the build settings with
    // ZENTREL_CONSUMER_KEY and ZENTREL_CONSUMER_SECRET over them,
    // TwitterConfig::defaults() opening the desktop's browser, and the access
    // log as ZENTREL_ACCESS_LOG says. The area code is left to the caller.
    static CoreEnvironment production();
};
