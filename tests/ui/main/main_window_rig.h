#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <initializer_list>
#include <memory>

#include "core/modMain.h"
#include "core/settings.h"
#include "fakes.h"
#include "link/send_cycle.h"
#include "platform/memory_settings_store.h"
#include "tests/e2e/apply_rig.h"
#include "ui/main/frmMain.h"

// The main window on an in-memory store, with a sender on fakes whose ticks
// run whenever a hand-off processes events.
struct MainWindowRig {
    explicit MainWindowRig(bool withSender = true) {
        if (withSender) {
            sender = std::make_unique<Sender>(tables, clocks, panels, serial, udp, timer);
            sender->SetUp("UDP5000", senderBoxes);
            pump.onProcess = [this] {
                if (sender) sender->Tick();
            };
        }
    }

    // Stores a group record as an earlier run would have saved it.
    void Store(char letter, const std::string& record) {
        settings.values[std::string("Group-") + letter] = record;
    }
    // Stores one of the shared set-ups as an earlier run would have saved it.
    void Store(const StoredSettings& stored) {
        for (const auto& [key, value] : stored) settings.values[key] = value;
    }

    frmMain& Open(bool activate = true) {
        SettingsStore& store = fileStore ? *fileStore : settings;
        FillGroupTables(tables, store);
        window = std::make_unique<frmMain>(tables, store, boxes, pump, pointer);
        if (activate) {
            window->show();
            QApplication::setActiveWindow(window.get());
            if (!QTest::qWaitForWindowActive(window.get())) qWarning("main window not active");
        }
        return *window;
    }

    template <typename T>
    T* Find(const char* name) const {
        return window->findChild<T*>(name);
    }
    QComboBox* Combo(const char* name) const { return Find<QComboBox>(name); }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
    QLineEdit* Duration() const { return Find<QLineEdit>("Duration"); }

    // Types into a control as the operator would, after clearing it.
    void TypeInto(QWidget* control, const QString& text) {
        control->setFocus();
        QLineEdit* edit = qobject_cast<QLineEdit*>(control);
        if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
        edit->selectAll();
        QTest::keyClick(control, Qt::Key_Delete);
        QTest::keyClicks(control, text);
    }

    [[nodiscard]] std::vector<int> SentClocks(size_t from = 0) const {
        std::vector<int> numbers;
        for (size_t i = from; i < udp.datagrams.size(); ++i) numbers.push_back(udp.datagrams[i][9]);
        return numbers;
    }

    // The packets sent, as the clocks read them.
    [[nodiscard]] QList<ReceivedPacket> SentPackets() const {
        QList<ReceivedPacket> packets;
        for (const std::vector<uint8_t>& datagram : udp.datagrams) {
            const QByteArray data(reinterpret_cast<const char*>(datagram.data()), qsizetype(datagram.size()));
            if (auto packet = ReceivedPacket::From(data)) packets << *packet;
        }
        return packets;
    }

    [[nodiscard]] QStringList Items(const char* name) const {
        QStringList items;
        QComboBox* box = Combo(name);
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        return items;
    }

    [[nodiscard]] bool Wrote(const std::string& key) const {
        for (const auto& [k, v] : settings.writes) {
            if (k == key) return true;
        }
        return false;
    }

    MemorySettingsStore settings;
    // When set, the window reads and writes this store instead of settings.
    SettingsStore* fileStore = nullptr;
    ClockTables tables;
    ScriptedMessageBoxes boxes;
    ScriptedMessageBoxes senderBoxes;
    CallbackPump pump;
    CountingPointer pointer;
    FakeClocks clocks;
    RecordingPanels panels;
    RecordingSerial serial;
    RecordingUdp udp;
    FakeTimer timer;
    std::unique_ptr<Sender> sender;
    std::unique_ptr<frmMain> window;
};
