#pragma once

#include "compose/composecontext.h"
#include "compose/sendcondition.h"

#include <QString>
#include <QStringList>

// Where a composed tweet goes. The options window implements it with the
// output-example window, the log panel and the Twitter client.
class PostingSink {
public:
    virtual ~PostingSink() = default;
    virtual void showExample(const QString &text) = 0;
    virtual void addPanelText(const QString &text) = 0;
    // picture: empty for a tweet without one.
    virtual void postToTwitter(const QString &text, const QString &picture) = 0;
};

// A real record is posted; an output example only shows what would be posted.
// The mode travels with the call, so a record dispatched while an example is
// open is still posted.
enum class Delivery { Post, Example };

// The EEW page and the condition page as the EEW path reads them.
struct EEWPostSettings {
    bool enabled = true;       // CheckBox5
    bool conditionsOn = false; // CheckBox6
    SendConditions conditions; // the conditions in force
    QStringList entries;       // ListBox2
};

// The KMM page as the KMM path reads it.
struct KMMPostSettings {
    bool enabled = false; // CheckBox1
    bool logOnly = false; // CheckBox4
    QStringList entries;  // ListBox4
};

// The EEW path: tweeting on, send conditions, tag by kind, template, delivery.
// Its own failures are logged under "TOptionsForm.PostTweet".
void PostEEWRecord(const QString &line, const EEWPostSettings &settings,
                   const ComposeContext &context, Delivery delivery, PostingSink &sink);

// The KMM path: tweeting on, template, delivery (or the log panel alone).
// Its own failures are logged under "TOptionsForm.PostTweet".
void PostKMMRecord(const QString &line, const KMMPostSettings &settings,
                   const ComposeContext &context, Delivery delivery, PostingSink &sink);
