/*
 * Builds a form body in memory: each part is appended behind the same boundary, and finish() adds
 * the closing one. The content type must come from the same object as the body, since the boundary
 * is drawn anew for each.
 */
#include "http/multipartbody.h"

#include <QUuid>

// The data is not searched for the boundary; 32 random-looking hex digits make a clash improbable.
MultipartBody::MultipartBody()
    : m_boundary("zentrel-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1()) {}

void MultipartBody::addText(const QByteArray &name, const QString &value) {
    addPart("Content-Disposition: form-data; name=\"" + name +
                "\"\r\n"
                "Content-Type: text/plain; charset=utf-8\r\n",
            value.toUtf8());
}

void MultipartBody::addFile(const QByteArray &name, const QString &fileName,
                            const QByteArray &data) {
    addPart("Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" +
                fileName.toUtf8() +
                "\"\r\n"
                "Content-Type: application/octet-stream\r\n",
            data);
}

void MultipartBody::addPart(const QByteArray &headers, const QByteArray &data) {
    m_body += "--" + m_boundary + "\r\n" + headers + "\r\n" + data + "\r\n";
}

// Returns a copy with the closing boundary and leaves m_body as it is, so a second call gives the
// same bytes.
QByteArray MultipartBody::finish() {
    return m_body + "--" + m_boundary + "--\r\n";
}

QByteArray MultipartBody::contentType() const {
    return "multipart/form-data; boundary=" + m_boundary;
}
