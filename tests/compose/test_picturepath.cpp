/*
 * Checks how a picture number from a record becomes a file path, and what happens when the number
 * cannot be used. A good number gives a path inside UpImages; a bad one gives an empty path and
 * one error log line under the place name the caller passed. The record builders are then run with
 * bad numbers, to show that they pass their own place names and still fill the other items.
 */
#include "composefixture.h"

#include "compose/eewbuilder.h"
#include "compose/kmmbuilder.h"
#include "compose/picturepath.h"

namespace {

class PicturePathTest : public ComposeTest {};

TEST_F(PicturePathTest, NormalNumbersNameAFileInUpImages) {
    for (const char *number : {"0001", "abc", "1.2", "画像", " 7 ", "a.b.c"})
        EXPECT_EQ(PicturePath(QStringLiteral("/opt/zentrel"), QString::fromUtf8(number),
                              QStringLiteral("P")),
                  QStringLiteral("/opt/zentrel/UpImages/Img") + QString::fromUtf8(number) +
                      QStringLiteral(".png"));
    // An empty number simply means no picture, so it must not leave a log line.
    EXPECT_EQ(PicturePath(QStringLiteral("/opt/zentrel"), QString(), QStringLiteral("P")),
              QString());
    EXPECT_TRUE(dir.errorLogLines().isEmpty());
}

TEST_F(PicturePathTest, NumbersThatLeadOutOfUpImagesGiveNoPictureAndOneLogLine) {
    // Path separators of both kinds, a bare .. and control characters are refused. Dots within a
    // name are fine, as a.b.c above shows.
    const QString bad[] = {
        QStringLiteral("/../../etc/passwd"),
        QStringLiteral("..\\secret"),
        QStringLiteral("sub/1"),
        QStringLiteral(".."),
        QStringLiteral("1\r\n2"),
        QStringLiteral("1") + QChar(0) + QStringLiteral("2"),
        QStringLiteral("1\t2"),
        QStringLiteral("1\u00852"),
    };
    for (const QString &number : bad)
        EXPECT_EQ(PicturePath(QStringLiteral("/opt/zentrel"), number, QStringLiteral("Place.Name")),
                  QString())
            << number.toStdString();
    const QStringList lines = dir.errorLogLines();
    ASSERT_EQ(lines.size(), int(std::size(bad)));
    for (const QString &line : lines)
        EXPECT_EQ(logPlaces({line}), QStringList{QStringLiteral("Place.Name")});
    // A control character in the number does not break the log line apart.
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("1??2"))) << lines[4].toStdString();
}

TEST_F(PicturePathTest, BuildersLogUnderTheirOwnPlaceAndGoOn) {
    ItemValues eew;
    MakeList(EEWSampleRecord().replace(QStringLiteral(",0001,"), QStringLiteral(",../../x,")), eew,
             context());
    EXPECT_EQ(eew.value(QStringLiteral("メイン画像URL")), QString());
    EXPECT_EQ(eew.value(QStringLiteral("EEW確度")), QStringLiteral("98%")); // the build went on
    ItemValues kmm;
    MakeKMMList(KMMSampleRecord().replace(QStringLiteral(",0001"), QStringLiteral(",/tmp/x")), kmm,
                context());
    EXPECT_EQ(kmm.value(QStringLiteral("メイン画像URL")), QString());
    // The list still reaches its 13 items, so a refused picture does not cut the KMM build short.
    EXPECT_EQ(kmm.size(), 13);
    EXPECT_EQ(logPlaces(dir.errorLogLines()),
              (QStringList{QStringLiteral("TOptionsForm.MakeList"),
                           QStringLiteral("TOptionsForm.MakeKMMList")}));
}

} // namespace
