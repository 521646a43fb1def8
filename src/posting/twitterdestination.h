#pragma once

#include "posting/threadeddestination.h"
#include "twitter/twitterconfig.h"
#include "twitter/xanswers.h"

#include <QTimeZone>
#include <memory>

// Everything the Twitter destination's client needs.
struct TwitterAccount {
    QString consumerKey;
    QString consumerSecret;
    QString accessToken;
    QString accessTokenSecret;
    TwitterConfig config;
    QString accessLogFile; // empty while the access log is off
    QString userAgent;

    bool authorized() const { return !accessToken.isEmpty() && !accessTokenSecret.isEmpty(); }
};

// Whether X takes the report with these 24-hour counts: always while more
// than reserve posts are left (or the counts are unknown); at or below it,
// only a manual post and the reports that matter most.
bool XTakesReport(const Report &report, const XDailyLimits &daily, int reserve);

// What is left of X's 24-hour posts and when the count resets, in zone's
// time: "残り 12/17 (リセット 09:00)", the tighter of the two counts; empty
// while neither is known.
QString XDailyText(const XDailyLimits &daily, const QTimeZone &zone);

// Posts to one Twitter/X account through TTwitterBot, on a thread of its own.
class TwitterDestination : public ThreadedDestination {
    Q_OBJECT
public:
    // automaticPosts: whether reports from Vorlane go here; manual posts
    // always do while the account is authorized.
    TwitterDestination(const TwitterAccount &account, bool automaticPosts,
                       QObject *parent = nullptr);

    // Whether reports from Vorlane go here.
    bool postsAutomatically() const { return m_automaticPosts && m_account.authorized(); }
    // A new token pair or API choice; posts after this one use it.
    void setAccount(const TwitterAccount &account);

private:
    TwitterDestination(const TwitterAccount &account, bool automaticPosts,
                       std::shared_ptr<XDailyLimits> daily, QObject *parent);
    void updateTakes();

    TwitterAccount m_account;
    bool m_automaticPosts;
    // The latest 24-hour counts, kept across account changes; used by the
    // client alone, on the destination's thread.
    std::shared_ptr<XDailyLimits> m_daily;
};
