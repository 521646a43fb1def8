// The link between two processes: vorlane-sim (Vorlane's side) and
// zentrel-link-peer (Zentrel's side, as the program starts and reads).
#include "childprocess.h"
#include "link/stringlisttable.h"
#include "platform/win32/linknames.h"
#include "platform/win32/messagewindow.h"
#include "platform/win32/widetext.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Upper limit for a single wait, 30 seconds; a wait ends sooner when its condition is met.
constexpr unsigned WaitMsecs = 30000;
// Exit code of a peer that found another instance running and was started without an argument.
constexpr int Refused = 3;

// Each test starts real processes that share a mapping name, sends messages to the peer through
// vorlane-sim or directly, and then compares the peer's log file. The close message ends a peer,
// so its exit code is waited for before the log is read as complete.
class LinkProcesses : public ::testing::Test {
protected:
    // A peer reading the given mapping; arguments after it as the program's.
    void startPeer(ChildProcess &peer, const std::wstring &log, const std::wstring &argument = {}) {
        // The peer takes the log path first and the mapping name second; a further word counts as
        // the program's own argument and changes how the instance mutex treats the start.
        std::vector<std::wstring> args{log, mapping};
        if (!argument.empty())
            args.push_back(argument);
        // Returns as soon as the process is started; its window may not exist yet.
        std::string error;
        ASSERT_TRUE(peer.Start(ProgramBeside(L"zentrel-link-peer.exe"), args,
                               folder + L"\\peer.out", error))
            << error;
    }
    void startReadyPeer(ChildProcess &peer, const std::wstring &log,
                        const std::wstring &argument = {}) {
        startPeer(peer, log, argument);
        // A message sent before the window exists is lost, so tests that send at once have to wait
        // here first.
        ASSERT_TRUE(WaitUntil([&] { return !linkWindowsOf(peer).empty(); }, WaitMsecs))
            << "the peer's window did not appear";
    }
    // vorlane-sim with its commands; its exit code.
    int runSim(const std::vector<std::wstring> &commands, bool ownMapping = true) {
        std::vector<std::wstring> args;
        // Without --name the simulator falls back on its built-in mapping name. Options go before
        // the commands, hence the name is put in first.
        if (ownMapping)
            args = {L"--name", mapping};
        args.insert(args.end(), commands.begin(), commands.end());
        ChildProcess sim;
        std::string error;
        if (!sim.Start(ProgramBeside(L"vorlane-sim.exe"), args, simOutput, error)) {
            // Recorded as a failure here because -1 alone would satisfy a test that expects a
            // nonzero exit code.
            ADD_FAILURE() << error;
            return -1;
        }
        return sim.Wait(WaitMsecs);
    }
    // Several peers can have windows of the same class and caption, so the process id picks out
    // those of one peer.
    static std::vector<void *> linkWindowsOf(const ChildProcess &process) {
        return WindowsOfProcess(LinkWindowClass, LinkWindowCaption, process.Id());
    }
    // The peer's log without its first line ("ready <process id>").
    std::vector<std::string> messagesIn(const std::wstring &log) {
        std::vector<std::string> lines = ReadLines(log);
        // rfind with position 0 only tests the start of the line. A log that begins otherwise is
        // kept whole, so an unexpected first line shows up in the comparison.
        if (!lines.empty() && lines.front().rfind("ready ", 0) == 0)
            lines.erase(lines.begin());
        return lines;
    }

    // Has to be declared before simOutput, whose initializer uses it.
    std::wstring folder = ScratchFolder();
    // The process id keeps test programs running at the same time off each other's mapping.
    std::wstring mapping = L"zentrel-test-link-" + std::to_wstring(GetCurrentProcessId());
    std::wstring simOutput = folder + L"\\sim.out";
};

TEST_F(LinkProcesses, AWindowOfAnotherProcessIsFoundByClassAndCaption) {
    ChildProcess peer;
    startReadyPeer(peer, folder + L"\\peer.log");
    // Searches the whole desktop and not just the peer, so an instance left running elsewhere in
    // the session would make the owner check fail.
    void *found = FindWin32Window(LinkWindowClass, LinkWindowCaption);
    ASSERT_NE(found, nullptr);
    DWORD owner = 0;
    GetWindowThreadProcessId(static_cast<HWND>(found), &owner);
    EXPECT_EQ(owner, peer.Id());
    EXPECT_EQ(ReadLines(folder + L"\\peer.log").at(0), "ready " + std::to_string(peer.Id()));

    std::string error;
    // 0x440 is 1088 in decimal, the number under which the peer logs it.
    ASSERT_TRUE(SendWin32Message(found, 0x440, 0, 0, error)) << error; // WM_LINK_CLOSE
    EXPECT_EQ(peer.Wait(WaitMsecs), 0);
    EXPECT_EQ(FindWin32Window(LinkWindowClass, LinkWindowCaption), nullptr);
}

// Every message reaches the other process with its parameters, in order; the
// data messages make it read exactly the new entries; init restarts reading
// at entry 0; the close message ends it.
TEST_F(LinkProcesses, VorlaneSimDrivesThePeerThroughEveryMessage) {
    ChildProcess peer;
    const std::wstring log = folder + L"\\peer.log";
    startReadyPeer(peer, log);
    // The record command appends an entry and sends WM_LINK_DATA, while add only appends. So the
    // first data command makes the peer read entry 1, and the second finds nothing left to read.
    EXPECT_EQ(runSim({L"record",
                      L"37,1,first record",
                      L"add",
                      L"二つ目,緊急地震速報",
                      L"data",
                      L"data",
                      L"area",
                      L"123",
                      L"popup",
                      L"9",
                      L"10",
                      L"5",
                      L"show",
                      L"init",
                      L"send",
                      L"0x442",
                      L"7",
                      L"-7",
                      L"send",
                      L"0x43F",
                      L"0xFFFFFFFFFFFFFFFF",
                      L"-9223372036854775808",
                      L"close"}),
              0)
        << ReadWholeFile(simOutput);
    EXPECT_EQ(peer.Wait(WaitMsecs), 0);
    // The log shows message numbers in decimal: 0x43F is 1087 and 0x442 is 1090. The popup's first
    // parameter is 10 * 65536 + 9 = 655369. The first parameter is logged unsigned and the second
    // signed, so all 64 bits set appear as 18446744073709551615. Those extreme values do not
    // disturb reading: after init the same message makes the peer read both entries again.
    const std::vector<std::string> expected = {
        "message 1087 0 0", // WM_LINK_DATA after the record
        "entry 0 37,1,first record",
        "message 1087 0 0",
        "entry 1 二つ目,緊急地震速報",
        "message 1087 0 0",      // nothing new
        "message 1089 123 0",    // WM_LINK_AREA
        "message 1092 655369 5", // WM_LINK_POPUP: 9 | 10 << 16, flags 1 and 4
        "message 1086 0 0",      // WM_LINK_SHOW
        "message 1091 0 0",      // WM_LINK_INIT
        "message 1090 7 -7",     // WM_USER + 0x42: no handler in Zentrel
        "message 1087 18446744073709551615 -9223372036854775808",
        "entry 0 37,1,first record", // read again from 0 after init
        "entry 1 二つ目,緊急地震速報",
        "message 1088 0 0", // WM_LINK_CLOSE
    };
    EXPECT_EQ(messagesIn(log), expected);
}

// Without --name both sides use Vorlane's mapping name.
TEST_F(LinkProcesses, TheSimulatorWritesTheMappingZentrelReads) {
    // Must be set before the peer starts, since startPeer passes the name on. The simulator gets
    // no name at all, so the entry arrives only if its default is the same.
    mapping = WideFromUtf8(StringListNormalName);
    ChildProcess peer;
    const std::wstring log = folder + L"\\peer.log";
    startReadyPeer(peer, log);
    EXPECT_EQ(runSim({L"record", L"5,20240101000000", L"close"}, false), 0)
        << ReadWholeFile(simOutput);
    EXPECT_EQ(peer.Wait(WaitMsecs), 0);
    EXPECT_EQ(messagesIn(log),
              (std::vector<std::string>{"message 1087 0 0", "entry 0 5,20240101000000",
                                        "message 1088 0 0"}));
}

TEST_F(LinkProcesses, PostedMessagesReachThePeerInOrderToo) {
    ChildProcess peer;
    const std::wstring log = folder + L"\\peer.log";
    startReadyPeer(peer, log);
    // --post is an option and so precedes the commands; it makes the simulator post its messages
    // instead of sending them.
    std::vector<std::wstring> commands{L"--post"};
    for (int i = 0; i < 20; ++i) {
        commands.push_back(L"area");
        commands.push_back(std::to_wstring(i));
    }
    // Close is posted last and handled last. If it overtook an area message, the peer would end
    // early and its log would be short.
    commands.push_back(L"close");
    EXPECT_EQ(runSim(commands), 0) << ReadWholeFile(simOutput);
    EXPECT_EQ(peer.Wait(WaitMsecs), 0);
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back("message 1089 " + std::to_string(i) + " 0");
    expected.push_back("message 1088 0 0");
    EXPECT_EQ(messagesIn(log), expected);
}

TEST_F(LinkProcesses, MessagesWithoutAWindowAreLostWithAWarning) {
    // No peer is started here. A lost message is only a warning, so the run goes on to the close
    // command and still ends with 0.
    EXPECT_EQ(runSim({L"record", L"nobody reads this", L"close"}), 0);
    const std::string output = ReadWholeFile(simOutput);
    EXPECT_NE(output.find("lost WM_LINK_DATA: no window of class TMainForm"), std::string::npos)
        << output;
    EXPECT_NE(output.find("lost WM_LINK_CLOSE"), std::string::npos) << output;
}

TEST_F(LinkProcesses, FindWaitsForTheWindowAndFailsWithoutOne) {
    // Unlike a lost message, a find that times out ends the run with an error, and the close
    // command after it is never carried out.
    EXPECT_NE(runSim({L"find", L"50", L"close"}), 0);
    EXPECT_NE(ReadWholeFile(simOutput).find("no window of class TMainForm and caption "
                                            "ZentrelForVorlane within 50 ms"),
              std::string::npos)
        << ReadWholeFile(simOutput);
    EXPECT_EQ(ReadWholeFile(simOutput).find("WM_LINK_CLOSE"), std::string::npos); // stopped there

    ChildProcess peer;
    startPeer(peer, folder + L"\\peer.log"); // not waited for: find does that
    EXPECT_EQ(runSim({L"find", L"30000", L"close"}), 0) << ReadWholeFile(simOutput);
    EXPECT_EQ(peer.Wait(WaitMsecs), 0);
}

TEST_F(LinkProcesses, ASecondInstanceIsRefusedUnlessStartedWithAnArgument) {
    ChildProcess first, refused, withArgument, afterwards;
    startReadyPeer(first, folder + L"\\first.log");

    startPeer(refused, folder + L"\\refused.log");
    // The refused peer ends by itself, without a close message.
    EXPECT_EQ(refused.Wait(WaitMsecs), Refused);
    EXPECT_TRUE(linkWindowsOf(refused).empty());
    EXPECT_EQ(ReadWholeFile(folder + L"\\refused.log"), ""); // silent: not even a log line

    // The argument lets this peer start although the first still holds the mutex.
    startReadyPeer(withArgument, folder + L"\\second.log", L"/second");
    EXPECT_EQ(linkWindowsOf(first).size(), 1u); // both run, each with its own window

    std::string error;
    // Both must have ended before the next start: the mutex exists as long as one of them holds
    // it. Going by process id closes each peer through its own window.
    for (ChildProcess *peer : {&first, &withArgument}) {
        for (void *window : linkWindowsOf(*peer))
            ASSERT_TRUE(SendWin32Message(window, 0x440, 0, 0, error)) << error;
        EXPECT_EQ(peer->Wait(WaitMsecs), 0);
    }
    // Once every instance has ended, a start without argument runs again.
    startReadyPeer(afterwards, folder + L"\\afterwards.log");
    for (void *window : linkWindowsOf(afterwards))
        SendWin32Message(window, 0x440, 0, 0, error);
    EXPECT_EQ(afterwards.Wait(WaitMsecs), 0);
}

} // namespace
