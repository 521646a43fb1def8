// An HTTP/1.1 answer as a server (or anything on the way) may send it. The
// first byte picks the size of the pieces it arrives in (0: whole) and
// whether the connection closes after it; the rest is the answer.

#include "fuzzsupport.h"

#include "http/answerreader.h"

namespace {

constexpr qint64 MaxBody = 4096;

struct Outcome {
    bool complete;
    bool failed;
    bool keepAlive;
    int status;
    QByteArray body;
};

Outcome read(const QByteArray &answer, qsizetype piece, bool close) {
    HttpAnswerReader reader(MaxBody);
    for (qsizetype i = 0; i < answer.size(); i += piece) {
        if (!reader.feed(answer.mid(i, piece)))
            break;
    }
    if (close)
        reader.closed();
    Require(!(reader.complete() && reader.failed()), "an answer is never both whole and failed");
    Require(reader.body().size() <= MaxBody, "the body never passes the cap");
    Require(reader.failed() == !reader.error().isEmpty(), "a failure always says why");
    Require(!reader.keepAlive() || reader.complete(), "only a whole answer keeps the connection");
    return {reader.complete(), reader.failed(), reader.keepAlive(), reader.status(),
            reader.failed() ? QByteArray() : reader.body()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype piece = data[0] & 0x7f;
    const bool close = data[0] & 0x80;
    const QByteArray answer(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const Outcome whole = read(answer, answer.size() + 1, close);
    if (piece == 0)
        return 0;
    const Outcome pieces = read(answer, piece, close);
    Require(pieces.complete == whole.complete && pieces.failed == whole.failed &&
                pieces.keepAlive == whole.keepAlive && pieces.status == whole.status &&
                pieces.body == whole.body,
            "pieces read as the whole");
    return 0;
}
