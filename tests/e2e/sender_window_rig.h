#pragma once

// The main window with the real sender window beside it, on a settings store
// the test owns, and a receiver of what the sender broadcasts. Used only
// inside a private network namespace (loopback only).

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/modMain.h"
#include "core/settings.h"
#include "fakes.h"
#include "platform/qt/qt_clocks.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_pointer.h"
#include "sender/frmComm.h"
#include "tests/e2e/apply_rig.h"
#include "tests/e2e/udp_packets.h"
#include "ui/main/frmMain.h"

struct SenderWindowRig {
    // The groups as the store holds them, and a receiver on the port.
    SenderWindowRig(SettingsStore& store, quint16 port) : settings(store) {
        FillGroupTables(tables, settings);
        bound = receiver.Bind(port);
    }

    // Opens the main window, active as after a click, and the sender window
    // beside it; false when the main window did not become active.
    [[nodiscard]] bool OpenWindows() {
        window = std::make_unique<frmMain>(tables, settings, boxes, pump, pointer);
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get())) return false;
        comm = std::make_unique<frmComm>(tables, settings, *window, boxes, clocks);
        return true;
    }

    // Once the sender is under way (three packets came), makes the operator's
    // edit of group B and clicks Apply; false when the sender was not under way.
    [[nodiscard]] bool ApplyEditOfGroupB() {
        if (receiver.Receive(3).size() != 3) return false;
        EditGroupB(*window);
        receiver.Drain();
        window->findChild<QPushButton*>("ApplyButton")->click();
        return true;
    }

    // Once the sender is under way (two packets came), presses F6 in
    // manufacturing mode where the main window's focus is, and returns the
    // next nine packets; none when the sender was not under way.
    [[nodiscard]] QList<ReceivedPacket> CommandPass() {
        tables.MfgMode = -1;
        if (receiver.Receive(2).size() != 2) return {};
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.get(), Qt::Key_F6);
        return receiver.Receive(9);
    }

    SettingsStore& settings;
    ClockTables tables;
    ScriptedMessageBoxes boxes;
    QtEventPump pump;
    QtPointer pointer;
    QtClocks clocks;
    PacketReceiver receiver;
    // False outside a private network or when the port could not be bound.
    bool bound = false;
    std::unique_ptr<frmMain> window;
    // Declared last, so that it goes before the window it reports to.
    std::unique_ptr<frmComm> comm;
};
