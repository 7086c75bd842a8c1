// The installer's line monitor: listens where the clocks listen and reports
// every time-set packet that arrives, with what is wrong with it.
//   velmkronvex-monitor [--json] [--summary] [--seconds S] [--count N] [--tolerance S] UDP<port> | DEVICE
#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QSerialPort>
#include <QTimer>
#include <QUdpSocket>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/app_info.h"
#include "core/settings.h"
#include "link/serial_ports.h"
#include "monitor/line_monitor.h"
#include "platform/qt/qt_serial_devices.h"
#include "programs_common/termination.h"

namespace {

constexpr const char* kProgramName = "velmkronvex-monitor";
constexpr const char* kUsage =
    "usage: velmkronvex-monitor [--json] [--summary] [--seconds S] [--count N] [--tolerance S] UDP<port> | "
    "DEVICE\n"
    "       velmkronvex-monitor --help | --version\n"
    "  UDP<port>      receive the broadcasts on this UDP port (1-65535)\n"
    "  DEVICE         read a serial line at 9600,N,8,1 (/dev/ttyUSB0, COM3 ...)\n"
    "  --json         one JSON object per packet instead of a readable line\n"
    "  --summary      at the end (or on Ctrl-C) a table of the clocks seen\n"
    "  --seconds S    stop after S seconds\n"
    "  --count N      stop after N packets\n"
    "  --tolerance S  a packet whose time is off the computer's clock by more than S\n"
    "                 seconds is a fault (default 2)\n"
    "  --version      print the version and exit\n";
// A serial line that stays quiet this long ends a packet that was cut short.
constexpr int kQuietMs = 250;
constexpr int kSerialBaud = 9600;
// The largest datagram read at once; a larger datagram is cut to this size before it is reported.
constexpr qint64 kMaxDatagram = 65536;
// What the event loop's timer can wait for (about 24 days).
constexpr int64_t kMaxSeconds = 2000000;

// Filled by ParseOptions. udpPort is set only when the source begins with UDP in any letter case;
// otherwise source is taken as a serial device name.
struct Options {
    bool json = false;
    bool summary = false;
    std::optional<int64_t> seconds;
    std::optional<int64_t> count;
    int64_t toleranceS = LineMonitor::kDefaultToleranceS;
    std::string source;
    std::optional<int> udpPort;
};

// The options, or a message for a command line it cannot use.
std::optional<Options> ParseOptions(const QStringList& words, std::string& error) {
    Options options;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const std::string word = words[i].toStdString();
        // Reads the word after the option, moving i past it, and keeps the value only when it lies
        // within low..high. On failure it leaves the message in error. --seconds and --count start
        // at 1, and --tolerance starts at 0.
        const auto number = [&](const char* name, int64_t high, int64_t low = 1) -> std::optional<int64_t> {
            if (i + 1 >= words.size()) {
                error = std::string(name) + " needs a number";
                return std::nullopt;
            }
            const std::optional<int64_t> value = ParseWholeNumber(words[++i].toStdString());
            if (!value || *value < low || *value > high) {
                error = std::string(name) + " takes a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high);
                return std::nullopt;
            }
            return value;
        };
        // --help and --version never reach here, because main answers them first. A repeated
        // option keeps its last value.
        if (word == "--json") {
            options.json = true;
        } else if (word == "--summary") {
            options.summary = true;
        } else if (word == "--seconds") {
            if (!(options.seconds = number("--seconds", kMaxSeconds))) return std::nullopt;
        } else if (word == "--count") {
            if (!(options.count = number("--count", int64_t{1} << 40))) return std::nullopt;
        } else if (word == "--tolerance") {
            const std::optional<int64_t> tolerance = number("--tolerance", kMaxSeconds, 0);
            if (!tolerance) return std::nullopt;
            options.toleranceS = *tolerance;
        } else if (word.starts_with("--")) {
            error = "unknown option " + word;
            return std::nullopt;
        } else if (!options.source.empty()) {
            error = "one port or device only";
            return std::nullopt;
        } else {
            options.source = word;
        }
    }
    if (options.source.empty()) {
        error = "no port or device given";
        return std::nullopt;
    }
    std::string upper = options.source;
    // Only ASCII letters are upper-cased, so "udp5000" and "Udp5000" both mean port 5000. A device
    // whose name starts with those three letters in any case can never be opened.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (upper.starts_with("UDP")) {
        const std::optional<int64_t> port = ParseWholeNumber(upper.substr(3));
        // UDP0 and UDP70000 are both refused here. The message quotes what followed the first
        // three characters, as it was typed.
        if (!port || *port < 1 || *port > 65535) {
            error = "UDP port " + options.source.substr(3) + " is not a port number from 1 to 65535";
            return std::nullopt;
        }
        options.udpPort = static_cast<int>(*port);
    }
    return options;
}

int64_t NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Each report is flushed at once, so a pipe or file sees each line as it arrives rather than when
// a buffer fills.
void Print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Owns the socket, the serial port, the framer and the quiet timer. Open connects the signals that
// feed reports through m_report, and Finish is the single way out. m_options is a reference, so
// the Options passed in must outlive the monitor, as main's do.
class Monitor {
public:
    explicit Monitor(const Options& options)
        : m_options(options), m_report(options.json, options.toleranceS) {}

    // Opens the port; a message naming it when it cannot.
    std::optional<std::string> Open() {
        if (m_options.udpPort) {
            // ShareAddress together with ReuseAddressHint lets the monitor bind a port that other
            // programs also listen on.
            QObject::connect(&m_udp, &QUdpSocket::readyRead, &m_udp, [this] { ReadDatagrams(); });
            if (!m_udp.bind(QHostAddress::AnyIPv4, static_cast<quint16>(*m_options.udpPort),
                            QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
                return "cannot listen on UDP port " + std::to_string(*m_options.udpPort) + ": " +
                       m_udp.errorString().toStdString();
            }
            return std::nullopt;
        }
#ifndef Q_OS_WIN
        // Opening the console would set the kernel's console line to 9600
        // baud and take what is typed there.
        // A bare name is under /dev, as the serial port itself reads it.
        const std::string& source = m_options.source;
        // A name starting with "/", "./" or "../" is checked as given. A bare name such as ttyUSB0
        // is checked as /dev/ttyUSB0, while the serial port itself still gets the name as typed.
        const bool path = source.starts_with('/') || source.starts_with("./") || source.starts_with("../");
        QtSerialDevices devices;
        if (std::optional<std::string> refusal =
                ConsoleDeviceRefusal(devices, path ? source : "/dev/" + source)) {
            return refusal;
        }
#endif
        m_serial.setPortName(QString::fromStdString(m_options.source));
        m_serial.setBaudRate(kSerialBaud);
        m_serial.setDataBits(QSerialPort::Data8);
        m_serial.setParity(QSerialPort::NoParity);
        m_serial.setStopBits(QSerialPort::OneStop);
        m_serial.setFlowControl(QSerialPort::NoFlowControl);
        if (!m_serial.open(QIODevice::ReadOnly)) {
            return "cannot open the serial device " + m_options.source + ": " +
                   m_serial.errorString().toStdString();
        }
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(kQuietMs);
        // ReadSerial starts this timer whenever the framer holds bytes, and each later read
        // restarts it. It therefore fires only after kQuietMs with no new bytes, and the held
        // bytes are then reported.
        QObject::connect(&m_quiet, &QTimer::timeout, &m_serial, [this] { Report(Flushed()); });
        QObject::connect(&m_serial, &QSerialPort::readyRead, &m_serial, [this] { ReadSerial(); });
        QObject::connect(
            &m_serial, &QSerialPort::errorOccurred, &m_serial, [this](QSerialPort::SerialPortError e) {
                // Only a ResourceError, such as the device being unplugged, ends the monitor, with
                // exit code 1; any other error is left alone.
                if (e != QSerialPort::ResourceError) return;
                std::fprintf(stderr, "%s: the serial device %s went away: %s\n", kProgramName,
                             m_options.source.c_str(), m_serial.errorString().toLocal8Bit().constData());
                Finish(1);
            });
        return std::nullopt;
    }

    // Reports what is left and the summary, then ends the event loop.
    void Finish(int code) {
        // Finish can be reached from the count check, the --seconds timer, the termination watch
        // and the serial error. m_finished makes every later call return at once, so the summary
        // prints only once.
        if (m_finished) return;
        m_finished = true;
        m_quiet.stop();
        if (m_serial.isOpen()) {
            // Bytes still held by the framer are reported before the summary, so the summary
            // counts them.
            for (const PacketFramer::Item& item : Flushed()) PrintItem(item);
        }
        if (m_options.summary) Print(m_report.Summary());
        m_serial.close();
        m_udp.close();
        QCoreApplication::exit(code);
    }

private:
    std::vector<PacketFramer::Item> Flushed() {
        std::vector<PacketFramer::Item> items;
        m_framer.Flush(items);
        return items;
    }

    void ReadDatagrams() {
        // Checking m_finished stops the loop once --count is reached, leaving later datagrams
        // unreported.
        while (!m_finished && m_udp.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = m_udp.receiveDatagram(kMaxDatagram);
            const QByteArray data = datagram.data();
            Print(m_report.Packet(
                {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())},
                NowMs()));
            CheckCount();
        }
    }

    void ReadSerial() {
        const QByteArray data = m_serial.readAll();
        std::vector<PacketFramer::Item> items;
        m_framer.Feed({reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())},
                      items);
        Report(items);
        if (m_framer.Pending() > 0) m_quiet.start();
    }

    void Report(const std::vector<PacketFramer::Item>& items) {
        for (const PacketFramer::Item& item : items) {
            // Items that follow, in the same read, the packet that reached --count are dropped.
            // Only packets count toward it, never noise.
            if (m_finished) break;
            PrintItem(item);
            if (item.kind == PacketFramer::Kind::Packet) CheckCount();
        }
    }

    void PrintItem(const PacketFramer::Item& item) {
        if (item.kind == PacketFramer::Kind::Packet) {
            Print(m_report.Packet(item.bytes, NowMs()));
        } else {
            Print(m_report.Noise(item.bytes, item.kind == PacketFramer::Kind::Partial, NowMs()));
        }
    }

    void CheckCount() {
        // Packets includes bad packets, so --count 10 stops after ten frames whatever their
        // faults.
        if (m_options.count && m_report.Packets() >= *m_options.count) Finish(0);
    }

    const Options& m_options;
    LineMonitor m_report;
    PacketFramer m_framer;
    QUdpSocket m_udp;
    QSerialPort m_serial;
    QTimer m_quiet;
    bool m_finished = false;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList words = QCoreApplication::arguments().mid(1);
    // --help and --version are looked for anywhere on the line before parsing, so they win even
    // over words that ParseOptions would refuse.
    if (words.contains(QStringLiteral("--help"))) {
        Print(kUsage);
        return 0;
    }
    if (words.contains(QStringLiteral("--version"))) {
        Print(VersionText());
        return 0;
    }
    std::string error;
    const std::optional<Options> options = ParseOptions(words, error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n%s", kProgramName, error.c_str(), kUsage);
        // Exit code 2 means a command line that cannot be used; code 1 below means the port or
        // device could not be opened.
        return 2;
    }

    Monitor monitor(*options);
    if (const std::optional<std::string> failure = monitor.Open()) {
        std::fprintf(stderr, "%s: %s\n", kProgramName, failure->c_str());
        return 1;
    }
    if (options->seconds) {
        // The largest --seconds, kMaxSeconds, gives 2,000,000,000 ms. That is still below the int
        // limit of 2,147,483,647, so the cast cannot overflow.
        QTimer::singleShot(static_cast<int>(*options->seconds * 1000), &app,
                           [&monitor] { monitor.Finish(0); });
    }
    // The watch ends the monitor the same way the timer does: with code 0, and with the summary
    // when it was asked for. It stays alive until exec returns.
    const TerminationWatch termination([&monitor] { monitor.Finish(0); });
    return QCoreApplication::exec();
}
