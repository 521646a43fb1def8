#include "posting/twitterdestination.h"

#include "common/logplaces.h"
#include "common/tweetlength.h"
#include "twitter/twitterbot.h"
#include "twitter/xanswers.h"

#include <QStringList>

namespace {

const QString DestinationName = QStringLiteral("Twitter");

struct ClientReport {
    QString text1, text2;
};

} // namespace

TwitterDestination::TwitterDestination(const TwitterAccount &account, bool automaticPosts,
                                       QObject *parent)
    : Destination(parent), m_account(account), m_automaticPosts(automaticPosts),
      m_worker(new QObject), m_workerAccount(account) {
    m_thread.setObjectName(QStringLiteral("Posting.Twitter"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    // Starts the TLS layer and the signing now, off the main thread, so that
    // the first post pays nothing for them.
    QMetaObject::invokeMethod(
        m_worker, [this] { WarmUpTwitterClient(m_workerAccount.config); }, Qt::QueuedConnection);
}

TwitterDestination::~TwitterDestination() {
    shutDown();
}

QString TwitterDestination::name() const {
    return DestinationName;
}

bool TwitterDestination::takes(const Report &report) const {
    if (m_stopped || !m_account.authorized())
        return false;
    return report.kind == ReportKind::Manual || m_automaticPosts;
}

void TwitterDestination::setAccount(const TwitterAccount &account) {
    m_account = account;
    if (m_stopped)
        return;
    QMetaObject::invokeMethod(
        m_worker, [this, account] { m_workerAccount = account; }, Qt::QueuedConnection);
}

void TwitterDestination::post(const Report &report) {
    QMetaObject::invokeMethod(
        m_worker, [this, report] { postOnWorker(report); }, Qt::QueuedConnection);
}

void TwitterDestination::shutDown() {
    if (m_stopped)
        return;
    m_stopped = true;
    // Returns once a post under way has ended; quitting at once would cut
    // the client's wait short and report a post that may have gone out as lost.
    QMetaObject::invokeMethod(
        m_worker, [] {}, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// ---- On the worker thread -------------------------------------------------------

void TwitterDestination::postOnWorker(const Report &report) {
    QList<ClientReport> reports;
    auto collect = [&reports](const QString &text1, const QString &text2) {
        reports.append({text1, text2});
    };
    TTwitterBot bot(m_workerAccount.consumerKey, m_workerAccount.consumerSecret, collect,
                    m_workerAccount.config);
    bot.SetUserAgent(m_workerAccount.userAgent);
    if (!m_workerAccount.accessLogFile.isEmpty())
        bot.SetLogFilename(m_workerAccount.accessLogFile);
    bot.SetAccessToken(m_workerAccount.accessToken, m_workerAccount.accessTokenSecret);
    const QString answer = postWith(bot, report);

    PostOutcome outcome;
    outcome.ok = !answer.isEmpty();
    outcome.postId = PostIdFromAnswer(answer);
    if (!reports.isEmpty() && !outcome.ok)
        outcome.message = reports.last().text2;
    const quint64 sequence = report.sequence;
    QMetaObject::invokeMethod(
        this,
        [this, reports, sequence, outcome] {
            for (const ClientReport &r : reports)
                emit clientReport(r.text1, r.text2);
            emit finished(sequence, outcome);
        },
        Qt::QueuedConnection);
}

QString TwitterDestination::postWith(TTwitterBot &bot, const Report &report) const {
    if (!report.picture.isEmpty())
        return bot.PostTweet(report.text, report.picture);
    // The manual box counts as the user sees it; records by their code units.
    const bool big = report.kind == ReportKind::Manual ? CountTweetLength(report.text) >= 140
                                                       : report.text.size() >= 140;
    return big ? bot.PostTweetBig(report.text) : bot.PostTweet(report.text);
}
