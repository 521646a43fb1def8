#include "fakelinkhost.h"
#include "link/linkmessages.h"
#include "link/vorlanelink.h"
#include "platform/sharedmemory.h"
#include "platform/testnames.h"
#include "support/tempappdir.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

class Link : public ::testing::Test {
protected:
    Link() {
        names.Normal = UniqueShmName("link");
        writer = std::make_unique<TMMFileStringList>(true, false, names);
    }
    void TearDown() override {
        QString ignored;
        SharedMemoryObject::Unlink(names.Normal, ignored);
    }

    TVorlaneLink makeLink() {
        return TVorlaneLink(
            host, [this](const QString &line) { queue << line; },
            std::make_unique<TMMFileStringList>(false, false, names));
    }
    QStringList infoMessages() const {
        QStringList messages;
        for (const QString &line : appDir.infoLogLines())
            messages << line.section(QLatin1Char('-'), 1);
        return messages;
    }

    TempAppDir appDir;
    TMMFNames names;
    std::unique_ptr<TMMFileStringList> writer;
    FakeHost host;
    QStringList queue;
};

const LinkFrame Data{WM_LINK_DATA, 0, 0};
const LinkFrame Init{WM_LINK_INIT, 0, 0};

TEST_F(Link, DataQueuesNewEntriesInOrderAndASecondDataOnlyLogs) {
    TVorlaneLink link = makeLink();
    for (const char *line : {"0,first", "5,second", "1,third"})
        writer->Add(QString::fromLatin1(line));
    link.HandleMessage(Data);
    EXPECT_EQ(queue, (QStringList{"0,first", "5,second", "1,third"}));
    EXPECT_EQ(link.MMFCount(), 3);
    EXPECT_FALSE(link.Processing());

    link.HandleMessage(Data);
    EXPECT_EQ(queue.size(), 3);
    EXPECT_EQ(host.panel, (QStringList{"[stamp] Received", "[stamp] Received"}));
    EXPECT_EQ(infoMessages(),
              (QStringList{"From Vorlane:Data Received", "From Vorlane:Data Received"}));
    EXPECT_TRUE(appDir.errorLogLines().isEmpty());
}

TEST_F(Link, AnEntryThatReadsEmptyIsSkippedForGood) {
    TVorlaneLink link = makeLink();
    writer->Add(QStringLiteral("a"));
    writer->Add(QStringLiteral("b"));
    writer->Add(QStringLiteral("c"));
    { // Vorlane never writes an empty entry, but one may read as empty: size 0.
        QString error;
        auto raw = SharedMemoryObject::Create(names.Normal, 32768, error);
        qToLittleEndian<qint32>(0, raw->Map(0, 260, true).WritableData() + 132 + 4);
    }
    link.HandleMessage(Data);
    EXPECT_EQ(queue, (QStringList{"a", "c"}));
    EXPECT_EQ(link.MMFCount(), 3);
}

TEST_F(Link, AreaCodeAcceptsZeroTo999Only) {
    struct Case {
        quint64 wParam;
        int expected;
        const char *panel;
    };
    const Case cases[] = {
        {1000, 350, nullptr},
        {quint64(qint64(-1)), 350, nullptr},
        {0xFFFFFFFF, 350, nullptr}, // -1 as a 32-bit WParam
        {0, 0, "[stamp] AreaCode: 0"},
        {999, 999, "[stamp] AreaCode: 999"},
        {0x100000000ULL + 42, 42, "[stamp] AreaCode: 42"}, // only the low 32 bits count
    };
    for (const Case &c : cases) {
        TempAppDir logs;
        host.panel.clear();
        TVorlaneLink link = makeLink();
        EXPECT_EQ(link.CurrentAreaCode(), 350);
        link.HandleMessage({WM_LINK_AREA, c.wParam, 0});
        EXPECT_EQ(link.CurrentAreaCode(), c.expected) << c.wParam;
        if (c.panel) {
            EXPECT_EQ(host.panel, QStringList{QString::fromLatin1(c.panel)});
            ASSERT_EQ(logs.infoLogLines().size(), 1);
            EXPECT_TRUE(
                logs.infoLogLines()[0].endsWith(QStringLiteral("-From Vorlane:AreaCode Received")));
        } else {
            EXPECT_TRUE(host.panel.isEmpty()) << c.wParam;
            EXPECT_TRUE(logs.infoLogLines().isEmpty()) << c.wParam;
        }
    }
}

TEST_F(Link, PopupSetsValuesAndOnlyTheFlagsWhoseBitsAreOne) {
    TVorlaneLink link = makeLink();
    host.popup = {false, false, false, 10, 7};
    link.HandleMessage({WM_LINK_POPUP, 9 | (10 << 16), 5});
    EXPECT_EQ(host.popup, (TVorlanePopupSet{true, false, true, 9, 10}));
    EXPECT_EQ(host.panel, QStringList{"Popup Conditions Received"}); // no time stamp
    EXPECT_EQ(host.popupShown, 1);

    host.selected = false;
    link.HandleMessage({WM_LINK_POPUP, 3 | (4 << 16), 0});
    EXPECT_EQ(host.popup, (TVorlanePopupSet{true, false, true, 3, 4})); // flags kept
    EXPECT_EQ(host.popupShown, 1); // Vorlane's set is not in force: the page stays
    EXPECT_TRUE(appDir.infoLogLines().isEmpty());

    EXPECT_EQ(ApplyPopupMessage({}, 0xFFFFFFFFFFFFULL, 0x10002),
              (TVorlanePopupSet{false, true, false, 0xFFFF, 0xFFFF}));
}

TEST_F(Link, InitRestartsReadingAtEntryZero) {
    TVorlaneLink link = makeLink();
    writer->Add(QStringLiteral("a"));
    writer->Add(QStringLiteral("b"));
    link.HandleMessage(Data);

    writer->Clear();
    writer->Add(QStringLiteral("x"));
    writer->Add(QStringLiteral("y"));
    link.HandleMessage(Data); // a cleared list is not read again without init
    EXPECT_EQ(queue, (QStringList{"a", "b"}));

    link.HandleMessage(Init);
    EXPECT_EQ(link.MMFCount(), 0);
    link.HandleMessage(Data);
    EXPECT_EQ(queue, (QStringList{"a", "b", "x", "y"}));
    EXPECT_TRUE(host.panel.contains(QStringLiteral("[stamp] Init")));
    EXPECT_TRUE(infoMessages().contains(QStringLiteral("From Vorlane:Fat Initialized")));
}

TEST_F(Link, ShowCloseAndUnknownNumbers) {
    TVorlaneLink link = makeLink();
    writer->Add(QStringLiteral("a"));
    for (quint64 number : {WM_USER + 0x42, quint64(0), WM_LINK_DATA + (1ULL << 32)})
        link.HandleMessage({number, 5, 5});
    EXPECT_TRUE(host.panel.isEmpty());
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(link.CurrentAreaCode(), 350);
    EXPECT_TRUE(appDir.infoLogLines().isEmpty());

    link.HandleMessage({WM_LINK_SHOW, 0, 0});
    link.HandleMessage({WM_LINK_CLOSE, 0, 0});
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(host.panel, (QStringList{"[stamp] Show", "[stamp] Close"}));
    EXPECT_EQ(infoMessages(), (QStringList{"From Vorlane:Show", "From Vorlane:Close"}));
}

// Zentrel started before Vorlane: the data or init message shows the writer is there now.
TEST_F(Link, AReaderWithoutMappingOpensItWhenDataOrInitArrives) {
    writer.reset();
    QString ignored;
    SharedMemoryObject::Unlink(names.Normal, ignored);
    TVorlaneLink link = makeLink();
    EXPECT_FALSE(link.List()->HasMapping());

    writer = std::make_unique<TMMFileStringList>(true, false, names);
    writer->Add(QStringLiteral("0,late"));
    link.HandleMessage(Data);
    EXPECT_EQ(queue, QStringList{"0,late"});

    TVorlaneLink viaInit = makeLink();
    writer.reset();
    SharedMemoryObject::Unlink(names.Normal, ignored);
    writer = std::make_unique<TMMFileStringList>(true, false, names); // a new object
    writer->Add(QStringLiteral("5,again"));
    viaInit.HandleMessage(Init);
    viaInit.HandleMessage(Data);
    EXPECT_EQ(queue, (QStringList{"0,late", "5,again"}));
}

// A data message handled inside the pump of an earlier pass starts no second pass.
TEST_F(Link, ADataMessageDuringAPassOnlyLogs) {
    TVorlaneLink *self = nullptr;
    TVorlaneLink link(
        host,
        [&](const QString &line) {
            queue << line;
            self->HandleMessage(Data);
        },
        std::make_unique<TMMFileStringList>(false, false, names));
    self = &link;
    writer->Add(QStringLiteral("a"));
    writer->Add(QStringLiteral("b"));
    link.HandleMessage(Data);
    EXPECT_EQ(queue, (QStringList{"a", "b"}));
    EXPECT_EQ(host.panel.count(QStringLiteral("[stamp] Received")), 3);
}

TEST_F(Link, AfterStopAcceptingNothingReachesTheQueueOrTheWindows) {
    TVorlaneLink link = makeLink();
    writer->Add(QStringLiteral("a"));
    link.StopAccepting();
    for (quint64 number :
         {WM_LINK_SHOW, WM_LINK_DATA, WM_LINK_CLOSE, WM_LINK_AREA, WM_LINK_INIT, WM_LINK_POPUP})
        link.HandleMessage({number, 7, 7});
    link.PopFromMMF();
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_TRUE(host.panel.isEmpty());
    EXPECT_EQ(host.shown + host.closed + host.popupShown, 0);
    EXPECT_EQ(link.CurrentAreaCode(), 350);
    EXPECT_TRUE(appDir.infoLogLines().isEmpty());
}

TEST_F(Link, FailuresAreLoggedOrSwallowedButNeverEscape) {
    TVorlaneLink link = makeLink();
    host.failPanel = true;
    EXPECT_NO_THROW(link.HandleMessage({WM_LINK_SHOW, 0, 0}));
    EXPECT_NO_THROW(link.HandleMessage({WM_LINK_AREA, 123, 0}));
    EXPECT_EQ(link.CurrentAreaCode(), 123); // set before the report that failed
    EXPECT_EQ(host.shown, 0);
    const QStringList errors = appDir.errorLogLines();
    ASSERT_EQ(errors.size(), 1); // the area message swallows its failure
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("-TMainForm.WMLinkShow:panel gone")));

    TVorlaneLink noQueue(host, nullptr, std::make_unique<TMMFileStringList>(false, false, names));
    host.failPanel = false;
    writer->Add(QStringLiteral("a"));
    noQueue.HandleMessage(Data);
    EXPECT_EQ(noQueue.MMFCount(), 1);
    EXPECT_TRUE(appDir.errorLogLines().last().contains(QStringLiteral("-TMainForm.PopFromMMF:")));
}

} // namespace
