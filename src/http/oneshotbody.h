#pragma once

#include <QByteArray>
#include <QIODevice>

// The body of one request, readable once. Qt sends a request again when its
// connection closes before the answer; a body that cannot be rewound makes it
// report the failure instead, so a status is never posted twice.
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray data, QObject *parent);

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_position = 0;
};
