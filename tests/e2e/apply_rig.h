#pragma once

// The Apply tests' shared set-ups: groups as an earlier run stored them, the
// operator's edit of group B, and what the clocks must receive afterwards.

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>
#include <map>
#include <string>

#include "tests/e2e/received_packet.h"

// Settings by key, tabs as tabs.
using StoredSettings = std::map<std::string, std::string>;

// Group B {4, 7} shown, beside A {1, 2}: the cycle runs 1, 2, 4, 7.
inline const StoredSettings kGroupBShown = {
    {"Group", "B"}, {"Group-A", "1-2\t0\t0\tA\t0"}, {"Group-B", "4,7\t0\t0\tOLD\t0"}};

// Group C shown; B holds 7-8 and D holds 9, which "5,7-9" typed into C moves.
inline const StoredSettings kClocksToMoveIntoC = {
    {"Group", "C"}, {"Group-B", "7-8\t0\t0\t\t0"}, {"Group-D", "9\t0\t0\t\t0"}};

// The settings file that holds these settings, with the time warning off.
inline QByteArray SettingsFileOf(const StoredSettings& settings) {
    QByteArray text = "[Settings]\nTimeWarn=False\n";
    for (const auto& [key, value] : settings) {
        text += QByteArray::fromStdString(key + "=" + value).replace('\t', "\\t") + "\n";
    }
    return text;
}

// The operator's edit of the shown group B: zone 8, daylight rule 30, "HALL", 1:30.
inline void EditGroupB(QWidget& window) {
    window.findChild<QComboBox*>("TimeZone")->setCurrentIndex(8);
    window.findChild<QComboBox*>("Daylight")->setCurrentIndex(30);
    window.findChild<QComboBox*>("TextDisplay")->setEditText("HALL");
    window.findChild<QLineEdit*>("Duration")->setText("1:30");
}

// B's stored record once that edit is applied, and what B's clocks then carry.
inline const std::string kEditedGroupB = "4,7\t8\t30\tHALL\t00:01:30";
inline const QByteArray kEditedText("        HALL        ");
constexpr int kEditedZoneCode = 27;
constexpr int kEditedDaylightCode = 30;
constexpr int kEditedDurationSeconds = 90;

// What is wrong (empty when nothing is) with the packets received after the edit was applied: B's
// clocks 4 and 7 come one after the other, each carrying the edit.
inline QString EditedGroupFaults(const QList<ReceivedPacket>& packets) {
    QStringList faults;
    QList<int> clocks;
    QStringList numbers;
    for (const ReceivedPacket& p : packets) {
        clocks << p.clock;
        numbers << QString::number(p.clock);
    }
    if (clocks.mid(clocks.indexOf(4), 2) != QList<int>({4, 7})) {
        faults << QStringLiteral("clocks 4 and 7 not one after the other: %1")
                      .arg(numbers.join(QLatin1Char(',')));
    }
    for (const ReceivedPacket& p : packets) {
        if (p.clock != 4 && p.clock != 7) continue;
        if (p.zone != kEditedZoneCode || p.daylight != kEditedDaylightCode || p.text != kEditedText ||
            p.duration != kEditedDurationSeconds) {
            faults << QStringLiteral("clock %1 carries %2/%3 \"%4\" %5 s")
                          .arg(p.clock)
                          .arg(p.zone)
                          .arg(p.daylight)
                          .arg(QString::fromLatin1(p.text))
                          .arg(p.duration);
        }
    }
    return faults.join(QStringLiteral("; "));
}

// What is wrong with the packets received after a function key in group B:
// from the first packet with the command (172), each of B's clocks gets it
// once, and then the cycle runs on without it.
inline QString CommandPassFaults(const QList<ReceivedPacket>& packets,
                                 const QList<int>& cycle = {1, 2, 4, 7}) {
    qsizetype first = 0;
    while (first < packets.size() && packets[first].command != 172) ++first;
    if (first == packets.size()) return QStringLiteral("no packet carries the command");
    QList<QPair<int, int>> sent;
    for (qsizetype i = first; i < packets.size(); ++i)
        sent << qMakePair(packets[i].clock, packets[i].command);
    if (sent.size() < 4) return QStringLiteral("only %1 packets from the command on").arg(sent.size());
    QList<QPair<int, int>> expected = {{4, 172}, {7, 172}};
    while (expected.size() < sent.size()) {
        for (int clock : cycle) expected << qMakePair(clock, 0);
    }
    QStringList faults;
    for (qsizetype i = 0; i < sent.size(); ++i) {
        if (sent[i] != expected[i]) {
            faults << QStringLiteral(
                          "packet %1 from the command on: clock %2 command %3, expected clock %4 command %5")
                          .arg(i)
                          .arg(sent[i].first)
                          .arg(sent[i].second)
                          .arg(expected[i].first)
                          .arg(expected[i].second);
        }
    }
    return faults.join(QStringLiteral("; "));
}
