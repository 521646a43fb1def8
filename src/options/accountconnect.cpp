/*
 * Runs the connecting and disconnecting of accounts for the options, working directly on the
 * settings passed in. Each connect function builds a short-lived authorization object for the host
 * in the settings, leads the user through its steps by way of AccountUi, and copies the results
 * over only after the last step succeeded. A failure or a cancel returns early with its reason,
 * before any setting is touched.
 */
#include "options/accountconnect.h"

#include "bluesky/blueskyauthorization.h"
#include "mastodon/mastodonauthorization.h"
#include "misskey/misskeyauthorization.h"
#include "settings/destinationaccounts.h"

namespace {

const QString CodePrompt =
    QStringLiteral("ブラウザで許可したあと、表示されたコードを入力してください");
const QString ApprovalPrompt = QStringLiteral("ブラウザで許可したら OK を押してください");
const QString Cancelled = QStringLiteral("連携を中止しました");
const QString BrowserFailed = QStringLiteral("ブラウザを開けませんでした: ");

AuthStep failed(const QString &why) {
    return AuthStep{false, QString(), why};
}

// Opens the page the first step named; false with the reason when it cannot.
std::optional<AuthStep> openInBrowser(const AuthStep &start, const AccountUi &ui) {
    // An empty optional means "go on"; a step that is returned is the failure the caller passes on
    // as its own result.
    if (!start.ok)
        return start;
    // An opener that is not set counts as a browser that did not open. The message ends with the
    // page's address.
    if (!ui.openUrl || !ui.openUrl(start.value))
        return failed(BrowserFailed + start.value);
    return std::nullopt;
}

} // namespace

AuthStep ConnectMastodon(MastodonSettings &settings, const ServiceEndpoint &base,
                         const AccountUi &ui) {
    MastodonAuthorization authorization(EndpointFor(base, settings.host));
    if (std::optional<AuthStep> stop = openInBrowser(authorization.start(), ui))
        return *stop;
    // No way to ask, a cancelled prompt and a blank code all end the same way, before finish() is
    // called.
    const std::optional<QString> code = ui.askText ? ui.askText(CodePrompt) : std::nullopt;
    if (!code || code->trimmed().isEmpty())
        return failed(Cancelled);
    const AuthStep finish = authorization.finish(code->trimmed());
    if (!finish.ok)
        return finish;
    // Stored together, since the access token belongs to the client whose id and secret these are.
    settings.clientId = authorization.clientId();
    settings.clientSecret = authorization.clientSecret();
    settings.accessToken = authorization.accessToken();
    settings.accountName = finish.value;
    return finish;
}

AuthStep ConnectMisskey(MisskeySettings &settings, const ServiceEndpoint &base, const AccountUi &ui,
                        const QString &pastedToken) {
    MisskeyAuthorization authorization(EndpointFor(base, settings.host));
    AuthStep finish;
    // Blanks alone count as no pasted token and lead to MiAuth.
    if (!pastedToken.trimmed().isEmpty()) {
        finish = authorization.useToken(pastedToken.trimmed());
    } else {
        if (std::optional<AuthStep> stop = openInBrowser(authorization.start(), ui))
            return *stop;
        // Only whether there is an answer matters here: an empty text still confirms, an empty
        // optional cancels.
        if (!ui.askText || !ui.askText(ApprovalPrompt))
            return failed(Cancelled);
        finish = authorization.finish();
    }
    if (!finish.ok)
        return finish;
    settings.accessToken = authorization.accessToken();
    settings.accountName = finish.value;
    return finish;
}

AuthStep ConnectBluesky(BlueskySettings &settings, const ServiceEndpoint &base) {
    BlueskyAuthorization authorization(EndpointFor(base, settings.host));
    // The handle loses the blanks around it; the app password is passed exactly as it was entered.
    const AuthStep login = authorization.login(settings.handle.trimmed(), settings.appPassword);
    if (login.ok)
        StoreBlueskySession(settings, authorization.session());
    return login;
}

void DisconnectMastodon(MastodonSettings &settings, const ServiceEndpoint &base) {
    // The revoking has to come before the clearing, as it needs the token. Its outcome is not
    // looked at: the token is forgotten here in either case.
    if (!settings.accessToken.isEmpty()) {
        MastodonAuthorization authorization(EndpointFor(base, settings.host));
        authorization.revoke(MastodonAccountFrom(settings, base));
    }
    settings.accessToken.clear();
    settings.accountName.clear();
}

void DisconnectMisskey(MisskeySettings &settings) {
    settings.accessToken.clear();
    settings.accountName.clear();
}

void DisconnectBluesky(BlueskySettings &settings) {
    // The app password goes too, because login() could open a new session with it.
    settings.appPassword.clear();
    StoreBlueskySession(settings, BlueskySession{});
}
