/*
 * Drives the presets list dialog and its modal edit dialog through Qt's test harness, against a
 * real presets file in a temporary folder, an in-memory settings store that records each write and
 * scripted message boxes that record what was shown and give set answers. Each test gets, from
 * init, a fresh owner window with three combo boxes standing for the main window's zone, daylight
 * and text boxes, which the presets dialog reads its lists from. Edit dialogs are driven by
 * EditDialogScript, whose timer finds each modal dialog while the click that opened it is still
 * under way and runs the next scripted action on it. Checks compare the file byte for byte, the
 * "PSIdx" writes, the shown messages and control geometry given in twips.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "core/zone_tables.h"
#include "fakes.h"
#include "platform/memory_settings_store.h"
#include "platform/qt/qt_file_system.h"
#include "presets/frmEditPreset.h"
#include "presets/frmPresets.h"

namespace {

using Writes = std::vector<std::pair<std::string, std::string>>;

// Converts twips (1440 to the inch) to pixels at the primary screen's logical DPI, rounded: at 96
// dpi, 8040 twips gives 8040 * 96 / 1440 = 536 px and 240 gives 16.
int Px(int twips) {
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

QRect TwipsRect(int left, int top, int width, int height) {
    return {Px(left), Px(top), Px(width), Px(height)};
}

// Collects the combo box texts in order, so whole lists can be compared in one check.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Runs one action on each edit dialog that opens, in order.
class EditDialogScript : public QObject {
public:
    // Every 5 ms the timer looks at the active modal widget and acts only on an edit dialog not
    // yet marked "scripted" while actions remain; the mark keeps a dialog that stays open from
    // getting a second action, so a dialog reopened as a new one takes the next action in turn.
    // opened counts dialogs that received an action. The QPointer guard covers an action that
    // closes or deletes the dialog.
    explicit EditDialogScript(std::deque<std::function<void(frmEditPreset*)>> actions)
        : m_actions(std::move(actions)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<frmEditPreset*>(QApplication::activeModalWidget());
            if (!dialog || dialog->property("scripted").toBool() || m_actions.empty()) return;
            dialog->setProperty("scripted", true);
            ++opened;
            auto action = std::move(m_actions.front());
            m_actions.pop_front();
            const QPointer<frmEditPreset> guard(dialog);
            action(dialog);
            // An action that failed part-way must not leave the modal dialog hanging.
            if (guard && guard->isVisible()) guard->reject();
        });
        m_timer.start(5);
    }
    // True once every queued action has been handed to a dialog.
    [[nodiscard]] bool Done() const { return m_actions.empty(); }
    int opened = 0;

private:
    std::deque<std::function<void(frmEditPreset*)>> m_actions;
    QTimer m_timer;
};

// A missing control stops the whole run with qFatal rather than handing back a null pointer to
// dereference.
template <typename T>
T* Find(QWidget* parent, const char* name) {
    auto* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
}

void ClickOk(frmEditPreset* dialog) {
    Find<QPushButton>(dialog, "OKButton")->click();
}

}  // namespace

class PresetsDialogTest : public QObject {
    Q_OBJECT

private:
    // The temporary folder holding the presets file; cleanup drops it after the owner window.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // Parent of the three main-window combo boxes, so resetting it deletes them too.
    std::unique_ptr<QWidget> m_owner;
    QComboBox* m_zone = nullptr;
    QComboBox* m_daylight = nullptr;
    QComboBox* m_text = nullptr;
    // Tests seed values before opening and compare writes afterwards, in order.
    MemorySettingsStore m_settings;
    ScriptedMessageBoxes m_messages;
    QtFileSystem m_files;
    // Each widget the help callback was called with, in order.
    std::vector<QWidget*> m_helpOpenedOver;

    // Truncates and writes the presets file at m_path with the given bytes exactly.
    void WriteFile(const QByteArray& bytes) {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A missing file reads as "<no file>", so it cannot pass for an empty one.
    QByteArray ReadFile() {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }
    // Opens the presets dialog over the owner with the file at m_path and a help callback that
    // records the widget it is given; the dialog is shown, not run modally, so the test keeps
    // control.
    std::unique_ptr<frmPresets> Open() {
        auto dialog =
            std::make_unique<frmPresets>(m_owner.get(), m_zone, m_daylight, m_text, m_settings, m_messages,
                                         m_files, PresetsPlace{m_path.toStdString(), {}, false},
                                         [this](QWidget* w) { m_helpOpenedOver.push_back(w); });
        dialog->show();
        return dialog;
    }
    // Runs the scripted edit dialogs behind one button of the presets dialog.
    void ClickWithEditDialogs(QPushButton* button, std::deque<std::function<void(frmEditPreset*)>> actions) {
        // The count is taken before the actions are moved into the script.
        const size_t count = actions.size();
        EditDialogScript script(std::move(actions));
        button->click();
        QVERIFY(script.Done());
        // Each action must have had its own dialog and no extra dialog may have opened.
        QCOMPARE(script.opened, static_cast<int>(count));
    }

private slots:
    // A fixed owner geometry lets placement relative to it be checked; the text box is editable
    // with three history entries, one holding quotes, and starts with empty edit text.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("VelmKronvex-Presets.txt"));
        m_owner = std::make_unique<QWidget>();
        m_owner->setGeometry(120, 90, 600, 400);
        m_zone = new QComboBox(m_owner.get());
        for (int i = 0; i < kZoneCount; ++i) m_zone->addItem(QString::fromLatin1(ZoneLabel(i)));
        m_daylight = new QComboBox(m_owner.get());
        for (int i = 0; i < kDaylightCount; ++i) m_daylight->addItem(QString::fromLatin1(DaylightLabel(i)));
        m_text = new QComboBox(m_owner.get());
        m_text->setEditable(true);
        m_text->addItems({QStringLiteral("OPEN"), QStringLiteral("SAY \"HI\""), QStringLiteral("CLOSED")});
        m_text->setEditText(QString());
        m_settings = MemorySettingsStore();
        m_messages = ScriptedMessageBoxes();
        m_helpOpenedOver.clear();
    }
    // The owner and its boxes go before the folder holding the file.
    void cleanup() {
        m_owner.reset();
        m_dir.reset();
    }

    // Opening with no file leaves an empty file and no message; with no presets the Cancel button
    // is the default, so Return in the list rejects, and nothing is stored in the settings.
    void NoPresetsLeavesOnlyNewHelpAndCancelAndEnterCancels() {
        auto dialog = Open();
        QCOMPARE(ReadFile(), QByteArray());  // the missing file now exists, empty
        QVERIFY(m_messages.shown.empty());
        auto* list = Find<QComboBox>(dialog.get(), "PresetName");
        QCOMPARE(list->count(), 0);
        QCOMPARE(list->currentIndex(), -1);
        for (const char* name : {"EditButton", "RemoveButton", "SelectButton"})
            QVERIFY2(!Find<QPushButton>(dialog.get(), name)->isEnabled(), name);
        for (const char* name : {"NewButton", "HelpButton", "CancelButton"})
            QVERIFY2(Find<QPushButton>(dialog.get(), name)->isEnabled(), name);
        QVERIFY(Find<QPushButton>(dialog.get(), "CancelButton")->isDefault());
        QVERIFY(!Find<QPushButton>(dialog.get(), "SelectButton")->isDefault());
        for (const char* name : {"TimeZone", "Daylight", "TextDisplay"})
            QCOMPARE(Find<QLineEdit>(dialog.get(), name)->text(), QString());

        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(m_settings.writes.empty());
    }

    // The dialog has a fixed size (minimum equals maximum), no minimise or maximise box, and sits
    // 400 twips right of and below the owner's frame, about 27 px at 96 dpi.
    void PresetsDialogLayout() {
        m_owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
        auto dialog = Open();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("VelmKronvex -- Presets Selection"));
        QCOMPARE(dialog->size(), QSize(Px(8040), Px(3120)));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(dialog->frameGeometry().topLeft(),
                 m_owner->frameGeometry().topLeft() + QPoint(Px(400), Px(400)));

        struct Control {
            const char* name;
            QString caption;
            QRect place;
        };
        // Rows are listed in tab order, so the names collected while checking geometry become the
        // expected tab order.
        const Control controls[] = {
            {"PresetName", {}, TwipsRect(240, 360, 2895, 315)},
            {"EditButton", "&Edit...", TwipsRect(3480, 360, 1215, 375)},
            {"NewButton", "&New...", TwipsRect(5040, 360, 1215, 375)},
            {"RemoveButton", "&Remove", TwipsRect(6600, 360, 1215, 375)},
            {"TimeZone", {}, TwipsRect(240, 1080, 7575, 285)},
            {"Daylight", {}, TwipsRect(240, 1800, 7575, 285)},
            {"TextDisplay", {}, TwipsRect(240, 2520, 3000, 285)},
            {"HelpButton", "&Help...", TwipsRect(3480, 2520, 1215, 375)},
            {"CancelButton", "&Cancel", TwipsRect(5040, 2520, 1215, 375)},
            {"SelectButton", "&Select", TwipsRect(6600, 2520, 1215, 375)},
        };
        QStringList order;
        for (const Control& c : controls) {
            auto* widget = Find<QWidget>(dialog.get(), c.name);
            QCOMPARE(widget->geometry(), c.place);
            order << QString::fromLatin1(c.name);
            if (auto* button = qobject_cast<QPushButton*>(widget)) QCOMPARE(button->text(), c.caption);
        }
        for (const char* name : {"TimeZone", "Daylight", "TextDisplay"})
            QVERIFY(Find<QLineEdit>(dialog.get(), name)->isReadOnly());
        QVERIFY(!Find<QComboBox>(dialog.get(), "PresetName")->isEditable());

        QStringList tabOrder;
        QWidget* w = Find<QWidget>(dialog.get(), "PresetName");
        // Walks the focus chain once round from the list, keeping only widgets that take focus by
        // Tab.
        do {
            if (w->focusPolicy() & Qt::TabFocus) tabOrder << w->objectName();
            w = w->nextInFocusChain();
        } while (w != Find<QWidget>(dialog.get(), "PresetName"));
        QCOMPARE(tabOrder, order);

        QStringList labels;
        // Each label as "text@x,y", sorted, so the check does not depend on the order of children.
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            labels << QStringLiteral("%1@%2,%3").arg(label->text()).arg(label->x()).arg(label->y());
        labels.sort();
        QCOMPARE(labels, (QStringList{QStringLiteral("Daylight Savings@%1,%2").arg(Px(240)).arg(Px(1560)),
                                      QStringLiteral("Preset Name@%1,%2").arg(Px(240)).arg(Px(120)),
                                      QStringLiteral("Text Display@%1,%2").arg(Px(240)).arg(Px(2280)),
                                      QStringLiteral("Time Zone@%1,%2").arg(Px(240)).arg(Px(840))}));
    }

    // New on a dialog with one preset opens the edit dialog to check its layout: same size, offset
    // 400 twips from the presets dialog, the same list items as the main window's boxes, and a tab
    // order counting only enabled direct children.
    void EditDialogLayout() {
        WriteFile("\"Lobby\",8,30,\"WELCOME\"\r\n");
        auto dialog = Open();
        ClickWithEditDialogs(
            Find<QPushButton>(dialog.get(), "NewButton"), {[&](frmEditPreset* edit) {
                QCOMPARE(edit->windowTitle(), QStringLiteral("VelmKronvex -- Editing Preset"));
                QCOMPARE(edit->size(), QSize(Px(8040), Px(3120)));
                QCOMPARE(edit->frameGeometry().topLeft(),
                         dialog->frameGeometry().topLeft() + QPoint(Px(400), Px(400)));
                QCOMPARE(Find<QWidget>(edit, "PresetName")->geometry(), TwipsRect(240, 360, 2805, 315));
                QCOMPARE(Find<QWidget>(edit, "TimeZone")->geometry(), TwipsRect(240, 1080, 7575, 315));
                QCOMPARE(Find<QWidget>(edit, "Daylight")->geometry(), TwipsRect(240, 1800, 7575, 315));
                QCOMPARE(Find<QWidget>(edit, "TextDisplay")->geometry(), TwipsRect(240, 2520, 2415, 315));
                QCOMPARE(Find<QPushButton>(edit, "CancelButton")->text(), QStringLiteral("&Cancel"));
                QCOMPARE(Find<QPushButton>(edit, "OKButton")->text(), QStringLiteral("&OK"));
                QVERIFY(Find<QPushButton>(edit, "OKButton")->isDefault());
                QVERIFY(!Find<QComboBox>(edit, "TimeZone")->isEditable());
                QVERIFY(Find<QComboBox>(edit, "TextDisplay")->isEditable());
                QCOMPARE(Items(Find<QComboBox>(edit, "TimeZone")), Items(m_zone));
                QCOMPARE(Items(Find<QComboBox>(edit, "Daylight")), Items(m_daylight));
                QCOMPARE(Items(Find<QComboBox>(edit, "TextDisplay")), Items(m_text));
                QStringList tabOrder;
                QWidget* w = Find<QWidget>(edit, "PresetName");
                do {
                    if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == edit)
                        tabOrder << w->objectName();
                    w = w->nextInFocusChain();
                } while (w != Find<QWidget>(edit, "PresetName"));
                QCOMPARE(tabOrder, (QStringList{"PresetName", "TimeZone", "Daylight", "TextDisplay",
                                                "CancelButton", "OKButton"}));
                edit->reject();
            }});
    }

    // The file holds zeta, Alpha, beta in that order; the list shows them sorted. A stored
    // position of 5 is past the three entries, so position 0 is selected and written back as "0".
    void OpeningSelectsTheStoredPositionAndShowsTheDetails() {
        WriteFile("\"zeta\",1,2,\"Z\"\r\n\"Alpha\",8,30,\"WELCOME\"\r\n\"beta\",3,4,\"B\"\r\n");
        m_settings.values["PSIdx"] = "5";
        auto dialog = Open();
        auto* list = Find<QComboBox>(dialog.get(), "PresetName");
        QCOMPARE(Items(list), (QStringList{"Alpha", "beta", "zeta"}));
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(Find<QLineEdit>(dialog.get(), "TimeZone")->text(), QString::fromLatin1(ZoneLabel(8)));
        QCOMPARE(Find<QLineEdit>(dialog.get(), "Daylight")->text(), QString::fromLatin1(DaylightLabel(30)));
        QCOMPARE(Find<QLineEdit>(dialog.get(), "TextDisplay")->text(), QStringLiteral("WELCOME"));
        QCOMPARE(m_settings.writes, (Writes{{"PSIdx", "0"}}));
        QVERIFY(Find<QPushButton>(dialog.get(), "SelectButton")->isDefault());
        QVERIFY(!Find<QPushButton>(dialog.get(), "CancelButton")->isDefault());

        // Each change of selection stores its position; choosing position 1 twice stores it once.
        list->setCurrentIndex(2);
        QCOMPARE(Find<QLineEdit>(dialog.get(), "TextDisplay")->text(), QStringLiteral("Z"));
        list->setCurrentIndex(1);
        list->setCurrentIndex(1);
        QCOMPARE(m_settings.writes, (Writes{{"PSIdx", "0"}, {"PSIdx", "2"}, {"PSIdx", "1"}}));

        // A second opening selects the stored position and writes nothing.
        dialog.reset();
        dialog = Open();
        QCOMPARE(Find<QComboBox>(dialog.get(), "PresetName")->currentText(), QStringLiteral("beta"));
        QCOMPARE(m_settings.writes.size(), size_t{3});
    }

    // With the list sorted as Hall, Lobby, a stored position of 1 selects Lobby, and Select hands
    // back its zone, daylight and text.
    void SelectHandsBackThePresetAndLeavesTheMainWindowBoxes() {
        WriteFile("\"Lobby\",8,30,\"WELCOME\"\r\n\"Hall\",0,0,\"\"\r\n");
        m_settings.values["PSIdx"] = "1";
        auto dialog = Open();
        QVERIFY(!dialog->Chosen());
        Find<QPushButton>(dialog.get(), "SelectButton")->click();
        QCOMPARE(dialog->Chosen(), std::optional(PresetChoice{8, 30, "WELCOME"}));
        // The main window applies the choice itself.
        QCOMPARE(m_zone->currentIndex(), 0);
        QCOMPARE(m_daylight->currentIndex(), 0);
        QCOMPARE(m_text->currentText(), QString());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));

        // Enter selects; the other preset comes back as it is.
        dialog = Open();
        Find<QComboBox>(dialog.get(), "PresetName")->setCurrentIndex(0);
        QTest::keyClick(Find<QComboBox>(dialog.get(), "PresetName"), Qt::Key_Return);
        QCOMPARE(dialog->Chosen(), std::optional(PresetChoice{0, 0, ""}));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // Cancel, Esc and the close box in turn each reject with no choice, leaving the owner's boxes
    // and the file as they were.
    void CancelEscAndCloseBoxChangeNothingInTheMainWindow() {
        WriteFile("\"Lobby\",8,30,\"WELCOME\"\r\n");
        for (int way = 0; way < 3; ++way) {
            auto dialog = Open();
            if (way == 0) Find<QPushButton>(dialog.get(), "CancelButton")->click();
            if (way == 1) QTest::keyClick(Find<QComboBox>(dialog.get(), "PresetName"), Qt::Key_Escape);
            if (way == 2) dialog->close();
            QVERIFY(!dialog->isVisible());
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
            QVERIFY(!dialog->Chosen());
        }
        QCOMPARE(m_zone->currentIndex(), 0);
        QCOMPARE(m_text->currentText(), QString());
        QCOMPARE(ReadFile(), QByteArray("\"Lobby\",8,30,\"WELCOME\"\r\n"));
    }

    // The menu opens for the dialog's Help button, which says where: at the
    // pointer after a click, at the button after a key.
    void HelpOpensTheMenuOverTheDialog() {
        // The callback is given the Help button itself, a child of the presets dialog, which stays
        // open.
        auto dialog = Open();
        auto* help = Find<QPushButton>(dialog.get(), "HelpButton");
        help->click();
        QCOMPARE(m_helpOpenedOver, (std::vector<QWidget*>{help}));
        QCOMPARE(help->window(), dialog.get());
        QVERIFY(dialog->isVisible());
    }

    // New copies the selected preset's zone 8, daylight 30 and text into the edit dialog with an
    // empty name.
    void NewStartsFromTheSelectedPresetWithAnEmptyName() {
        WriteFile("\"Lobby\",8,30,\"WELCOME\"\r\n");
        auto dialog = Open();
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "NewButton"), {[&](frmEditPreset* edit) {
                                 auto* name = Find<QLineEdit>(edit, "PresetName");
                                 QCOMPARE(name->text(), QString());
                                 QVERIFY(name->isEnabled());
                                 QCOMPARE(Find<QComboBox>(edit, "TimeZone")->currentIndex(), 8);
                                 QCOMPARE(Find<QComboBox>(edit, "Daylight")->currentIndex(), 30);
                                 QCOMPARE(Find<QComboBox>(edit, "TextDisplay")->currentText(),
                                          QStringLiteral("WELCOME"));
                                 // The focus arrives with the window's activation, later on a loaded machine.
                                 QVERIFY(QTest::qWaitForWindowActive(edit));
                                 QTRY_COMPARE(QApplication::focusWidget(), name);
                                 QTest::keyClicks(name, "  Annex ");
                                 Find<QComboBox>(edit, "TimeZone")->setCurrentIndex(13);
                                 ClickOk(edit);
                             }});
        // The typed name "  Annex " is trimmed at both ends and the new preset is appended as the
        // file's last line, while the list shows it sorted first and selected.
        QCOMPARE(ReadFile(), QByteArray("\"Lobby\",8,30,\"WELCOME\"\r\n\"Annex\",13,30,\"WELCOME\"\r\n"));
        auto* list = Find<QComboBox>(dialog.get(), "PresetName");
        QCOMPARE(Items(list), (QStringList{"Annex", "Lobby"}));
        QCOMPARE(list->currentText(), QStringLiteral("Annex"));
        QCOMPARE(Find<QLineEdit>(dialog.get(), "TimeZone")->text(), QString::fromLatin1(ZoneLabel(13)));
        QCOMPARE(m_settings.writes, (Writes{}));  // Annex sits at position 0, as Lobby did
    }

    // With no preset to copy, the edit dialog starts at the first zone and daylight entries with
    // empty text; Return in the name box saves, since OK is that dialog's default.
    void NewWithoutPresetsStartsFromTheFirstEntries() {
        auto dialog = Open();
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "NewButton"), {[&](frmEditPreset* edit) {
                                 QCOMPARE(Find<QComboBox>(edit, "TimeZone")->currentIndex(), 0);
                                 QCOMPARE(Find<QComboBox>(edit, "Daylight")->currentIndex(), 0);
                                 QCOMPARE(Find<QComboBox>(edit, "TextDisplay")->currentText(), QString());
                                 QTest::keyClicks(Find<QLineEdit>(edit, "PresetName"), "First");
                                 QTest::keyClick(Find<QLineEdit>(edit, "PresetName"), Qt::Key_Return);
                             }});
        QCOMPARE(ReadFile(), QByteArray("\"First\",0,0,\"\"\r\n"));
        // Once a preset exists, Select becomes enabled and the default.
        QVERIFY(Find<QPushButton>(dialog.get(), "SelectButton")->isEnabled());
        QVERIFY(Find<QPushButton>(dialog.get(), "SelectButton")->isDefault());
        QCOMPARE(m_settings.writes, (Writes{}));
    }

    // A stored position of 1 selects Beta; editing keeps its name, disables the name box and
    // starts the focus on the zone box.
    void EditKeepsTheNameAndMovesThePresetToTheEndOfTheFile() {
        WriteFile("\"Alpha\",1,1,\"A\"\r\n\"Beta\",2,2,\"B\"\r\n\"Gamma\",3,3,\"C\"\r\n");
        m_settings.values["PSIdx"] = "1";
        auto dialog = Open();
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "EditButton"), {[&](frmEditPreset* edit) {
                                 auto* name = Find<QLineEdit>(edit, "PresetName");
                                 QCOMPARE(name->text(), QStringLiteral("Beta"));
                                 QVERIFY(!name->isEnabled());
                                 QVERIFY(QTest::qWaitForWindowActive(edit));
                                 QTRY_COMPARE(QApplication::focusWidget(), Find<QWidget>(edit, "TimeZone"));
                                 QCOMPARE(Find<QComboBox>(edit, "TimeZone")->currentIndex(), 2);
                                 Find<QComboBox>(edit, "Daylight")->setCurrentIndex(31);
                                 Find<QComboBox>(edit, "TextDisplay")->setCurrentIndex(2);  // "CLOSED"
                                 ClickOk(edit);
                             }});
        // The edited preset leaves its place and is written as the file's last line; the sorted
        // list keeps it at position 1, so no position is stored.
        QCOMPARE(ReadFile(),
                 QByteArray("\"Alpha\",1,1,\"A\"\r\n\"Gamma\",3,3,\"C\"\r\n\"Beta\",2,31,\"CLOSED\"\r\n"));
        auto* list = Find<QComboBox>(dialog.get(), "PresetName");
        QCOMPARE(Items(list), (QStringList{"Alpha", "Beta", "Gamma"}));
        QCOMPARE(list->currentIndex(), 1);
        QCOMPARE(Find<QLineEdit>(dialog.get(), "Daylight")->text(), QString::fromLatin1(DaylightLabel(31)));
        QCOMPARE(Find<QLineEdit>(dialog.get(), "TextDisplay")->text(), QStringLiteral("CLOSED"));

        // OK without a change still rewrites the file with the preset last.
        list->setCurrentIndex(0);
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "EditButton"), {ClickOk});
        QCOMPARE(ReadFile(),
                 QByteArray("\"Gamma\",3,3,\"C\"\r\n\"Beta\",2,31,\"CLOSED\"\r\n\"Alpha\",1,1,\"A\"\r\n"));
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(m_settings.writes, (Writes{{"PSIdx", "0"}}));
    }

    // "LOBBY" counts as a duplicate of "Lobby", so names compare without regard to case. Hall is
    // selected (first in sorted order), so the new preset starts from its daylight 1 and text "H".
    void DuplicateNameAnsweredYesReplacesWithTheNewCapitals() {
        WriteFile("\"Lobby\",8,30,\"WELCOME\"\r\n\"Hall\",1,1,\"H\"\r\n");
        auto dialog = Open();
        m_messages.answers = {MessageAnswer::Yes};
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "NewButton"), {[&](frmEditPreset* edit) {
                                 QTest::keyClicks(Find<QLineEdit>(edit, "PresetName"), "LOBBY");
                                 Find<QComboBox>(edit, "TimeZone")->setCurrentIndex(3);
                                 ClickOk(edit);
                             }});
        // The question separates its lines with \r and defaults to No.
        const MessageRequest question{
            "NEW PRESET NAME DUPLICATES AN EXISTING PRESET NAME\rDo you want to REPLACE the existing preset?",
            MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::No,
            "VelmKronvex -- Create New Preset"};
        QCOMPARE(m_messages.shown.size(), size_t{1});
        QVERIFY(m_messages.shown[0] == question);
        // Yes removes the old Lobby and appends the new preset under the capitals as typed.
        QCOMPARE(ReadFile(), QByteArray("\"Hall\",1,1,\"H\"\r\n\"LOBBY\",3,1,\"H\"\r\n"));
        QCOMPARE(Items(Find<QComboBox>(dialog.get(), "PresetName")), (QStringList{"Hall", "LOBBY"}));
        QCOMPARE(Find<QComboBox>(dialog.get(), "PresetName")->currentText(), QStringLiteral("LOBBY"));
    }

    // Answering No to the duplicate question opens a new edit dialog with the name emptied and the
    // other values kept: zone 5, daylight 30, text "OTHER".
    void DuplicateNameAnsweredNoReopensWithAnEmptyName() {
        WriteFile("\"Lobby\",8,30,\"WELCOME\"\r\n");
        auto dialog = Open();
        m_messages.answers = {MessageAnswer::No};
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "NewButton"),
                             {[&](frmEditPreset* edit) {
                                  QTest::keyClicks(Find<QLineEdit>(edit, "PresetName"), "lobby");
                                  Find<QComboBox>(edit, "TimeZone")->setCurrentIndex(5);
                                  Find<QComboBox>(edit, "TextDisplay")->setEditText(QStringLiteral("OTHER"));
                                  ClickOk(edit);
                              },
                              [&](frmEditPreset* edit) {
                                  auto* name = Find<QLineEdit>(edit, "PresetName");
                                  QCOMPARE(name->text(), QString());
                                  QVERIFY(name->isEnabled());
                                  QCOMPARE(Find<QComboBox>(edit, "TimeZone")->currentIndex(), 5);
                                  QCOMPARE(Find<QComboBox>(edit, "Daylight")->currentIndex(), 30);
                                  QCOMPARE(Find<QComboBox>(edit, "TextDisplay")->currentText(),
                                           QStringLiteral("OTHER"));
                                  QTest::keyClicks(name, "Foyer");
                                  ClickOk(edit);
                              }});
        QCOMPARE(ReadFile(), QByteArray("\"Lobby\",8,30,\"WELCOME\"\r\n\"Foyer\",5,30,\"OTHER\"\r\n"));
        QCOMPARE(Items(Find<QComboBox>(dialog.get(), "PresetName")), (QStringList{"Foyer", "Lobby"}));
    }

    // Esc and Cancel save nothing; closing the edit dialog by its close box saves the typed preset
    // as OK would, and none of the three shows a message.
    void CloseBoxCountsAsOkWhileEscAndCancelSaveNothing() {
        WriteFile("\"Lobby\",8,30,\"WELCOME\"\r\n");
        auto dialog = Open();
        const auto typeName = [](const char* text) {
            return
                [text](frmEditPreset* edit) { QTest::keyClicks(Find<QLineEdit>(edit, "PresetName"), text); };
        };
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "NewButton"), {[&](frmEditPreset* edit) {
                                 typeName("ByEsc")(edit);
                                 QTest::keyClick(Find<QLineEdit>(edit, "PresetName"), Qt::Key_Escape);
                             }});
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "NewButton"), {[&](frmEditPreset* edit) {
                                 typeName("ByCancel")(edit);
                                 Find<QPushButton>(edit, "CancelButton")->click();
                             }});
        QCOMPARE(ReadFile(), QByteArray("\"Lobby\",8,30,\"WELCOME\"\r\n"));
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "NewButton"), {[&](frmEditPreset* edit) {
                                 typeName("ByCloseBox")(edit);
                                 edit->close();
                             }});
        QCOMPARE(ReadFile(), QByteArray("\"Lobby\",8,30,\"WELCOME\"\r\n\"ByCloseBox\",8,30,\"WELCOME\"\r\n"));
        QVERIFY(m_messages.shown.empty());
    }

    // OK with an empty name, then the close box with a name of four blanks: the file and the list
    // keep their single preset.
    void EmptyOrBlankNameNeverMakesAPreset() {
        WriteFile("\"Lobby\",8,30,\"WELCOME\"\r\n");
        auto dialog = Open();
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "NewButton"), {ClickOk});
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "NewButton"), {[&](frmEditPreset* edit) {
                                 Find<QLineEdit>(edit, "PresetName")->setText(QStringLiteral("    "));
                                 edit->close();
                             }});
        QCOMPARE(ReadFile(), QByteArray("\"Lobby\",8,30,\"WELCOME\"\r\n"));
        QCOMPARE(Find<QComboBox>(dialog.get(), "PresetName")->count(), 1);
    }

    // Leaving an empty name box by Tab shows the message and keeps the focus in the name box.
    // Blanks count as empty: a mouse move to Daylight also brings the message, but a move to
    // Cancel does not, so Cancel stays reachable. After "Kiosk" is typed behind the blanks, Tab
    // goes on to the zone box with no message, and the file holds the name trimmed.
    void NameCheckKeepsTheFocusInAnEmptyNameBox() {
        auto dialog = Open();
        const MessageRequest message{"Please Enter a Name for the Preset", MessageButtons::Ok,
                                     MessageIcon::Exclamation, MessageAnswer::Ok, "VelmKronvex-M"};
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "NewButton"), {[&](frmEditPreset* edit) {
                                 edit->activateWindow();
                                 QVERIFY(QTest::qWaitForWindowActive(edit));
                                 auto* name = Find<QLineEdit>(edit, "PresetName");
                                 QCOMPARE(QApplication::focusWidget(), name);
                                 QTest::keyClick(name, Qt::Key_Tab);
                                 QCOMPARE(m_messages.shown.size(), size_t{1});
                                 QVERIFY(m_messages.shown[0] == message);
                                 QCOMPARE(QApplication::focusWidget(), name);

                                 QTest::keyClicks(name, "   ");
                                 Find<QWidget>(edit, "Daylight")->setFocus(Qt::MouseFocusReason);
                                 QCOMPARE(m_messages.shown.size(), size_t{2});
                                 QCOMPARE(QApplication::focusWidget(), name);

                                 Find<QWidget>(edit, "CancelButton")->setFocus(Qt::MouseFocusReason);
                                 QCOMPARE(m_messages.shown.size(), size_t{2});
                                 name->setFocus();
                                 QTest::keyClicks(name, "Kiosk");
                                 QTest::keyClick(name, Qt::Key_Tab);
                                 QCOMPARE(m_messages.shown.size(), size_t{2});
                                 QVERIFY(QTest::qWaitForWindowActive(edit));
                                 QTRY_COMPARE(QApplication::focusWidget(), Find<QWidget>(edit, "TimeZone"));
                                 ClickOk(edit);
                             }});
        QCOMPARE(ReadFile(), QByteArray("\"Kiosk\",0,0,\"\"\r\n"));
    }

    // The name takes at most 40 typed characters and the text box 20, while a paste is let through
    // whole in either box.
    void TypingLimitsRefuseTheNextCharacterButNotPasting() {
        auto dialog = Open();
        const QString name40 = QString(40, QLatin1Char('N'));
        const QString long45 = QStringLiteral("PastedNameOfFortyFiveCharactersIsTooLong12345");
        QCOMPARE(long45.size(), 45);
        // Keys go where an operator's keys go: to the control that has the focus.
        const auto typeInto = [](QWidget* box, const QString& keys) {
            box->setFocus();
            QCOMPARE(QApplication::focusWidget(), box);
            QTest::keyClicks(QApplication::focusWidget(), keys);
        };
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        };
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "NewButton"), {[&](frmEditPreset* edit) {
                                 edit->activateWindow();
                                 QVERIFY(QTest::qWaitForWindowActive(edit));
                                 auto* name = Find<QLineEdit>(edit, "PresetName");
                                 // The 41st key is refused; after Backspace, of "YZ" only Y fits;
                                 // replacing three selected characters with one gives 38.
                                 typeInto(name, name40 + "X");
                                 QCOMPARE(name->text(), name40);
                                 press(Qt::Key_Backspace);
                                 QCOMPARE(name->text().size(), 39);
                                 typeInto(name, "YZ");
                                 QCOMPARE(name->text(), QString(39, QLatin1Char('N')) + "Y");
                                 name->setSelection(0, 3);
                                 press(Qt::Key_A);
                                 QCOMPARE(name->text(), "a" + QString(36, QLatin1Char('N')) + "Y");
                                 name->selectAll();
                                 QApplication::clipboard()->setText(long45);
                                 press(Qt::Key_V, Qt::ControlModifier);
                                 QCOMPARE(name->text(), long45);

                                 auto* box = Find<QComboBox>(edit, "TextDisplay");
                                 box->clearEditText();
                                 // Of 22 keys the first 20 are kept; after Backspace only "u" of
                                 // "uv" fits; replacing "AB" with "z" leaves 19, so of the quote
                                 // and "!" only "!" goes in, the quote being a refused character,
                                 // and the paste then brings the text to 25.
                                 typeInto(box, "ABCDEFGHIJKLMNOPQRSTUV");
                                 QCOMPARE(box->currentText(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
                                 press(Qt::Key_Backspace);
                                 typeInto(box, "uv");
                                 QCOMPARE(box->currentText(), QStringLiteral("ABCDEFGHIJKLMNOPQRSu"));
                                 box->lineEdit()->setSelection(0, 2);
                                 press(Qt::Key_Z);
                                 QCOMPARE(box->currentText(), QStringLiteral("zCDEFGHIJKLMNOPQRSu"));
                                 typeInto(box, "\"!");
                                 QCOMPARE(box->currentText(), QStringLiteral("z!CDEFGHIJKLMNOPQRSu"));
                                 box->lineEdit()->end(false);
                                 QApplication::clipboard()->setText(QStringLiteral("12345"));
                                 press(Qt::Key_V, Qt::ControlModifier);
                                 QCOMPARE(box->currentText(), QStringLiteral("z!CDEFGHIJKLMNOPQRSu12345"));
                                 ClickOk(edit);
                             }});
        // A name longer than 40 characters is dropped without a message.
        QCOMPARE(ReadFile(), QByteArray());
        QVERIFY(m_messages.shown.empty());

        // A 25-character text pasted under a valid name is written whole to the file, yet the
        // presets dialog opened afresh shows only its first 20 characters.
        ClickWithEditDialogs(
            Find<QPushButton>(dialog.get(), "NewButton"), {[&](frmEditPreset* edit) {
                edit->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(edit));
                typeInto(Find<QLineEdit>(edit, "PresetName"), "Long");
                typeInto(Find<QComboBox>(edit, "TextDisplay"), QString());
                QApplication::clipboard()->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
                press(Qt::Key_V, Qt::ControlModifier);
                ClickOk(edit);
            }});
        QCOMPARE(ReadFile(), QByteArray("\"Long\",0,0,\"ABCDEFGHIJKLMNOPQRSTUVWXY\"\r\n"));
        dialog = Open();
        QCOMPARE(Find<QLineEdit>(dialog.get(), "TextDisplay")->text(),
                 QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    }

    // The double quote is refused when typed; a paste holding a quote, tab, line break or euro
    // sign is refused whole, while one holding é is taken and written to the file as the single
    // byte 0xE9.
    void CharactersTheFileCannotCarryAreRefused() {
        auto dialog = Open();
        ClickWithEditDialogs(
            Find<QPushButton>(dialog.get(), "NewButton"), {[&](frmEditPreset* edit) {
                auto* name = Find<QLineEdit>(edit, "PresetName");
                QTest::keyClicks(name, "ab\"cd");
                QCOMPARE(name->text(), QStringLiteral("abcd"));
                for (const QString& paste : {QStringLiteral("x\"y"), QStringLiteral("tab\there"),
                                             QStringLiteral("two\nlines"), QStringLiteral("euro \u20AC")}) {
                    QApplication::clipboard()->setText(paste);
                    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
                    QCOMPARE(name->text(), QStringLiteral("abcd"));
                }
                QApplication::clipboard()->setText(QStringLiteral(" caf\u00E9"));
                QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
                QCOMPARE(name->text(), QStringLiteral("abcd caf\u00E9"));

                auto* textBox = Find<QComboBox>(edit, "TextDisplay");
                // Quotes are dropped from the text too, both when typed and when a history entry
                // holding them is chosen.
                QTest::keyClicks(textBox->lineEdit(), "SAY \"HI\"");
                QCOMPARE(textBox->currentText(), QStringLiteral("SAY HI"));
                textBox->setCurrentIndex(1);  // the history entry SAY "HI"
                QCOMPARE(textBox->currentText(), QStringLiteral("SAY HI"));
                ClickOk(edit);
            }});
        QCOMPARE(ReadFile(), QByteArray("\"abcd caf\xE9\",0,0,\"SAY HI\"\r\n"));
    }

    // Beta is selected from the stored position 1; answering No to the question leaves all three
    // presets.
    void RemoveAsksAndMovesTheSelection() {
        WriteFile("\"Alpha\",1,1,\"A\"\r\n\"Beta\",2,2,\"B\"\r\n\"Gamma\",3,3,\"C\"\r\n");
        m_settings.values["PSIdx"] = "1";
        auto dialog = Open();
        auto* list = Find<QComboBox>(dialog.get(), "PresetName");
        auto* remove = Find<QPushButton>(dialog.get(), "RemoveButton");

        m_messages.answers = {MessageAnswer::No};
        remove->click();
        const MessageRequest question{
            "ARE YOU SURE YOU WANT TO REMOVE THE PRESET NAMED\r\"Beta\"\rTHIS OPERATION IS NOT REVERSABLE\r"
            "Click YES to Proceed with Removal",
            MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::No,
            "VelmKronvex -- Remove Preset from List"};
        QCOMPARE(m_messages.shown.size(), size_t{1});
        QVERIFY(m_messages.shown[0] == question);
        QCOMPARE(list->count(), 3);

        // Removing Beta moves the selection to Gamma, which takes position 1, so no position is
        // stored.
        m_messages.answers = {MessageAnswer::Yes};
        remove->click();
        QCOMPARE(Items(list), (QStringList{"Alpha", "Gamma"}));
        QCOMPARE(list->currentText(), QStringLiteral("Gamma"));
        QCOMPARE(Find<QLineEdit>(dialog.get(), "TextDisplay")->text(), QStringLiteral("C"));
        QCOMPARE(ReadFile(), QByteArray("\"Alpha\",1,1,\"A\"\r\n\"Gamma\",3,3,\"C\"\r\n"));
        QVERIFY(m_settings.writes.empty());

        m_messages.answers = {MessageAnswer::Yes};
        // Removing Gamma, the last, moves the selection to Alpha at position 0, which is stored.
        remove->click();  // the last entry: the new last one is selected
        QCOMPARE(Items(list), (QStringList{"Alpha"}));
        QCOMPARE(list->currentText(), QStringLiteral("Alpha"));
        QCOMPARE(Find<QLineEdit>(dialog.get(), "TextDisplay")->text(), QStringLiteral("A"));
        QCOMPARE(m_settings.writes, (Writes{{"PSIdx", "0"}}));

        // Removing the last preset empties the list and the details, disables Edit, Remove and
        // Select, makes Cancel the default, leaves an empty file and stores nothing more; each
        // Remove click showed the question, four in all.
        m_messages.answers = {MessageAnswer::Yes};
        remove->click();
        QCOMPARE(list->count(), 0);
        QCOMPARE(list->currentIndex(), -1);
        for (const char* name : {"TimeZone", "Daylight", "TextDisplay"})
            QCOMPARE(Find<QLineEdit>(dialog.get(), name)->text(), QString());
        for (const char* name : {"EditButton", "RemoveButton", "SelectButton"})
            QVERIFY2(!Find<QPushButton>(dialog.get(), name)->isEnabled(), name);
        QVERIFY(Find<QPushButton>(dialog.get(), "CancelButton")->isDefault());
        QCOMPARE(ReadFile(), QByteArray());
        QCOMPARE(m_settings.writes, (Writes{{"PSIdx", "0"}}));
        QCOMPARE(m_messages.shown.size(), size_t{4});
    }

    // An installed program in a read-only folder: the presets live in the
    // user's data folder, made at the first opening from the shipped file.
    void ReadOnlyInstallKeepsThePresetsInTheUsersFolder() {
        // The shipped presets file sits in a share folder beside the bin folder, with a second
        // search place that does not exist and a data folder for the user's copy.
        const QDir root(m_dir->path());
        QVERIFY(root.mkpath("usr/bin") && root.mkpath("usr/share/velmkronvex"));
        {
            QFile shipped(root.filePath("usr/share/velmkronvex/VelmKronvex-Presets.txt"));
            QVERIFY(shipped.open(QIODevice::WriteOnly));
            shipped.write("\"Lobby\",8,30,\"WELCOME\"\r\n");
        }
        const FilePlaces places{root.filePath("usr/bin").toStdString(),
                                {"/nonexistent"},
                                root.filePath("home/.local/share").toStdString()};
        const QString userFile = root.filePath("home/.local/share/VelmKronvex-M/VelmKronvex-Presets.txt");
        // Two openings each add one preset: both appear after Lobby in the user's file, so the
        // second opening read that copy, and no presets file is made beside the program.
        for (const char* added : {"Hall", "Desk"}) {
            frmPresets dialog(m_owner.get(), m_zone, m_daylight, m_text, m_settings, m_messages, m_files,
                              LocatePresets(places, m_files), {});
            dialog.show();
            QVERIFY(Items(Find<QComboBox>(&dialog, "PresetName")).contains(QStringLiteral("Lobby")));
            ClickWithEditDialogs(Find<QPushButton>(&dialog, "NewButton"), {[&](frmEditPreset* edit) {
                                     QTest::keyClicks(Find<QLineEdit>(edit, "PresetName"), added);
                                     ClickOk(edit);
                                 }});
        }
        QVERIFY(m_messages.shown.empty());
        QFile saved(userFile);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(
            saved.readAll(),
            QByteArray(
                "\"Lobby\",8,30,\"WELCOME\"\r\n\"Hall\",8,30,\"WELCOME\"\r\n\"Desk\",8,30,\"WELCOME\"\r\n"));
        QVERIFY(!QFile::exists(root.filePath("usr/bin/VelmKronvex-Presets.txt")));
    }

    // One row puts a folder at the presets file's place; on Unix a second row puts a named pipe
    // there.
    void FolderOrPipeInTheFilesPlaceIsShownEmptyAndNeverWritten_data() {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("folder") << false;
#ifdef Q_OS_UNIX
        QTest::newRow("named pipe") << true;
#endif
    }
    void FolderOrPipeInTheFilesPlaceIsShownEmptyAndNeverWritten() {
        QFETCH(bool, pipe);
#ifdef Q_OS_UNIX
        // Opening a pipe for reading would wait for a writer for good.
        if (pipe) QCOMPARE(mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
#endif
        // A folder with the presets file's name.
        if (!pipe) QVERIFY(QDir().mkdir(m_path));
        // The message names the place in native separators within quotes, and is shown at opening
        // and again when a new preset is saved. The place stays a folder or pipe, never a file,
        // while the new preset still appears in the list.
        auto dialog = Open();
        const std::string message = "Presets File Is a Folder, Pipe or Device, Not a File\r\"" +
                                    QDir::toNativeSeparators(m_path).toStdString() + "\"";
        QCOMPARE(m_messages.shown.size(), size_t{1});
        QCOMPARE(m_messages.shown[0].text, message);
        QCOMPARE(Find<QComboBox>(dialog.get(), "PresetName")->count(), 0);
        ClickWithEditDialogs(Find<QPushButton>(dialog.get(), "NewButton"), {[&](frmEditPreset* edit) {
                                 QTest::keyClicks(Find<QLineEdit>(edit, "PresetName"), "Kept");
                                 ClickOk(edit);
                             }});
        QCOMPARE(m_messages.shown.size(), size_t{2});
        QCOMPARE(m_messages.shown[1].text, message);
        QCOMPARE(QFileInfo(m_path).isDir(), !pipe);
        QVERIFY(!QFileInfo(m_path).isFile());
        QCOMPARE(Items(Find<QComboBox>(dialog.get(), "PresetName")), (QStringList{"Kept"}));
    }
};

// QTEST_MAIN makes the application and runs each private slot as a test; the moc include is needed
// because the Q_OBJECT class lives in this source file.
QTEST_MAIN(PresetsDialogTest)
#include "presets_dialog_test.moc"
