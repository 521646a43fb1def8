#pragma once

#include <QByteArray>
#include <QString>

// A multipart/form-data body: parts added in order, then Finish().
class TMultipartBody {
public:
    TMultipartBody();

    // A text field, its data the raw UTF-8 bytes of value.
    void AddText(const QByteArray &name, const QString &value);
    // A file field with the bytes unchanged.
    void AddFile(const QByteArray &name, const QString &fileName, const QByteArray &data);

    QByteArray Finish();            // the whole body, closing boundary included
    QByteArray ContentType() const; // "multipart/form-data; boundary=..."

private:
    void AddPart(const QByteArray &headers, const QByteArray &data);

    QByteArray FBoundary;
    QByteArray FBody;
};
