/*
 * Turns one parsed command at a time into changes of the shared list and messages to a socket.
 * run() picks the action by name and indexes the arguments without testing them, because parsing
 * has already checked their count and form. A record goes into the list before the message that
 * announces it, and a refused record is not announced. A refused record fails the command, while a
 * message that cannot be sent is just reported. Replay is built from the same add, clear and send
 * steps, and a stop request ends it between records without counting as a failure.
 */
#include "simulator.h"

#include "link/linkmessages.h"
#include "link/mmfilestringlist.h"
#include "platform/messagesender.h"
#include "stopsignals.h"
#include "timeshift.h"

#include <QFile>

#include <optional>

namespace {

qint64 number(const QString &text) {
    qint64 value = 0;
    ParseNumber(text, value); // checked when the command was parsed
    return value;
}

struct ReplayOptions {
    qint64 paceMsecs = 1000;
    bool now = false;
    QString file;
};

// Relies on checkReplay() having made sure that a value follows --pace and that there is one file.
// From "--pace 200 --now a.txt" come a pace of 200, now set and the file a.txt.
ReplayOptions replayOptions(const QStringList &args) {
    ReplayOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pace"))
            options.paceMsecs = number(args[++i]);
        else if (args[i] == QLatin1String("--now"))
            options.now = true;
        else
            options.file = args[i];
    }
    return options;
}

// The record lines of a replay file: UTF-8, "#" starts a comment line.
std::optional<QStringList> readRecords(const QString &fileName) {
    QFile file(fileName);
    // An unreadable file gives nullopt, which fails the replay. A readable file without records
    // gives an empty list, and the replay succeeds without doing anything.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList records;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // The carriage return has to go before the test for an empty line, or a blank line of a
        // CRLF file would pass as a record.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            records << line;
    }
    return records;
}

// The first record with a valid origin time sets one shift for the whole file, so the distances
// between records are kept. With a first origin of 12:00:00 and a clock at 12:05:30 the shift is
// 330 seconds, and a later 12:00:10 becomes 12:05:40. Without such a record nothing is moved.
qint64 shiftToNow(const QStringList &records) {
    for (const QString &record : records) {
        const QDateTime origin = RecordOriginTime(record);
        if (origin.isValid())
            return origin.secsTo(QDateTime::currentDateTime());
    }
    return 0;
}

} // namespace

// The list and both streams are kept as references, so they must outlive the simulator.
Simulator::Simulator(TMMFileStringList &list, QString socketPath, QTextStream &out,
                     QTextStream &err)
    : m_list(list), m_socketPath(std::move(socketPath)), m_out(out), m_err(err) {}

bool Simulator::run(const SimCommand &command) {
    const QString &name = command.name;
    const QStringList &a = command.args;
    if (name == QLatin1String("add"))
        return add(a[0]);
    if (name == QLatin1String("record")) {
        if (!add(a[0]))
            return false;
        send(WM_LINK_DATA, 0, 0);
    } else if (name == QLatin1String("data")) {
        send(WM_LINK_DATA, 0, 0);
    } else if (name == QLatin1String("show")) {
        send(WM_LINK_SHOW, 0, 0);
    } else if (name == QLatin1String("close")) {
        send(WM_LINK_CLOSE, 0, 0);
    } else if (name == QLatin1String("init")) {
        send(WM_LINK_INIT, 0, 0);
    } else if (name == QLatin1String("area")) {
        send(WM_LINK_AREA, quint64(number(a[0])), 0);
    } else if (name == QLatin1String("popup")) {
        // Packs two 16-bit values into one parameter, the first in the low half. "popup 9 8 6"
        // gives 9 + 8 * 65536 = 524297, with 6 as lParam. The masks keep a large or negative
        // number from spilling into the other half.
        const quint64 wParam =
            (quint64(number(a[0])) & 0xFFFF) | ((quint64(number(a[1])) & 0xFFFF) << 16);
        send(WM_LINK_POPUP, wParam, number(a[2]));
    } else if (name == QLatin1String("send")) {
        send(quint64(number(a[0])), quint64(number(a[1])), number(a[2]));
    } else if (name == QLatin1String("clear")) {
        clear(false);
    } else if (name == QLatin1String("clear-init")) {
        clear(true);
    } else if (name == QLatin1String("wait")) {
        // The result is ignored: a wait cut short by a stop request is not a failed command.
        SleepUnlessStopped(number(a[0]));
    } else if (name == QLatin1String("replay")) {
        return replay(a);
    } else if (name == QLatin1String("hold")) {
        m_out << "holding the mapping until SIGINT or SIGTERM" << Qt::endl;
        WaitForStop();
    }
    return true;
}

// Success is read from the count, which must have grown by exactly one. The old count is also the
// zero-based index of the new entry, so the first record is reported as #0.
bool Simulator::add(const QString &line) {
    const int before = m_list.Count();
    m_list.Add(line);
    if (m_list.Count() != before + 1) {
        m_err << "add refused (the list holds " << before << " of " << TMMFileStringList::Capacity
              << " entries, or the line does not fit): " << line << Qt::endl;
        return false;
    }
    m_out << "added #" << before << ": " << line << Qt::endl;
    return true;
}

void Simulator::send(quint64 message, quint64 wParam, qint64 lParam) {
    QString error;
    if (SendLinkFrames(m_socketPath, {{message, wParam, lParam}}, error))
        m_out << "sent " << LinkMessageName(message) << " " << wParam << " " << lParam << Qt::endl;
    else
        m_err << "lost " << LinkMessageName(message) << ": " << error << Qt::endl;
}

void Simulator::clear(bool withInit) {
    m_list.Clear();
    m_out << "cleared the list" << Qt::endl;
    if (withInit)
        send(WM_LINK_INIT, 0, 0);
}

bool Simulator::replay(const QStringList &args) {
    const ReplayOptions options = replayOptions(args);
    const std::optional<QStringList> records = readRecords(options.file);
    if (!records) {
        m_err << "replay: cannot read " << options.file << Qt::endl;
        return false;
    }
    const qint64 shift = options.now ? shiftToNow(*records) : 0;
    // The pause lies between records, not before the first or after the last: three records at a
    // pace of 1000 take two waits.
    for (qsizetype i = 0; i < records->size() && !StopRequested(); ++i) {
        if (i > 0 && !SleepUnlessStopped(options.paceMsecs))
            break;
        if (!replayLine(ShiftRecordTimes(records->at(i), shift)))
            return false;
    }
    return true;
}

// Vorlane makes room in a full list by clearing it and announcing the reset.
bool Simulator::replayLine(const QString &line) {
    // Room has to be made before add(), which would otherwise report a refusal and end the replay.
    if (m_list.Count() >= TMMFileStringList::Capacity)
        clear(true);
    if (!add(line))
        return false;
    send(WM_LINK_DATA, 0, 0);
    return true;
}
