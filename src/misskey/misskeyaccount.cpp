/*
 * Judges from the stored settings alone, without asking the server, whether posting can be tried.
 */
#include "misskey/misskeyaccount.h"

bool MisskeyAccount::connected() const {
    return ServiceBaseUrl(endpoint.host).has_value() && hasCredentials();
}
