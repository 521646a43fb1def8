#include "posting/twitterdestination.h"

#include "common/tweetlength.h"
#include "twitter/twitterbot.h"
#include "twitter/xanswers.h"

namespace {

const QString DestinationName = QStringLiteral("Twitter");

// One TTwitterBot per post, set up from the account as it was handed over.
class TwitterClient : public DestinationClient {
public:
    explicit TwitterClient(TwitterAccount account) : m_account(std::move(account)) {}

    void warmUp() override { WarmUpTwitterClient(m_account.config); }

    PostOutcome post(const Report &report, const ExchangeBudget &budget,
                     const ClientReportSink &reports) override {
        QString lastFailure;
        auto collect = [&](const QString &text1, const QString &text2) {
            lastFailure = text2;
            reports(text1, text2);
        };
        TTwitterBot bot(m_account.consumerKey, m_account.consumerSecret, collect, m_account.config);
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

        PostOutcome outcome;
        outcome.ok = !answer.isEmpty();
        outcome.postId = PostIdFromAnswer(answer);
        if (!outcome.ok)
            outcome.message = lastFailure;
        return outcome;
    }

private:
    static QString postWith(TTwitterBot &bot, const Report &report) {
        if (!report.picture.isEmpty())
            return bot.PostTweet(report.text, report.picture);
        // The manual box counts as the user sees it; records by their code units.
        const bool big = report.kind == ReportKind::Manual ? CountTweetLength(report.text) >= 140
                                                           : report.text.size() >= 140;
        return big ? bot.PostTweetBig(report.text) : bot.PostTweet(report.text);
    }

    const TwitterAccount m_account;
};

} // namespace

TwitterDestination::TwitterDestination(const TwitterAccount &account, bool automaticPosts,
                                       QObject *parent)
    : ThreadedDestination(DestinationName, std::make_unique<TwitterClient>(account), parent),
      m_account(account), m_automaticPosts(automaticPosts) {
    updateTakes();
}

void TwitterDestination::setAccount(const TwitterAccount &account) {
    m_account = account;
    updateTakes();
    setClient(std::make_unique<TwitterClient>(account));
}

void TwitterDestination::updateTakes() {
    setTakes(m_account.authorized(), postsAutomatically());
}
