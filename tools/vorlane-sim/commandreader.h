#pragma once

#include <QString>

#include <optional>
#include <string>

// Reads command lines from a file, a FIFO or standard input as they come.
// Every wait (for a FIFO's writer, for the next line) looks at the stop
// flag of stopsignals.h a few times a second, so a stop signal ends it
// however long the writer stays silent.
class CommandReader {
public:
    // "-" reads standard input.
    explicit CommandReader(const QString &fileName);
    ~CommandReader();
    CommandReader(const CommandReader &) = delete;
    CommandReader &operator=(const CommandReader &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The next line without its line break; nothing at the end of the input,
    // on a read error, or once a stop was asked for.
    std::optional<std::string> next();

private:
    bool fill(); // reads more; false at the end, on an error or a stop

    int m_fd = -1;
    bool m_ownsFd = false;
    bool m_ended = false;
    std::string m_buffer;
};
