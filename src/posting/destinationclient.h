#pragma once

#include "http/exchangebudget.h"
#include "posting/report.h"

#include <functional>

// A client report in the "Info: name" / "OK" or "Error: name" / why form.
using ClientReportSink = std::function<void(const QString &text1, const QString &text2)>;

// The service side of a destination: posts one report and returns when the
// service has answered or the time-out has passed. Runs on the destination's
// own thread, never on the main one, so it may block.
class DestinationClient {
public:
    virtual ~DestinationClient() = default;

    // Starts what the first post would otherwise wait for (TLS, signing);
    // never waits for a server.
    virtual void warmUp() {}
    // Makes the account ready for the next post where that takes the server
    // (a login, a renewed session); may wait for it, within budget. Its
    // failures stay unreported: the next post meets them and reports them.
    virtual void readyAccount(const ExchangeBudget &budget) { Q_UNUSED(budget); }
    // In how many milliseconds readyAccount() should run again to keep the
    // account ready, or -1: not unless the account changes.
    virtual qint64 msUntilReadyAgain() const { return -1; }
    // Posts the report; every request of it, retries included, stays within
    // budget (the report's age limit, Zentrel's end). Every failure is
    // reported once through reports ("Error: <place>", why); a success once
    // ("Info: <place>", "OK").
    virtual PostOutcome post(const Report &report, const ExchangeBudget &budget,
                             const ClientReportSink &reports) = 0;
};
