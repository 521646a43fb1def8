#pragma once

#include "http/serviceendpoint.h"

#include <QJsonObject>
#include <QMutex>
#include <memory>

class QThread;

// What an instance allows a status: its length in characters, and what a
// URL counts however long it is.
struct MastodonInstanceFigures {
    // Mastodon's own figures, which hold until the instance has told its own.
    static constexpr int DefaultCharacterLimit = 500;
    static constexpr int DefaultUrlLength = 23;
    // Beyond any instance's real figures: larger ones are taken as these, so
    // that a hostile answer can neither exhaust memory nor slow the cut.
    static constexpr int MaxCharacterLimit = 100000;
    static constexpr int MaxUrlLength = 1000;

    int characterLimit = DefaultCharacterLimit;
    int urlLength = DefaultUrlLength;
    // The largest picture the instance takes, in bytes; 0 while unknown.
    qint64 imageSizeLimit = 0;
    bool known = false; // the instance told them
};

// The figures of GET /api/v2/instance's answer
// (configuration.statuses.max_characters, characters_reserved_per_url,
// configuration.media_attachments.image_size_limit),
// each brought into its range; the defaults for what it lacks.
MastodonInstanceFigures MastodonFiguresOf(const QJsonObject &instance);

// How the instance is asked.
struct MastodonLimitsTiming {
    int timeoutMs = 5000;           // one question may take this long
    qint64 firstRetryMs = 30000;    // after a failed question, the next waits this long
    qint64 longestRetryMs = 600000; // each failure doubles the wait, up to this
};

// An instance's figures, asked in the background so that no post waits for
// them: refresh() starts a question on a thread of its own when none runs,
// the figures are not known yet and the wait after a failure has passed. A
// post takes figures() as they are: the last known, Mastodon's defaults
// before the first answer. Safe to use from several threads.
class MastodonInstanceLimits {
public:
    MastodonInstanceLimits(const ServiceEndpoint &endpoint, const QString &token,
                           MastodonLimitsTiming timing = {});
    // Cuts a question under way short and waits for its thread.
    ~MastodonInstanceLimits();
    MastodonInstanceLimits(const MastodonInstanceLimits &) = delete;
    MastodonInstanceLimits &operator=(const MastodonInstanceLimits &) = delete;

    void refresh();
    MastodonInstanceFigures figures() const;

private:
    void ask(); // on the question's thread
    void remember(const HttpResult &result);

    ServiceEndpoint m_endpoint;
    QString m_token;
    MastodonLimitsTiming m_timing;
    StopSwitch m_stop;
    std::unique_ptr<QThread> m_question; // touched by the owner's thread only
    mutable QMutex m_mutex;
    // Under m_mutex.
    MastodonInstanceFigures m_figures;
    qint64 m_nextQuestionMs = 0; // process monotonic time
    qint64 m_retryMs = 0;        // the wait after the last failure
};
