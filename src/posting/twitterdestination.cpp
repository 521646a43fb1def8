/*
 * Posts reports to one X account and holds back the last posts of the daily count for reports that
 * matter. TwitterDestination hands a TwitterClient to its base class, which runs it on the worker
 * thread; an account change queues a whole new client instead of altering the one in use.
 * Successive clients share one XDailyLimits object, so counts learned from answers outlive the
 * change. Each post checks those counts first, then sets up a fresh bot and stores whatever new
 * counts it brought back.
 */
#include "posting/twitterdestination.h"

#include "common/logplaces.h"
#include "common/tweetlength.h"
#include "http/httpconnections.h"
#include "twitter/twitterbot.h"
#include "twitter/xanswers.h"

namespace {

const QString DestinationName = QStringLiteral("Twitter");

// "残り 2/17": the tighter count.
QString leftText(const XDailyCount &count) {
    // A negative limit leaves out the total: with 2 remaining, a limit of 17 gives "残り 2/17" and a
    // limit of -1 gives "残り 2".
    return count.limit >= 0 ? QStringLiteral("残り %1/%2").arg(count.remaining).arg(count.limit)
                            : QStringLiteral("残り %1").arg(count.remaining);
}

// One TTwitterBot per post, set up from the account as it was handed over.
class TwitterClient : public DestinationClient {
public:
    TwitterClient(TwitterAccount account, std::shared_ptr<XDailyLimits> daily)
        : m_account(std::move(account)), m_daily(std::move(daily)) {}

    void warmUp() override {
        // Made here and not in the constructor because warmUp() runs on the worker thread, where
        // the connections also end. It must precede the config() call below, which copies the
        // pointer. A later warm-up replaces the earlier connections.
        if (m_account.authorized())
            m_connections = std::make_shared<HttpConnections>(m_account.config.caFile);
        WarmUpTwitterClient(config());
    }

    PostOutcome post(const Report &report, const ExchangeBudget &budget,
                     const ClientReportSink &reports) override {
        // Judged by the counts of an earlier answer, before a bot exists, so a report left out
        // costs no request.
        if (!XTakesReport(report, *m_daily, m_account.config.dailyReserve))
            return leaveOut(report, reports);
        QString lastFailure;
        // Passes each report on and remembers the last text, which becomes the outcome's message
        // if the post fails. The bot is given this lambda, which refers to lastFailure, so both
        // are declared before it.
        auto collect = [&](const QString &text1, const QString &text2) {
            lastFailure = text2;
            reports(text1, text2);
        };
        TTwitterBot bot(m_account.consumerKey, m_account.consumerSecret, collect, config());
        bot.SetUserAgent(m_account.userAgent);
        if (!m_account.accessLogFile.isEmpty()) {
            bot.SetLogFilename(m_account.accessLogFile);
            bot.SetLogEnabled(true);
        }
        bot.SetAccessToken(m_account.accessToken, m_account.accessTokenSecret);
        bot.SetInReplyTo(report.replyTo);
        bot.SetPictureDescription(report.altText);
        bot.SetBudget(budget);
        const QString answer = postWith(bot, report);
        // An answer without counts leaves the previous ones standing, so the reserve still works
        // from the last known state.
        if (bot.dailyLimits().known())
            *m_daily = bot.dailyLimits();

        PostOutcome outcome;
        outcome.accountNote = XDailyText(*m_daily, QTimeZone::systemTimeZone());
        outcome.ok = !answer.isEmpty();
        outcome.postId = PostIdFromAnswer(answer);
        if (!outcome.ok)
            outcome.message = lastFailure;
        return outcome;
    }

private:
    // ok stays false here; leftOut is what tells this outcome from a failure. The counts are known
    // at this point, since XTakesReport refuses nothing while they are unknown.
    PostOutcome leaveOut(const Report &report, const ClientReportSink &reports) const {
        PostOutcome outcome;
        outcome.leftOut = true;
        outcome.accountNote = XDailyText(*m_daily, QTimeZone::systemTimeZone());
        outcome.message = QStringLiteral("X の1日の投稿数が予備 (%1) まで減ったため省略: %2 (%3)")
                              .arg(m_account.config.dailyReserve)
                              .arg(report.label(), leftText(m_daily->tighter()));
        reports(TwitterReport::InfoPrefix + TwitterReport::PostTweet, outcome.message);
        return outcome;
    }

    // A picture decides before the length does, so a long text with a picture still goes through
    // PostTweet. Without one, a count of 139 goes to PostTweet and 140 already to PostTweetBig.
    static QString postWith(TTwitterBot &bot, const Report &report) {
        if (!report.picture.isEmpty())
            return bot.PostTweet(report.text, report.picture);
        // The manual box counts as the user sees it; records by their code units.
        const bool big = report.kind == ReportKind::Manual ? CountTweetLength(report.text) >= 140
                                                           : report.text.size() >= 140;
        return big ? bot.PostTweetBig(report.text) : bot.PostTweet(report.text);
    }

    // The account's settings, with the connections kept since warmUp().
    TwitterConfig config() const {
        TwitterConfig withConnections = m_account.config;
        withConnections.connections = m_connections;
        return withConnections;
    }

    const TwitterAccount m_account;
    std::shared_ptr<HttpConnections> m_connections;
    const std::shared_ptr<XDailyLimits> m_daily;
};

} // namespace

// With a reserve of 5, a report of any kind passes while 6 are left; at 5 the restriction begins.
bool XTakesReport(const Report &report, const XDailyLimits &daily, int reserve) {
    const XDailyCount left = daily.tighter();
    if (!left.known() || left.remaining > reserve)
        return true;
    return report.kind == ReportKind::Manual || report.mattersMost;
}

QString XDailyText(const XDailyLimits &daily, const QTimeZone &zone) {
    const XDailyCount left = daily.tighter();
    if (!left.known())
        return {};
    // Without a reset time only the count is shown, as converting 0 would print a meaningless
    // hour.
    if (left.reset <= 0)
        return leftText(left);
    const QDateTime reset = QDateTime::fromSecsSinceEpoch(left.reset, zone);
    return leftText(left) +
           QStringLiteral(" (リセット %1)").arg(reset.toString(QStringLiteral("HH:mm")));
}

TwitterDestination::TwitterDestination(const TwitterAccount &account, bool automaticPosts,
                                       QObject *parent)
    : TwitterDestination(account, automaticPosts, std::make_shared<XDailyLimits>(), parent) {}

// The base is initialized first, so the client gets its copy of daily before the pointer is moved
// into m_daily. updateTakes() waits for the body because it reads m_account and m_automaticPosts.
TwitterDestination::TwitterDestination(const TwitterAccount &account, bool automaticPosts,
                                       std::shared_ptr<XDailyLimits> daily, QObject *parent)
    : ThreadedDestination(DestinationName, std::make_unique<TwitterClient>(account, daily), parent),
      m_account(account), m_automaticPosts(automaticPosts), m_daily(std::move(daily)) {
    updateTakes();
}

// m_account must change before updateTakes(), which reads it. The new client is queued behind
// posts already waiting, so those still go out with the old account.
void TwitterDestination::setAccount(const TwitterAccount &account) {
    m_account = account;
    updateTakes();
    setClient(std::make_unique<TwitterClient>(account, m_daily));
}

void TwitterDestination::updateTakes() {
    setTakes(m_account.authorized(), postsAutomatically());
}
