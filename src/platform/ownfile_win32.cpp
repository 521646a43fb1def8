// Builds only with Qt for Windows. Files here carry no user id or mode bits
// that Qt reports, so the kind and the size are what is checked.
#include "platform/ownfile.h"

#include <QFile>
#include <QFileInfo>

OwnFileRead ReadOwnFile(const QString &path, const OwnFileRules &rules) {
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        return {OwnFileStatus::Refused, {}, path + QStringLiteral(": is a link")};
    if (!info.exists())
        return {};
    if (!info.isFile())
        return {OwnFileStatus::Refused, {}, path + QStringLiteral(": is not a regular file")};
    if (rules.maxBytes >= 0 && info.size() > rules.maxBytes)
        return {OwnFileStatus::Refused,
                {},
                path + QStringLiteral(": is %1 bytes, more than the %2 allowed")
                           .arg(info.size())
                           .arg(rules.maxBytes)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {OwnFileStatus::Refused, {}, path + QStringLiteral(": ") + file.errorString()};
    OwnFileRead result;
    result.bytes = file.read(rules.maxBytes >= 0 ? rules.maxBytes + 1 : file.size());
    if (rules.maxBytes >= 0 && result.bytes.size() > rules.maxBytes)
        return {OwnFileStatus::Refused,
                {},
                path + QStringLiteral(": is larger than the %1 bytes allowed").arg(rules.maxBytes)};
    result.status = OwnFileStatus::Read;
    return result;
}
