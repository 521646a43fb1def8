#pragma once

#include "simcommand.h"

#include <cstdint>
#include <ostream>
#include <string>

class SharedListWriter;

// Carries out the commands as Vorlane would on Windows: it writes the shared
// list and sends the window messages to the window it finds by class name
// and caption, looked up afresh for every message.
class Simulator {
public:
    // post: PostMessageW instead of SendMessageW (which waits for the handler).
    Simulator(SharedListWriter &list, bool post, std::ostream &out, std::ostream &err);

    // False when the command failed (a lost message is only a warning).
    bool Run(const SimCommand &command);

private:
    bool add(const std::wstring &line);
    void send(unsigned message, std::uint64_t wParam, std::int64_t lParam);
    bool deliver(unsigned message, std::uint64_t wParam, std::int64_t lParam, std::string &error);
    void clear(bool withInit);
    bool find(long long msecs);

    SharedListWriter &m_list;
    bool m_post;
    std::ostream &m_out;
    std::ostream &m_err;
};

// Ctrl+C, Ctrl+Break and the console's closing end a wait or a hold.
void InstallStopHandler();
bool StopRequested();
// Sleeps for msecs; false when a stop was asked for meanwhile.
bool SleepUnlessStopped(long long msecs);
