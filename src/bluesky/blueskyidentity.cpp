/*
 * Checks the names and tokens of a session a PDS gave before it is kept. A DID and a handle share
 * one check of emptiness, length and syntax, and the session check puts the field's name to the
 * first problem it meets.
 */
#include "bluesky/blueskyidentity.h"

#include "http/servervalues.h"

#include <QRegularExpression>

namespace {

QString syntaxProblem(QStringView value, qsizetype maxLength, const QRegularExpression &syntax,
                      const QString &what) {
    if (value.isEmpty())
        return QStringLiteral("it is empty");
    // The length is tested before the pattern runs, so that the pattern meets only text of bounded
    // size.
    if (value.size() > maxLength)
        return QStringLiteral("it is longer than %1 characters").arg(maxLength);
    if (!syntax.match(value.toString()).hasMatch())
        return QStringLiteral("it is not ") + what;
    return {};
}

} // namespace

QString DidProblem(QStringView did) {
    // The last character has a class of its own without ":" and "%": "did:plc:abc" passes,
    // "did:plc:abc:" does not.
    static const QRegularExpression syntax(
        QStringLiteral("^did:[a-z]+:[a-zA-Z0-9._:%-]*[a-zA-Z0-9._-]$"));
    return syntaxProblem(did, MaxDidLength, syntax, QStringLiteral("a DID"));
}

QString HandleProblem(QStringView handle) {
    static const QRegularExpression syntax(
        QStringLiteral("^([a-zA-Z0-9]([a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?\\.)+"
                       "[a-zA-Z]([a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?$"));
    return syntaxProblem(handle, MaxHandleLength, syntax, QStringLiteral("a handle"));
}

QString SessionProblem(const BlueskySession &session) {
    const struct {
        QString what, problem;
    } checks[] = {
        {QStringLiteral("did"), DidProblem(session.did)},
        {QStringLiteral("handle"),
         session.handle.isEmpty() ? QString() : HandleProblem(session.handle)},
        {QStringLiteral("accessJwt"), TokenProblem(session.accessJwt)},
        {QStringLiteral("refreshJwt"), TokenProblem(session.refreshJwt)},
    };
    // The order of the table decides which problem is told when several fields are bad.
    for (const auto &check : checks) {
        if (!check.problem.isEmpty())
            return RefusedServerValue(check.what, check.problem);
    }
    return {};
}
