/*
 * Builds a multipart/form-data body in memory: parts are appended to FBody behind a delimiter made
 * from a random boundary, and Finish returns a copy with the closing delimiter, leaving FBody as
 * it was.
 */
#include "twitter/multipartbody.h"

#include "twitter/oauthsign.h"

TMultipartBody::TMultipartBody() : FBoundary("zentrel-" + CreateNonce().toLatin1()) {}

void TMultipartBody::AddText(const QByteArray &name, const QString &value) {
    AddPart("Content-Disposition: form-data; name=\"" + name +
                "\"\r\n"
                "Content-Type: text/plain; charset=utf-8\r\n",
            value.toUtf8());
}

void TMultipartBody::AddFile(const QByteArray &name, const QString &fileName,
                             const QByteArray &data) {
    AddPart("Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" +
                fileName.toUtf8() +
                "\"\r\n"
                "Content-Type: application/octet-stream\r\n",
            data);
}

void TMultipartBody::AddPart(const QByteArray &headers, const QByteArray &data) {
    // The headers arrive ending in a line break, so the one added here makes the blank line before
    // the data.
    FBody += "--" + FBoundary + "\r\n" + headers + "\r\n" + data + "\r\n";
}

QByteArray TMultipartBody::Finish() {
    return FBody + "--" + FBoundary + "--\r\n";
}

QByteArray TMultipartBody::ContentType() const {
    return "multipart/form-data; boundary=" + FBoundary;
}
