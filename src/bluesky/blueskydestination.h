#pragma once

#include "bluesky/blueskyaccount.h"
#include "posting/threadeddestination.h"

// Posts to one Bluesky account, on a thread of its own. Takes manual and
// automatic reports while the account is on and holds a session or what it
// takes to log in.
class BlueskyDestination : public ThreadedDestination {
    Q_OBJECT
public:
    explicit BlueskyDestination(const BlueskyAccount &account, QObject *parent = nullptr);
    ~BlueskyDestination() override;

    // The account for the posts after the one under way.
    void setAccount(const BlueskyAccount &account);

signals:
    // A login or refresh gave a new session (on this object's thread), for
    // the settings to keep.
    void sessionChanged(const BlueskySession &session);

private:
    static std::unique_ptr<DestinationClient> makeClient(BlueskyDestination *self,
                                                         const BlueskyAccount &account);
    void updateTakes();

    BlueskyAccount m_account;
};
