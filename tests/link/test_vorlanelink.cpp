/*
 * Drives a VorlaneLink with window-message frames and checks what comes out: lines handed to a
 * queue callback, calls and panel lines on a fake host, and lines in the info and error logs. The
 * fixture holds the writing end of a string list in shared memory, and each link opens its own
 * reading end under the same name. An entry goes from the writer into the mapping and reaches the
 * queue when a data message is handled, so a test adds entries first and sends the frame
 * afterwards. The link keeps its reading position between messages, and an init message sets it
 * back to zero.
 */
#include "fakelinkhost.h"
#include "link/linkmessages.h"
#include "link/vorlanelink.h"
#include "platform/sharedmemory.h"
#include "platform/testnames.h"
#include "support/tempappdir.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

class Link : public ::testing::Test {
protected:
    // The writer exists before any link is made, so a link from makeLink() finds the mapping at
    // once. A test that needs a reader without a mapping has to drop the writer and the name
    // first.
    Link() {
        names.normal = UniqueShmName("link");
        writer = std::make_unique<TMMFileStringList>(true, false, names);
    }
    // Runs before the members are destroyed, so the writer is still open when the name is removed.
    // The error text is dropped, so a failed unlink does not fail the test.
    void TearDown() override {
        QString ignored;
        SharedMemoryObject::unlink(names.normal, ignored);
    }

    // Links made in one test share the host and the queue, but each has its own reading end and so
    // its own position. The callback captures the fixture, so a link must not outlive the test.
    VorlaneLink makeLink() {
        return VorlaneLink(
            host, [this](const QString &line) { queue << line; },
            std::make_unique<TMMFileStringList>(false, false, names));
    }
    // Keeps what follows the first hyphen of each log line, so the tests need not know the time in
    // front. This works only while the part before the message holds no hyphen itself.
    QStringList infoMessages() const {
        QStringList messages;
        for (const QString &line : appDir.infoLogLines())
            messages << line.section(QLatin1Char('-'), 1);
        return messages;
    }

    // Declared first, so the folder is set up before the writer and outlives every other member.
    TempAppDir appDir;
    MappingNames names;
    std::unique_ptr<TMMFileStringList> writer;
    FakeHost host;
    // Every line delivered so far by the links of makeLink(), in order of delivery. Comparing the
    // whole list therefore also catches an entry that was delivered twice.
    QStringList queue;
};

// Neither frame carries parameters: the entries come from the shared list, and the message only
// says that it is time to look.
const LinkFrame Data{WM_LINK_DATA, 0, 0};
const LinkFrame Init{WM_LINK_INIT, 0, 0};

// The number before the comma does not sort the entries: 5 stays between 0 and 1. After the first
// message the position is 3, equal to the number of entries, so the second message adds its panel
// and log lines but no queue line.
TEST_F(Link, DataQueuesNewEntriesInOrderAndASecondDataOnlyLogs) {
    VorlaneLink link = makeLink();
    for (const char *line : {"0,first", "5,second", "1,third"})
        writer->Add(QString::fromLatin1(line));
    link.handleMessage(Data);
    EXPECT_EQ(queue, (QStringList{"0,first", "5,second", "1,third"}));
    EXPECT_EQ(link.mmfCount(), 3);
    EXPECT_FALSE(link.processing());

    link.handleMessage(Data);
    EXPECT_EQ(queue.size(), 3);
    EXPECT_EQ(host.panel, (QStringList{"[stamp] Received", "[stamp] Received"}));
    EXPECT_EQ(infoMessages(),
              (QStringList{"From Vorlane:Data Received", "From Vorlane:Data Received"}));
    EXPECT_TRUE(appDir.errorLogLines().isEmpty());
}

TEST_F(Link, AnEntryThatReadsEmptyIsSkippedForGood) {
    VorlaneLink link = makeLink();
    writer->Add(QStringLiteral("a"));
    writer->Add(QStringLiteral("b"));
    writer->Add(QStringLiteral("c"));
    { // Vorlane never writes an empty entry, but one may read as empty: size 0.
        QString error;
        // Opens a second view of the object the writer has already filled. The entries a and c
        // still arrive afterwards, so this call leaves the contents alone.
        auto raw = SharedMemoryObject::create(names.normal, 32768, error);
        // Puts a four-byte zero at offset 136, well inside the 260 bytes mapped. The queue
        // expected below shows that this hits the second entry, b.
        qToLittleEndian<qint32>(0, raw->map(0, 260, true).writableData() + 132 + 4);
    }
    link.handleMessage(Data);
    EXPECT_EQ(queue, (QStringList{"a", "c"}));
    // The position moves past the skipped entry too. Were it left at b, every later data message
    // would stop or try again there.
    EXPECT_EQ(link.mmfCount(), 3);
}

// The value is judged by its low 32 bits, so 2^32 + 42 counts as 42, while both forms of -1 fall
// outside 0 to 999. A refused value leaves the starting code 350 in place.
TEST_F(Link, AreaCodeAcceptsZeroTo999Only) {
    struct Case {
        quint64 wParam;
        int expected;
        // Null means that the message is refused and must leave neither a panel line nor a log
        // line.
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
        // A new log folder for each case, so the check for exactly one line does not count those
        // of earlier cases.
        TempAppDir logs;
        host.panel.clear();
        VorlaneLink link = makeLink();
        EXPECT_EQ(link.currentAreaCode(), 350);
        link.handleMessage({WM_LINK_AREA, c.wParam, 0});
        EXPECT_EQ(link.currentAreaCode(), c.expected) << c.wParam;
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

// The low 16 bits of wParam give the first value and the next 16 the second, so 9 | (10 << 16)
// gives 9 and 10. In lParam 5 is binary 101, which sets the first and third flags.
TEST_F(Link, PopupSetsValuesAndOnlyTheFlagsWhoseBitsAreOne) {
    VorlaneLink link = makeLink();
    host.popup = {false, false, false, 10, 7};
    link.handleMessage({WM_LINK_POPUP, 9 | (10 << 16), 5});
    EXPECT_EQ(host.popup, (VorlanePopupSet{true, false, true, 9, 10}));
    EXPECT_EQ(host.panel, QStringList{"Popup Conditions Received"}); // no time stamp
    EXPECT_EQ(host.popupShown, 1);

    host.selected = false;
    // No bit is set here, yet both flags stay true: a message can switch a flag on but not off.
    // The two values are replaced each time.
    link.handleMessage({WM_LINK_POPUP, 3 | (4 << 16), 0});
    EXPECT_EQ(host.popup, (VorlanePopupSet{true, false, true, 3, 4})); // flags kept
    EXPECT_EQ(host.popupShown, 1); // Vorlane's set is not in force: the page stays
    EXPECT_TRUE(appDir.infoLogLines().isEmpty());

    // Bits beyond the fields are ignored: the third 16-bit group of wParam has no effect, and of
    // 0x10002 only bit 1 counts, which is the second flag.
    EXPECT_EQ(ApplyPopupMessage({}, 0xFFFFFFFFFFFFULL, 0x10002),
              (VorlanePopupSet{false, true, false, 0xFFFF, 0xFFFF}));
}

TEST_F(Link, InitRestartsReadingAtEntryZero) {
    VorlaneLink link = makeLink();
    writer->Add(QStringLiteral("a"));
    writer->Add(QStringLiteral("b"));
    link.handleMessage(Data);

    writer->Clear();
    writer->Add(QStringLiteral("x"));
    writer->Add(QStringLiteral("y"));
    // The list holds two entries again and the link's position is still 2, so x and y do not look
    // new.
    link.handleMessage(Data); // a cleared list is not read again without init
    EXPECT_EQ(queue, (QStringList{"a", "b"}));

    // Init only moves the position back; x and y are delivered by the data message that follows.
    link.handleMessage(Init);
    EXPECT_EQ(link.mmfCount(), 0);
    link.handleMessage(Data);
    EXPECT_EQ(queue, (QStringList{"a", "b", "x", "y"}));
    EXPECT_TRUE(host.panel.contains(QStringLiteral("[stamp] Init")));
    EXPECT_TRUE(infoMessages().contains(QStringLiteral("From Vorlane:Fat Initialized")));
}

TEST_F(Link, ShowCloseAndUnknownNumbers) {
    VorlaneLink link = makeLink();
    writer->Add(QStringLiteral("a"));
    // The last number equals WM_LINK_DATA in its low 32 bits. The entry waiting in the list stays
    // unread, so message numbers are compared at full width, unlike the area code.
    for (quint64 number : {WM_USER + 0x42, quint64(0), WM_LINK_DATA + (1ULL << 32)})
        link.handleMessage({number, 5, 5});
    EXPECT_TRUE(host.panel.isEmpty());
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(link.currentAreaCode(), 350);
    EXPECT_TRUE(appDir.infoLogLines().isEmpty());

    link.handleMessage({WM_LINK_SHOW, 0, 0});
    link.handleMessage({WM_LINK_CLOSE, 0, 0});
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(host.panel, (QStringList{"[stamp] Show", "[stamp] Close"}));
    EXPECT_EQ(infoMessages(), (QStringList{"From Vorlane:Show", "From Vorlane:Close"}));
}

// Zentrel started before Vorlane: the data or init message shows the writer is there now.
TEST_F(Link, AReaderWithoutMappingOpensItWhenDataOrInitArrives) {
    // The fixture has already made the mapping, so both the writer and the name must go before the
    // link is built.
    writer.reset();
    QString ignored;
    SharedMemoryObject::unlink(names.normal, ignored);
    VorlaneLink link = makeLink();
    EXPECT_FALSE(link.list()->hasMapping());

    writer = std::make_unique<TMMFileStringList>(true, false, names);
    writer->Add(QStringLiteral("0,late"));
    link.handleMessage(Data);
    EXPECT_EQ(queue, QStringList{"0,late"});

    // This link opens the first object, which is then replaced by another under the same name.
    // Getting "5,again" and not "0,late" shows that init made it open the name anew.
    VorlaneLink viaInit = makeLink();
    writer.reset();
    SharedMemoryObject::unlink(names.normal, ignored);
    writer = std::make_unique<TMMFileStringList>(true, false, names); // a new object
    writer->Add(QStringLiteral("5,again"));
    viaInit.handleMessage(Init);
    viaInit.handleMessage(Data);
    EXPECT_EQ(queue, (QStringList{"0,late", "5,again"}));
}

// A data message handled inside the pump of an earlier pass starts no second pass.
TEST_F(Link, ADataMessageDuringAPassOnlyLogs) {
    // The callback has to call the link it is passed to, which does not exist yet, so it goes
    // through a pointer set right after construction.
    VorlaneLink *self = nullptr;
    VorlaneLink link(
        host,
        [&](const QString &line) {
            queue << line;
            self->handleMessage(Data);
        },
        std::make_unique<TMMFileStringList>(false, false, names));
    self = &link;
    writer->Add(QStringLiteral("a"));
    writer->Add(QStringLiteral("b"));
    link.handleMessage(Data);
    EXPECT_EQ(queue, (QStringList{"a", "b"}));
    // One line for the message sent here and one for each nested message sent while a and b were
    // delivered: 1 + 2 = 3.
    EXPECT_EQ(host.panel.count(QStringLiteral("[stamp] Received")), 3);
}

// The parameters are 7 and 7, a valid area code, and an entry is waiting, so only stopAccepting()
// can explain why nothing happens.
TEST_F(Link, AfterStopAcceptingNothingReachesTheQueueOrTheWindows) {
    VorlaneLink link = makeLink();
    writer->Add(QStringLiteral("a"));
    link.stopAccepting();
    for (quint64 number :
         {WM_LINK_SHOW, WM_LINK_DATA, WM_LINK_CLOSE, WM_LINK_AREA, WM_LINK_INIT, WM_LINK_POPUP})
        link.handleMessage({number, 7, 7});
    // Calling the reading pass directly must deliver nothing either, not just the messages that
    // lead to it.
    link.PopFromMMF();
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_TRUE(host.panel.isEmpty());
    EXPECT_EQ(host.shown + host.closed + host.popupShown, 0);
    EXPECT_EQ(link.currentAreaCode(), 350);
    EXPECT_TRUE(appDir.infoLogLines().isEmpty());
}

// Each handler writes its info-log line before its main step; a log that
// cannot be written must not keep the step from running.
TEST_F(Link, AnUnwritableInfoLogSkipsNoStep) {
    struct Case {
        bool logWritable;
    } cases[] = {{true}, {false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logWritable ? "info log writable" : "info log unwritable");
        const QString infoLog = appDir.file(QStringLiteral("ZentrelInfo.log"));
        // Whichever form the earlier round left, a file or an empty folder, is cleared here; the
        // call that does not fit simply fails.
        QFile::remove(infoLog);
        QDir().rmdir(infoLog);
        if (!c.logWritable)
            QDir().mkpath(infoLog); // a folder in its place cannot be opened, not even by root
        // Host and link are new for each case so the counts start at zero. The writer is shared,
        // which is why its list is cleared.
        FakeHost caseHost;
        queue.clear();
        writer->Clear();
        VorlaneLink link(
            caseHost, [this](const QString &line) { queue << line; },
            std::make_unique<TMMFileStringList>(false, false, names));
        writer->Add(QStringLiteral("0,first"));

        testing::internal::CaptureStderr();
        link.handleMessage({WM_LINK_SHOW, 0, 0});
        link.handleMessage(Data);
        link.handleMessage({WM_LINK_AREA, 123, 0});
        link.handleMessage(Init);
        EXPECT_EQ(link.mmfCount(), 0);
        link.handleMessage(Data); // read again from entry 0 after init
        link.handleMessage({WM_LINK_CLOSE, 0, 0});
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(caseHost.shown, 1);
        EXPECT_EQ(queue, (QStringList{"0,first", "0,first"}));
        EXPECT_EQ(link.currentAreaCode(), 123);
        EXPECT_EQ(caseHost.closed, 1);
        // Six messages were handled, the data message twice, and each puts one line on the panel.
        EXPECT_EQ(caseHost.panel.size(), 6);
        EXPECT_EQ(infoMessages().size(), c.logWritable ? 6 : 0);
        // Six log lines fail in the second case but stderr gets a single line, so the failure is
        // told once and not for each message.
        EXPECT_EQ(QString::fromStdString(err).count(QLatin1Char('\n')), c.logWritable ? 0 : 1)
            << err;
        EXPECT_TRUE(appDir.errorLogLines().isEmpty());
    }
}

TEST_F(Link, FailuresAreLoggedOrSwallowedButNeverEscape) {
    VorlaneLink link = makeLink();
    host.failPanel = true;
    EXPECT_NO_THROW(link.handleMessage({WM_LINK_SHOW, 0, 0}));
    EXPECT_NO_THROW(link.handleMessage({WM_LINK_AREA, 123, 0}));
    EXPECT_EQ(link.currentAreaCode(), 123); // set before the report that failed
    // Show reports to the panel before it shows the window, so the failing report kept this step
    // from running. The area code is set first and survives.
    EXPECT_EQ(host.shown, 0);
    const QStringList errors = appDir.errorLogLines();
    ASSERT_EQ(errors.size(), 1); // the area message swallows its failure
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("-TMainForm.WMLinkShow:panel gone")));

    VorlaneLink noQueue(host, nullptr, std::make_unique<TMMFileStringList>(false, false, names));
    host.failPanel = false;
    writer->Add(QStringLiteral("a"));
    noQueue.handleMessage(Data);
    // Delivery fails for want of a callback, yet the position has moved on, so the entry is not
    // tried again with the next message.
    EXPECT_EQ(noQueue.mmfCount(), 1);
    EXPECT_TRUE(appDir.errorLogLines().last().contains(QStringLiteral("-TMainForm.PopFromMMF:")));
}

} // namespace
