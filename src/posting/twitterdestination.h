#pragma once

#include "posting/destination.h"
#include "twitter/twitterconfig.h"

#include <QThread>

class TTwitterBot;

// Everything the Twitter destination's client needs.
struct TwitterAccount {
    QString consumerKey;
    QString consumerSecret;
    QString accessToken;
    QString accessTokenSecret;
    TwitterConfig config;
    QString accessLogFile; // empty for none
    QString userAgent;

    bool authorized() const { return !accessToken.isEmpty() && !accessTokenSecret.isEmpty(); }
};

// Posts to one Twitter/X account. The client's calls block until the answer
// or the time-out, so they run on a thread of this destination's own: a
// stalled server holds back only this destination's reports.
class TwitterDestination : public Destination {
    Q_OBJECT
public:
    // automaticPosts: whether reports from Vorlane go here; manual posts
    // always do while the account is authorized.
    TwitterDestination(const TwitterAccount &account, bool automaticPosts,
                       QObject *parent = nullptr);
    ~TwitterDestination() override;

    QString name() const override;
    bool takes(const Report &report) const override;
    void post(const Report &report) override;
    void shutDown() override;

    // Whether reports from Vorlane go here.
    bool postsAutomatically() const { return m_automaticPosts && m_account.authorized(); }
    // A new token pair or API choice; posts after this one use it.
    void setAccount(const TwitterAccount &account);

private:
    void postOnWorker(const Report &report);
    QString postWith(TTwitterBot &bot, const Report &report) const;

    TwitterAccount m_account; // as the owner set it
    bool m_automaticPosts;
    QThread m_thread;
    QObject *m_worker; // lives on m_thread; runs the client there
    // Touched only on m_thread.
    TwitterAccount m_workerAccount;
    bool m_stopped = false;
};
