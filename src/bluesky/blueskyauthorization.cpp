/*
 * Logs in to the PDS once per login() and keeps the session only on success, so a failed attempt
 * leaves an earlier one in session().
 */
#include "bluesky/blueskyauthorization.h"

#include "bluesky/blueskysessioncalls.h"

#include <memory>

BlueskyAuthorization::BlueskyAuthorization(ServiceEndpoint endpoint)
    : m_endpoint(std::move(endpoint)) {}

AuthStep BlueskyAuthorization::login(const QString &handle, const QString &appPassword) {
    AuthStep step;
    if (handle.trimmed().isEmpty() || appPassword.isEmpty()) {
        step.error = QStringLiteral("the handle or the app password is empty");
        return step;
    }
    // Stays null when no access log file is set; the login call then receives a null log.
    std::unique_ptr<AccessLog> log;
    if (!m_endpoint.accessLogFile.isEmpty()) {
        log = std::make_unique<AccessLog>(m_endpoint.accessLogFile, QStringLiteral("Bluesky"));
        log->setEnabled(true);
    }
    const BlueskySessionAnswer answer =
        CreateBlueskySession(m_endpoint, handle, appPassword, log.get());
    if (!answer.ok()) {
        step.error = answer.failure;
        return step;
    }
    m_session = answer.session;
    step.ok = true;
    // An answer without a handle is shown by its did, without the @.
    step.value = m_session.handle.isEmpty() ? m_session.did : QLatin1Char('@') + m_session.handle;
    return step;
}
