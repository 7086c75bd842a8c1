/*
 * Tests that MetricsText turns a service's status answer into Prometheus text exposition. Each
 * test starts from the shared status sample, changes one part and checks the lines that come out.
 * The first test compares the whole text. The others look for single sample lines by their leading
 * newline, so a label or value match cannot land on a longer line.
 */
#include "link/service_metrics.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/link/status_samples.h"

namespace {

using status_samples::Clock;
using status_samples::kNow;

// Clock 2 holds the newest packet at 100 ms old, but its write failed. Clock 5 has had no packet
// at all. Together they show that the last-success age follows successful writes only.
StatusMessage Sample() {
    StatusMessage status = status_samples::Answer("UDP:5000 to 10.1.2.255");
    // Clock 2's last write failed; the newest packet the link took went to clock 1.
    status.Clocks = {Clock(1, 0, 300, 120, 0), Clock(2, 0, 100, 120, 3, "Network unreachable"),
                     Clock(5, 2, 0, 0, 0)};
    return status;
}

TEST(ServiceMetrics, PrometheusTextExposition) {
    const std::string expected =
        "# HELP velmkronvex_packets_sent_total Time-set packets built for a clock since the service started, "
        "refused ones included.\n"
        "# TYPE velmkronvex_packets_sent_total counter\n"
        "velmkronvex_packets_sent_total{link=\"UDP5000\",clock=\"1\"} 120\n"
        "velmkronvex_packets_sent_total{link=\"UDP5000\",clock=\"2\"} 120\n"
        "velmkronvex_packets_sent_total{link=\"UDP5000\",clock=\"5\"} 0\n"
        "# HELP velmkronvex_packets_failed_total Time-set packets for a clock that the link refused since "
        "the "
        "service started.\n"
        "# TYPE velmkronvex_packets_failed_total counter\n"
        "velmkronvex_packets_failed_total{link=\"UDP5000\",clock=\"1\"} 0\n"
        "velmkronvex_packets_failed_total{link=\"UDP5000\",clock=\"2\"} 3\n"
        "velmkronvex_packets_failed_total{link=\"UDP5000\",clock=\"5\"} 0\n"
        "# HELP velmkronvex_link_up 1 while the line is open and sending, else 0.\n"
        "# TYPE velmkronvex_link_up gauge\n"
        "velmkronvex_link_up{link=\"UDP5000\"} 1\n"
        "# HELP velmkronvex_last_success_age_seconds Seconds since the last packet the link took (since the "
        "start "
        "before the first one).\n"
        "# TYPE velmkronvex_last_success_age_seconds gauge\n"
        "velmkronvex_last_success_age_seconds{link=\"UDP5000\"} 0.300\n"
        "# HELP velmkronvex_round_seconds Seconds for one round over every clock of the groups.\n"
        "# TYPE velmkronvex_round_seconds gauge\n"
        "velmkronvex_round_seconds{link=\"UDP5000\"} 0.999\n"
        "# HELP velmkronvex_round_clocks Clocks in the round.\n"
        "# TYPE velmkronvex_round_clocks gauge\n"
        "velmkronvex_round_clocks{link=\"UDP5000\"} 3\n"
        "# HELP velmkronvex_system_clock_synchronised 1 while the computer's clock is synchronised to a time "
        "source, else 0.\n"
        "# TYPE velmkronvex_system_clock_synchronised gauge\n"
        "velmkronvex_system_clock_synchronised{link=\"UDP5000\"} 1\n";
    EXPECT_EQ(MetricsText(Sample()), expected);
}

TEST(ServiceMetrics, ALineThatDoesNotSend) {
    StatusMessage status = Sample();
    // With only clock 5 left, which never sent, no successful packet exists. The age then falls
    // back to kNow - kStarted = 121000 ms, printed as 121.000.
    status.State = LineState::WaitingForLine;
    status.Health = {ClockSync::NotSynchronised, {}, {}};
    status.Clocks = {Clock(5, 2, 0, 0, 0)};
    const std::string text = MetricsText(status);
    EXPECT_NE(text.find("\nvelmkronvex_link_up{link=\"UDP5000\"} 0\n"), std::string::npos) << text;
    // Nothing got through yet: the age counts from the start.
    EXPECT_NE(text.find("\nvelmkronvex_last_success_age_seconds{link=\"UDP5000\"} 121.000\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nvelmkronvex_system_clock_synchronised{link=\"UDP5000\"} 0\n"), std::string::npos);
    // Whether the clock is synchronised is not known: no sample rather than a guess.
    status.Health = {};
    EXPECT_EQ(MetricsText(status).find("synchronised"), std::string::npos);
}

TEST(ServiceMetrics, LabelValuesAreEscaped) {
    StatusMessage status = Sample();
    status.Link = "a\"b\\c\nd";
    EXPECT_NE(MetricsText(status).find("velmkronvex_round_clocks{link=\"a\\\"b\\\\c\\nd\"} 3\n"),
              std::string::npos);
}

}  // namespace
