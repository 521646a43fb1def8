/*
 * Checks that link frames survive the trip to bytes and back. EncodeFrame turns three 64-bit
 * fields into 24 bytes; DecodeFrames takes a whole buffer at once, while FrameStream takes it in
 * pieces and keeps an unfinished frame between append calls. Decoded frames are compared with the
 * encoded ones, so both directions must agree on layout and order.
 */
#include "platform/linkframe.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkFrame, EncodesLittleEndianInTwentyFourBytes) {
    const QByteArray bytes = EncodeFrame({0x43F, 0x0102030405060708ULL, -2});
    ASSERT_EQ(bytes.size(), 24);
    // Each 8-byte group is one field, lowest byte first: 0x43F starts 3f 04, and -2 is fe followed
    // by seven ff bytes.
    EXPECT_EQ(bytes.toHex(), QByteArray("3f04000000000000"
                                        "0807060504030201"
                                        "feffffffffffffff"));
}

TEST(LinkFrame, RoundTripsExtremeValues) {
    const std::vector<LinkFrame> frames = {
        {0, 0, 0},
        {0x444, 9 | (10 << 16), 5},
        {~0ULL, ~0ULL, std::numeric_limits<qint64>::min()},
        {0x441, quint64(qint64(-1)), std::numeric_limits<qint64>::max()},
    };
    QByteArray bytes;
    for (const LinkFrame &f : frames)
        bytes += EncodeFrame(f);
    EXPECT_EQ(DecodeFrames(bytes), frames);
}

TEST(LinkFrame, IgnoresATrailingPartialFrame) {
    const QByteArray one = EncodeFrame({0x43F, 1, 2});
    // No surplus, then the smallest and the largest remainder still short of a frame.
    for (int extra : {0, 1, 23}) {
        const std::vector<LinkFrame> frames = DecodeFrames(one + QByteArray(extra, '\xff'));
        ASSERT_EQ(frames.size(), 1u) << extra;
        EXPECT_EQ(frames[0], (LinkFrame{0x43F, 1, 2}));
    }
    EXPECT_TRUE(DecodeFrames(QByteArray(23, '\x01')).empty());
    EXPECT_TRUE(DecodeFrames(QByteArray()).empty());
}

// Stream sockets may cut the bytes anywhere: every cut must give the same frames.
TEST(LinkFrame, StreamReassemblesFramesCutAtAnyPoint) {
    const std::vector<LinkFrame> sent = {{0x43F, 0, 0}, {0x441, 350, 0}, {0x440, 0, -1}};
    QByteArray bytes;
    for (const LinkFrame &f : sent)
        bytes += EncodeFrame(f);
    // Both ends, 0 and 72, are included: an empty append must yield no frame.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        FrameStream stream;
        std::vector<LinkFrame> received = stream.append(bytes.left(cut));
        for (const LinkFrame &f : stream.append(bytes.mid(cut)))
            received.push_back(f);
        EXPECT_EQ(received, sent) << "cut at " << cut;
        EXPECT_EQ(stream.pendingBytes(), 0);
    }

    // 77 bytes go in singly: 72 complete three frames, five stay pending.
    FrameStream byteByByte;
    std::vector<LinkFrame> received;
    for (char c : bytes + QByteArray(5, 'x'))
        for (const LinkFrame &f : byteByByte.append(QByteArray(1, c)))
            received.push_back(f);
    EXPECT_EQ(received, sent);
    EXPECT_EQ(byteByByte.pendingBytes(),
              5); // the partial frame waits and is dropped with the stream
}

} // namespace
