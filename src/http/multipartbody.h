#pragma once

#include <QByteArray>
#include <QString>

// A multipart/form-data body: parts added in order, then finish().
class MultipartBody {
public:
    MultipartBody();

    // A text field, its data the raw UTF-8 bytes of value.
    void addText(const QByteArray &name, const QString &value);
    // A file field with the bytes unchanged.
    void addFile(const QByteArray &name, const QString &fileName, const QByteArray &data);

    QByteArray finish();            // the whole body, closing boundary included
    QByteArray contentType() const; // "multipart/form-data; boundary=..."

private:
    void addPart(const QByteArray &headers, const QByteArray &data);

    QByteArray m_boundary;
    QByteArray m_body;
};
