#pragma once

#include "posting/threadeddestination.h"
#include "twitter/twitterconfig.h"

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
    void updateTakes();

    TwitterAccount m_account;
    bool m_automaticPosts;
};
