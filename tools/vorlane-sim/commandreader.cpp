#include "commandreader.h"

#include "stopsignals.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int StopCheckMs = 200;

} // namespace

CommandReader::CommandReader(const QString &fileName) {
    if (fileName == QLatin1String("-")) {
        m_fd = STDIN_FILENO;
        return;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer and no signal
    // gets it out; with it, poll() below waits for the writer instead.
    m_fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_ownsFd = m_fd >= 0;
}

CommandReader::~CommandReader() {
    if (m_ownsFd)
        ::close(m_fd);
}

std::optional<std::string> CommandReader::next() {
    for (;;) {
        if (StopRequested())
            return std::nullopt;
        const std::string::size_type end = m_buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return line;
        }
        if (m_ended || !fill()) {
            m_ended = true;
            if (m_buffer.empty())
                return std::nullopt;
            std::string last;
            last.swap(m_buffer);
            return last;
        }
    }
}

bool CommandReader::fill() {
    if (m_fd < 0)
        return false;
    pollfd watched{m_fd, POLLIN, 0};
    while (!StopRequested()) {
        const int ready = ::poll(&watched, 1, StopCheckMs);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
        if (got > 0) {
            m_buffer.append(chunk, std::size_t(got));
            return true;
        }
        if (got == 0)
            return false; // the end of the file, or the FIFO's writer closed it
        if (errno != EINTR && errno != EAGAIN)
            return false;
    }
    return false;
}
