// The bytes a WebSocket server (or anyone between) sends after the handshake,
// through the feed's frame reader, in two reads cut where the first byte says.

#include "fuzzsupport.h"

#include "feed/websocketframe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    constexpr qint64 MaxMessageBytes = 4096;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype cut = qMin(qsizetype(data[0]), bytes.size());
    WebSocketReader reader(MaxMessageBytes);
    for (const QByteArray &part : {bytes.left(cut), bytes.mid(cut)}) {
        reader.append(part);
        while (const std::optional<WebSocketMessage> message = reader.next()) {
            Require(message->opcode != WebSocketOpcode::Continuation,
                    "a continuation is never handed out alone");
            Require(message->payload.size() <= MaxMessageBytes, "no message beyond the cap");
            if (message->opcode == WebSocketOpcode::Text)
                Require(message->text.toUtf8() == message->payload ||
                            message->payload.startsWith("\xef\xbb\xbf"),
                        "a text message is its payload decoded");
        }
    }
    Require(!reader.failed() || (reader.failureCode() >= 1002 && !reader.failure().isEmpty()),
            "a failure has a close code and a reason");
    return 0;
}
