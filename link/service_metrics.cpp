/*
 * Turns one status answer into Prometheus text: each metric family gets its HELP and TYPE lines
 * from Family, then its samples, all labelled with the escaped link. The per-clock counters list
 * every clock the answer carries, including clocks outside the round. Every other metric is a
 * single sample, and times go from milliseconds to seconds with three decimals.
 */
#include "service_metrics.h"

#include <algorithm>
#include <cstdio>

namespace {

// Milliseconds as seconds with three decimals: 1500 gives "1.500" and 15 gives "0.015".
std::string Seconds(int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ms) / 1000.0);
    return text;
}

// A label value: backslash, double quote and line feed escaped.
std::string LabelValue(const std::string& text) {
    // Escaping keeps a quote or line feed in the link from ending the label value or the sample
    // line early.
    std::string value;
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            value += '\\';
            value += c;
        } else if (c == '\n') {
            value += "\\n";
        } else {
            value += c;
        }
    }
    return value;
}

// The help text is inserted as given, so it must hold no line feed.
void Family(std::string& text, const char* name, const char* type, const char* help) {
    text += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

}  // namespace

std::string MetricsText(const StatusMessage& status) {
    // Built once and put into every sample, so that services with different links write series
    // that can be told apart.
    const std::string link = "link=\"" + LabelValue(status.Link) + "\"";
    std::string text;
    Family(text, "velmkronvex_packets_sent_total", "counter",
           "Time-set packets built for a clock since the service started, refused ones included.");
    for (const StatusClock& clock : status.Clocks) {
        text += "velmkronvex_packets_sent_total{" + link + ",clock=\"" + std::to_string(clock.Clock) +
                "\"} " + std::to_string(clock.Record.PacketsSent) + "\n";
    }
    Family(text, "velmkronvex_packets_failed_total", "counter",
           "Time-set packets for a clock that the link refused since the service started.");
    for (const StatusClock& clock : status.Clocks) {
        text += "velmkronvex_packets_failed_total{" + link + ",clock=\"" + std::to_string(clock.Clock) +
                "\"} " + std::to_string(clock.Record.PacketsFailed) + "\n";
    }
    Family(text, "velmkronvex_link_up", "gauge", "1 while the line is open and sending, else 0.");
    text += "velmkronvex_link_up{" + link + "} " + (status.State == LineState::Sending ? "1" : "0") + "\n";

    // The newest packet the link took; before the first one, the service's start.
    int64_t lastSuccess = status.StartedMs;
    // Only a clock whose recorded packet was taken counts; a clock whose last write failed adds
    // nothing, since its record holds one time and one outcome.
    for (const StatusClock& clock : status.Clocks) {
        if (clock.Record.Sent && clock.Record.WriteOk)
            lastSuccess = std::max(lastSuccess, clock.Record.WhenMs);
    }
    Family(text, "velmkronvex_last_success_age_seconds", "gauge",
           "Seconds since the last packet the link took (since the start before the first one).");
    // Clamped at zero, so a packet stamped after NowMs gives 0.000 rather than a negative age.
    text += "velmkronvex_last_success_age_seconds{" + link + "} " +
            Seconds(std::max<int64_t>(0, status.NowMs - lastSuccess)) + "\n";
    Family(text, "velmkronvex_round_seconds", "gauge",
           "Seconds for one round over every clock of the groups.");
    text += "velmkronvex_round_seconds{" + link + "} " + Seconds(status.Progress.FullRoundMs) + "\n";
    Family(text, "velmkronvex_round_clocks", "gauge", "Clocks in the round.");
    text += "velmkronvex_round_clocks{" + link + "} " + std::to_string(status.Progress.InCycle) + "\n";
    // Left out entirely when the system cannot tell, rather than reported as 0.
    if (status.Health.sync != ClockSync::Unknown) {
        Family(text, "velmkronvex_system_clock_synchronised", "gauge",
               "1 while the computer's clock is synchronised to a time source, else 0.");
        text += "velmkronvex_system_clock_synchronised{" + link + "} " +
                (status.Health.sync == ClockSync::Synchronised ? "1" : "0") + "\n";
    }
    return text;
}
