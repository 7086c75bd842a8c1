// Benchmark aid: the sender with its status model, with or without the clock
// status window open (offscreen), for the given number of seconds. The groups
// come from the settings store ($XDG_CONFIG_HOME decides where).
//   usage: vk_status_bench_aid ARGUMENT SECONDS [--window]
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/resource.h>

#include "core/modMain.h"
#include "core/settings.h"
#include "platform/qt/qt_clocks.h"
#include "platform/qt/qt_settings_store.h"
#include "sender/frmComm.h"
#include "ui/extra/frmClockStatus.h"

namespace {

// Seconds of CPU used by this process so far.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Start-up (fonts, the first layout) is left out of the steady figure.
constexpr int kWarmUpMs = 3000;

class QuietPanels : public StatusPanels {
public:
    void SetPanelText(int, const std::string&) override {}
};

class RefusingMessageBoxes : public MessageBoxes {
public:
    MessageAnswer Show(const MessageRequest& request) override {
        std::fprintf(stderr, "message box: %s\n", request.text.c_str());
        return MessageAnswer::Ok;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::optional<int64_t> seconds = argc >= 3 ? ParseWholeNumber(argv[2]) : std::nullopt;
    const bool window = argc == 4 && std::strcmp(argv[3], "--window") == 0;
    if (!seconds || *seconds < 1 || *seconds > 86400 || (argc == 4 && !window) || argc > 4) {
        std::fprintf(stderr, "usage: %s ARGUMENT SECONDS [--window]\n", argv[0]);
        return 2;
    }

    QtSettingsStore store;
    ClockTables tables;
    FillGroupTables(tables, store);
    QuietPanels panels;
    RefusingMessageBoxes boxes;
    QtClocks clocks;
    ClockStatus status;
    int refreshes = 0;
    double warmCpu = 0;
    double steadyCpu = 0;
    {
        frmComm comm(tables, store, panels, boxes, clocks);
        comm.AttachStatus(status);
        comm.Load(argv[1]);
        std::unique_ptr<frmClockStatus> statusWindow;
        if (window) {
            statusWindow = std::make_unique<frmClockStatus>(status, store);
            statusWindow->show();
        }
        QTimer::singleShot(kWarmUpMs, &app, [&] { warmCpu = CpuSeconds(); });
        QTimer::singleShot(static_cast<int>(*seconds * 1000), &app, &QCoreApplication::quit);
        QApplication::exec();
        steadyCpu = CpuSeconds() - warmCpu;
        if (statusWindow) refreshes = statusWindow->RefreshCount();
    }
    std::printf("refreshes %d\nsteady cpu %.4f s over %lld ms\n", refreshes, steadyCpu,
                static_cast<long long>(*seconds * 1000 - kWarmUpMs));
    return 0;
}
