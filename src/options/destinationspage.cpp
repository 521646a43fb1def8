/*
 * Lists the posting destinations with one page for each beneath, and keeps the working copy of
 * their settings. What the user does on a panel arrives as a signal, changes m_settings and goes
 * out through settingsChanged(); settings from outside enter by setSettings() and reach the panels
 * through showSettings(). m_status holds what the list displays, and refreshRow() turns it into
 * row text. Connecting and disconnecting share the flag m_connecting, so one has to end before
 * another starts. setConnection() belongs before the first connect, which hands its values to the
 * service calls.
 */
#include "options/destinationspage.h"

#include "common/handlerguard.h"
#include "common/logplaces.h"
#include "options/destinationpanel.h"
#include "options/namedwidget.h"

#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// More than labels: these strings key m_panels and m_status, mark the list rows and start the
// object names of the panels' widgets.
const QString DestinationsPage::Twitter = QStringLiteral("Twitter");
const QString DestinationsPage::Mastodon = QStringLiteral("Mastodon");
const QString DestinationsPage::Misskey = QStringLiteral("Misskey");
const QString DestinationsPage::Bluesky = QStringLiteral("Bluesky");

namespace {

// Keys of the panel fields, also the tail of each edit's object name: Mastodon with Host gives
// "MastodonHost".
const QString Host = QStringLiteral("Host");
const QString AccessToken = QStringLiteral("AccessToken");
const QString Handle = QStringLiteral("Handle");
const QString AppPassword = QStringLiteral("AppPassword");

// The order must match the header labels set in buildList().
enum Column { NameColumn, StateColumn, LastPostColumn };

} // namespace

DestinationsPage::DestinationsPage(QWidget *parent) : QWidget(parent) {
    m_list = Named<QTreeWidget>("DestinationList");
    m_stack = Named<QStackedWidget>("DestinationStack");
    m_message = Named<QLabel>("DestinationMessage");
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *page = new QVBoxLayout(this);
    page->addWidget(m_list);
    page->addWidget(m_stack, 1);
    page->addWidget(m_message);
    buildList();
    auto *twitterNote = Named<QLabel>(
        "TwitterNote", QStringLiteral("Twitter/X は「アプリ認証」ページで連携します。"));
    twitterNote->setWordWrap(true);
    twitterNote->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Twitter has no entry in m_panels, only this note as page 0 of the stack. Pages must be added
    // in the order of the list's rows, because a selection is mapped by index: row 2, Misskey,
    // shows page 2.
    m_stack->addWidget(twitterNote);
    addPanel(Mastodon, new DestinationPanel(Mastodon, {{Host, QStringLiteral("サーバ")}},
                                            {QStringLiteral("public"), QStringLiteral("unlisted"),
                                             QStringLiteral("private")}));
    addPanel(Misskey, new DestinationPanel(Misskey,
                                           {{Host, QStringLiteral("サーバ")},
                                            {AccessToken, QStringLiteral("トークン (任意)"), true}},
                                           {QStringLiteral("public"), QStringLiteral("home"),
                                            QStringLiteral("followers")}));
    // The empty list of choices leaves out the visibility box, so nothing on this panel emits
    // visibilityChosen.
    addPanel(Bluesky,
             new DestinationPanel(Bluesky,
                                  {{Host, QStringLiteral("サーバ (PDS)")},
                                   {Handle, QStringLiteral("ハンドル")},
                                   {AppPassword, QStringLiteral("アプリパスワード"), true}},
                                  {}));
    connectPanels();
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] {
        // With no current item the index is -1; max() turns that into page 0.
        m_stack->setCurrentIndex(std::max(0, m_list->indexOfTopLevelItem(m_list->currentItem())));
    });
    m_list->setCurrentItem(m_list->topLevelItem(0));
    showSettings();
    // showSettings() refreshes only the rows that have a panel, so Twitter's is filled here.
    refreshRow(Twitter);
}

void DestinationsPage::buildList() {
    m_list->setColumnCount(3);
    m_list->setHeaderLabels(
        {QStringLiteral("投稿先"), QStringLiteral("状態"), QStringLiteral("最後の投稿")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(NameColumn, 72);
    m_list->setColumnWidth(StateColumn, 150);
    // The name stored in each row is what refreshRow() searches for, and the default status makes
    // the name known to showPostResult(), which ignores others.
    for (const QString &name : {Twitter, Mastodon, Misskey, Bluesky}) {
        auto *row = new QTreeWidgetItem(m_list, {name});
        row->setData(NameColumn, Qt::UserRole, name);
        m_status.insert(name, DestinationStatus{});
    }
    // Four rows and the header, no more: the panel below needs the room.
    const int rowHeight = m_list->fontMetrics().height() + 4;
    // With a font height of 16 and a frame of 1 this gives (16 + 4) * 5 + 2 + 8 = 110 pixels.
    m_list->setFixedHeight(rowHeight * 5 + 2 * m_list->frameWidth() + 8);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The stack becomes the panel's parent and owns it; the map only holds a pointer for lookup by
// name.
void DestinationsPage::addPanel(const QString &name, DestinationPanel *panel) {
    m_panels.insert(name, panel);
    m_stack->addWidget(panel);
}

void DestinationsPage::connectPanels() {
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it) {
        // The panels' signals don't say which service they belong to, so each lambda adds the
        // name. It is captured by value because the lambdas outlive the loop.
        const QString name = it.key();
        DestinationPanel *panel = it.value();
        connect(panel, &DestinationPanel::connectRequested, this,
                [this, name] { connectAccount(name); });
        connect(panel, &DestinationPanel::disconnectRequested, this,
                [this, name] { disconnectAccount(name); });
        connect(panel, &DestinationPanel::testPostRequested, this,
                [this, name] { emit testPostRequested(name); });
        connect(panel, &DestinationPanel::postingOnToggled, this,
                [this, name](bool on) { setPostingOn(name, on); });
        connect(panel, &DestinationPanel::visibilityChosen, this,
                [this, name](const QString &visibility) { setVisibility(name, visibility); });
    }
}

// Nothing is contacted here; the values are used by the next connect and by Mastodon's disconnect.
void DestinationsPage::setConnection(const ServiceEndpoint &base, const AccountUi &ui) {
    m_base = base;
    m_ui = ui;
}

// Replaces the whole copy without emitting settingsChanged(): the panel setters used by
// showSettings() are quiet, so loading doesn't come back as a change by the user.
void DestinationsPage::setSettings(const DestinationSettings &settings) {
    m_settings = settings;
    showSettings();
}

// Changes only the copy that settings() returns. Panels and rows stay as they are and
// settingsChanged() isn't emitted, so the caller has to see to storing the session.
void DestinationsPage::storeBlueskySession(const QString &accessJwt, const QString &refreshJwt,
                                           const QString &did) {
    m_settings.bluesky.accessJwt = accessJwt;
    m_settings.bluesky.refreshJwt = refreshJwt;
    m_settings.bluesky.did = did;
}

// ---- Connecting ------------------------------------------------------------------

void DestinationsPage::connectAccount(const QString &name) {
    // The authorization waits for the server in a nested loop: a second
    // click meanwhile is ignored.
    if (m_connecting)
        return;
    m_connecting = true;
    RunHandler(name + LogPlace::ConnectSuffix, [&] {
        DestinationPanel *panel = m_panels.value(name);
        AuthStep step;
        if (name == Mastodon) {
            // The service call works on a copy that replaces the stored settings only on success,
            // so a failed attempt leaves the present account as it was. The other two branches do
            // the same.
            MastodonSettings s = m_settings.mastodon;
            s.host = panel->value(Host).trimmed();
            step = ConnectMastodon(s, m_base, m_ui);
            if (step.ok)
                m_settings.mastodon = s;
        } else if (name == Misskey) {
            MisskeySettings s = m_settings.misskey;
            s.host = panel->value(Host).trimmed();
            // The token field is optional, as its label says, and its text is passed on as typed,
            // without trimming.
            step = ConnectMisskey(s, m_base, m_ui, panel->value(AccessToken));
            if (step.ok)
                m_settings.misskey = s;
        } else {
            // Only Bluesky can be left here: the names come from the keys of m_panels, which
            // Twitter isn't among.
            BlueskySettings s = m_settings.bluesky;
            s.host = panel->value(Host).trimmed();
            s.handle = panel->value(Handle).trimmed();
            s.appPassword = panel->value(AppPassword);
            step = ConnectBluesky(s, m_base);
            if (step.ok)
                m_settings.bluesky = s;
        }
        const QString place = name + LogPlace::ConnectSuffix;
        m_message->setText(ConnectResultText(name, step));
        // A failure skips showSettings(), so the fields keep what the user typed for another try,
        // and settingsChanged() isn't emitted because nothing was taken over.
        if (!step.ok) {
            emit report(TwitterReport::ErrorPrefix + place, step.error);
            return;
        }
        emit report(TwitterReport::InfoPrefix + place,
                    TwitterReport::Ok + QLatin1Char(' ') + step.value);
        // Shows the accepted values, locks the fields of a connected account and empties the
        // secret ones. It runs before the signal, so listeners find the page up to date.
        showSettings();
        emit settingsChanged();
    });
    // Stands outside the handler, so the early return after a failed step still reaches it. Left
    // set, the flag would block every later connect and disconnect.
    m_connecting = false;
}

// Uses the same flag as connectAccount(), so an account can't be dropped while an authorization is
// still waiting. The service functions get the stored settings themselves here, not a copy.
void DestinationsPage::disconnectAccount(const QString &name) {
    if (m_connecting)
        return;
    m_connecting = true;
    RunHandler(name + LogPlace::DisconnectSuffix, [&] {
        if (name == Mastodon)
            DisconnectMastodon(m_settings.mastodon, m_base);
        else if (name == Misskey)
            DisconnectMisskey(m_settings.misskey);
        else
            DisconnectBluesky(m_settings.bluesky);
        m_message->setText(DisconnectedText(name));
        emit report(TwitterReport::InfoPrefix + name + LogPlace::DisconnectSuffix,
                    TwitterReport::Ok);
        showSettings();
        emit settingsChanged();
    });
    m_connecting = false;
}

// Applies whether or not the account is connected. The flag must be in m_settings before
// refreshRow(), which reads it back from there.
void DestinationsPage::setPostingOn(const QString &name, bool on) {
    if (name == Mastodon)
        m_settings.mastodon.enabled = on;
    else if (name == Misskey)
        m_settings.misskey.enabled = on;
    else
        m_settings.bluesky.enabled = on;
    refreshRow(name);
    emit settingsChanged();
}

// Bluesky has no visibility and matches neither branch. The list doesn't show the visibility, so
// no row needs a refresh.
void DestinationsPage::setVisibility(const QString &name, const QString &visibility) {
    if (name == Mastodon)
        m_settings.mastodon.visibility = visibility;
    else if (name == Misskey)
        m_settings.misskey.visibility = visibility;
    emit settingsChanged();
}

// ---- Showing -------------------------------------------------------------------

void DestinationsPage::showSettings() {
    const MastodonSettings &mastodon = m_settings.mastodon;
    const MisskeySettings &misskey = m_settings.misskey;
    const BlueskySettings &bluesky = m_settings.bluesky;
    struct Shown {
        QString name;
        bool enabled, connected;
        QString account, host, visibility;
    };
    // What counts as connected differs: an access token for Mastodon and Misskey, the did for
    // Bluesky. Bluesky's account name is built from the handle, "name.example" becoming
    // "@name.example"; an empty handle stays empty instead of showing a lone "@".
    const QList<Shown> shown = {
        {Mastodon, mastodon.enabled, !mastodon.accessToken.isEmpty(), mastodon.accountName,
         mastodon.host, mastodon.visibility},
        {Misskey, misskey.enabled, !misskey.accessToken.isEmpty(), misskey.accountName,
         misskey.host, misskey.visibility},
        {Bluesky, bluesky.enabled, !bluesky.did.isEmpty(),
         bluesky.handle.isEmpty() ? QString() : QLatin1Char('@') + bluesky.handle, bluesky.host,
         QString()},
    };
    for (const Shown &s : shown) {
        DestinationPanel *panel = m_panels.value(s.name);
        panel->setValue(Host, s.host);
        panel->setPostingOn(s.enabled);
        panel->setVisibility(s.visibility);
        panel->setConnected(s.connected);
        // Only these three fields are overwritten, so the last post's result and the account note
        // survive a reload of the settings.
        DestinationStatus &status = m_status[s.name];
        status.connected = s.connected;
        status.enabled = s.enabled;
        status.accountName = s.account;
        refreshRow(s.name);
    }
    // Secrets are never shown again once stored; the handle is.
    m_panels.value(Misskey)->setValue(AccessToken, QString());
    // Set outside the loop because only this panel has these fields, while Host is common to all
    // three.
    m_panels.value(Bluesky)->setValue(Handle, bluesky.handle);
    m_panels.value(Bluesky)->setValue(AppPassword, QString());
}

// Twitter has no on box on this page, so enabled follows connected; otherwise a connected account
// would be listed as "(オフ)".
void DestinationsPage::setTwitterConnected(bool connected) {
    DestinationStatus &status = m_status[Twitter];
    status.connected = connected;
    status.enabled = connected;
    refreshRow(Twitter);
}

void DestinationsPage::showPostResult(const QString &destination, const QDateTime &when, bool ok,
                                      const QString &message, const QString &accountNote) {
    // The check comes first because operator[] below would create an entry for an unknown name,
    // one without a row.
    if (!m_status.contains(destination))
        return;
    DestinationStatus &status = m_status[destination];
    status.lastPostTime = when;
    status.lastPostOk = ok;
    status.lastPostMessage = message;
    if (!accountNote.isEmpty())
        status.accountNote = accountNote;
    refreshRow(destination);
}

// An unknown name gives a default status and, unlike operator[], adds no entry to the map.
DestinationStatus DestinationsPage::status(const QString &destination) const {
    return m_status.value(destination);
}

// For the services with a panel, enabled and hostUnusable are derived anew from m_settings on each
// call, so callers change the settings first. Twitter has none here and keeps what
// setTwitterConnected() set.
void DestinationsPage::refreshRow(const QString &name) {
    if (name != Twitter) {
        DestinationStatus &status = m_status[name];
        status.enabled = name == Mastodon  ? m_settings.mastodon.enabled
                         : name == Misskey ? m_settings.misskey.enabled
                                           : m_settings.bluesky.enabled;
        const QString host = name == Mastodon  ? m_settings.mastodon.host
                             : name == Misskey ? m_settings.misskey.host
                                               : m_settings.bluesky.host;
        // No base URL can be made from this host. ConnectionText() mentions it only for a
        // connected account that is on.
        status.hostUnusable = !ServiceBaseUrl(host).has_value();
    }
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_list->topLevelItem(i);
        if (row->data(NameColumn, Qt::UserRole).toString() != name)
            continue;
        const DestinationStatus &status = m_status[name];
        row->setText(StateColumn, ConnectionText(status));
        row->setText(LastPostColumn, LastPostText(status));
        // A long failure message may not fit the column; the tooltip holds the full text.
        row->setToolTip(LastPostColumn, LastPostText(status));
    }
}
