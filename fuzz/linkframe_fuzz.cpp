// Bytes arriving on the message socket, whole and in pieces. The first byte
// chooses the sizes of the pieces a stream hands to FrameStream.

#include "fuzzsupport.h"

#include "platform/linkframe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const size_t step = size_t(data[0] % 31) + 1;
    const QByteArrayView bytes(data + 1, qsizetype(size - 1));

    const std::vector<LinkFrame> frames = DecodeFrames(bytes);
    Require(qsizetype(frames.size()) == bytes.size() / LinkFrameSize, "one frame per 24 bytes");
    for (size_t i = 0; i < frames.size(); ++i)
        Require(EncodeFrame(frames[i]) == bytes.sliced(qsizetype(i) * LinkFrameSize, LinkFrameSize),
                "a frame encodes back to its bytes");

    FrameStream stream;
    std::vector<LinkFrame> streamed;
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(step)) {
        const std::vector<LinkFrame> more =
            stream.append(bytes.sliced(at, std::min(qsizetype(step), bytes.size() - at)));
        streamed.insert(streamed.end(), more.begin(), more.end());
    }
    Require(streamed == frames, "pieces give the same frames as the whole");
    Require(stream.pendingBytes() == bytes.size() % LinkFrameSize,
            "only an unfinished frame waits");
    return 0;
}
