/*
 * Derives the key by hashing the account and the report field by field.
 */
#include "mastodon/mastodonidempotencykey.h"

#include <QCryptographicHash>

namespace {

constexpr int KeyHexDigits = 40;

// The byte length in front keeps neighbouring fields apart: "ab", "c" gives 2:ab1:c, but "a", "bc"
// gives 1:a2:bc.
void addField(QCryptographicHash &hash, const QString &field) {
    const QByteArray bytes = field.toUtf8();
    hash.addData(QByteArray::number(bytes.size()) + ':' + bytes);
}

} // namespace

QByteArray MastodonIdempotencyKey(const MastodonAccount &account, const Report &report) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Case and outer spaces of the host do not change the key.
    addField(hash, account.endpoint.host.trimmed().toLower());
    addField(hash, account.accessToken);
    addField(hash, QString::number(int(report.kind)));
    addField(hash, report.eventId);
    addField(hash, report.reportNumber);
    addField(hash, report.text);
    // Without an event, only the moment tells two reports of one text apart.
    if (report.kind == ReportKind::Manual || report.eventId.isEmpty()) {
        addField(hash, QString::number(report.sequence));
        addField(hash, QString::number(report.arrivedMs));
    }
    // 40 of the 64 hex digits stay.
    return "zentrel-" + hash.result().toHex().left(KeyHexDigits);
}
