// The settings file's text against QSettings itself: every file reads as
// QSettings reads it, and what is written is byte for byte what QSettings
// writes, so that stores of earlier versions and of later ones agree.

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <random>
#include <string>
#include <vector>

#include "core/settings_file.h"

namespace {

// Copies by length, so a value holding a NUL byte, as the c0 case below does, keeps its full size.
QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Each byte becomes the character with the same code, so 0xE9 becomes U+00E9; keys and values
// reach QSettings this way and come back through toLatin1.
QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Renders text for failure messages: printable ASCII stays, and every other byte, the backslash
// included, becomes \xNN, so a TAB shows as \x09 and a backslash as \x5c, and an escape in the
// file cannot be mistaken for one added here.
std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            out += c;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", u);
            out += code;
        }
    }
    return out;
}

// A value as the program's store read it through QSettings: a list joined by
// commas, no value for an invalid one. (That store read a list holding an
// item with a leading '@' as empty, and the same list once QSettings had
// written it back, with that item's '@' doubled, as its items: here such a
// list reads as its items from the start.)
std::optional<std::string> QSettingsValue(QSettings& settings, const QString& key) {
    // A value QSettings cannot read comes back as an invalid QVariant, taken here as no value.
    const QVariant value = settings.value(key);
    if (!value.isValid()) return std::nullopt;
    // A value with unquoted commas reads as a string list and is joined again with plain commas.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(',').toLatin1().toStdString();
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList items;
        for (const QVariant& item : value.toList()) items << item.toString();
        return items.join(',').toLatin1().toStdString();
    }
    // Anything else is taken as its string, narrowed back to Latin-1 as the keys and values were
    // widened.
    return value.toString().toLatin1().toStdString();
}

// Random pieces of a settings file, mostly the characters the format treats specially.
class FileMaker {
public:
    // A fixed seed makes every run draw the same files, so a failure can be repeated.
    explicit FileMaker(unsigned seed) : m_random(seed) {}

    // Joins 0 to 7 pieces, so the empty value is drawn too; the pieces include escapes and
    // half-escapes, '@' markers, quotes, UTF-8 and lone Latin-1 bytes, and line breaks.
    std::string Value() {
        static const std::vector<std::string> kPieces = {
            " ",          "\t",   "\"",    ",",    ";",  "=",        "\\",       "\\t",
            "\\x4",       "\\x",  "\\101", "\\q",  "\\", "x",        "a",        "F",
            "0",          "7",    "9",     "@",    "@@", "#",        "\xC3\xA9", "\xE2\x82\xAC",
            "\xE9",       "\xC3", "\r\n",  "\\\n", "\n", "@String(", ")",        "(",
            "@Invalid()", "[x]",  "%41",
        };
        std::string value;
        for (int n = Pick(8); n > 0; --n) value += kPieces[static_cast<size_t>(Pick(kPieces.size()))];
        return value;
    }

    // Keys of 1 to 4 characters, drawn from a set that includes '%', '\' and '.'.
    std::string Key() {
        static const std::string kLetters = "aB1%U\\_.";
        std::string key;
        for (int n = 1 + Pick(4); n > 0; --n) key += kLetters[static_cast<size_t>(Pick(kLetters.size()))];
        return key;
    }

    // Lines of the section, with comments, blank lines and lines without '='.
    std::string SectionLines() {
        std::string lines;
        // Makes 0 to 5 lines. A comment, a blank line and a key without '=' each have one chance
        // in eight; otherwise the line is key=value, sometimes with blanks before the key or
        // before '='.
        for (int n = Pick(6); n > 0; --n) {
            switch (Pick(8)) {
                case 0:
                    lines += "; comment " + Value() + "\n";
                    break;
                case 1:
                    lines += "\n";
                    break;
                case 2:
                    lines += Key() + "\n";
                    break;
                default:
                    lines += (Pick(3) == 0 ? "  " : "") + Key() + (Pick(3) == 0 ? " \t" : "") + "=" +
                             Value() + "\n";
            }
        }
        return lines;
    }

    // A uniform draw from 0 to count - 1.
    int Pick(size_t count) {
        return std::uniform_int_distribution<int>(0, static_cast<int>(count) - 1)(m_random);
    }

private:
    std::mt19937 m_random;
};

}  // namespace

// Compares SettingsFileText with QSettings on the same input: each file it reads must give
// QSettings' keys and values, and each file it writes must match QSettings' bytes exactly.
class SettingsFileCompatTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void writtenAsQSettingsWritesIt();
    void changesToAQSettingsFileAsQSettingsMakesThem();
    void readAsQSettingsReadsIt();
    void untouchedValuesRewrittenAsQSettingsRewritesThem();

private:
    // A file name not used before: QSettings keeps what it read of a file.
    QString FreshPath() { return m_dir.filePath(QString("s%1.conf").arg(m_files++)); }
    // Lets QSettings make the file: a non-empty before is laid down first and the values go under
    // Settings/. The file is read back only after the QSettings is destroyed, because that is when
    // it writes.
    QByteArray QSettingsWrites(const QByteArray& before,
                               const std::vector<std::pair<std::string, std::string>>& values) {
        const QString path = FreshPath();
        if (!before.isEmpty()) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) return "<cannot write>";
            file.write(before);
        }
        {
            QSettings settings(path, QSettings::IniFormat);
            for (const auto& [key, value] : values)
                settings.setValue("Settings/" + Latin1(key), Latin1(value));
        }
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Makes the same change with SettingsFileText on the parsed bytes, for a byte-for-byte
    // comparison with QSettingsWrites.
    static QByteArray OursWrites(const QByteArray& before,
                                 const std::vector<std::pair<std::string, std::string>>& values) {
        SettingsFileText text = SettingsFileText::Parse(before.toStdString());
        for (const auto& [key, value] : values) text.Set(key, value);
        return Bytes(text.Text());
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

// Fixed values come first, then each of the 256 byte values at the start of a value and after a
// leading '@', then 500 random values. All of them are written at once to an empty file.
void SettingsFileCompatTest::writtenAsQSettingsWritesIt() {
    std::vector<std::pair<std::string, std::string>> values = {
        {"Group-A", "1-3,7\t8\t30\tLOBBY\t01:30:00"},
        {"Group-B", "\t0\t0\t\t0"},
        {"Group", "B"},
        {"TimeWarn", "False"},
        {"MainLeft", "-401"},
        {"ClockNumberHistory", "1-3\t 7 \t@8"},
        {"SerialDevice-COM3", "/dev/ttyUSB0"},
        {"MfgPasswordHash", "sha256:0011aabb:ffee"},
        {"odd key/with slash", "x"},
        {"caf\xE9", "\xE9"},
    };
    for (int c = 0; c < 256; ++c) {
        const std::string name = "c" + std::to_string(c);
        values.emplace_back(name, std::string(1, static_cast<char>(c)) + "1a");
        values.emplace_back(name + "x", "@" + std::string(1, static_cast<char>(c)) + " ");
    }
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 500; ++i) {
        std::string value;
        // i % 9 gives lengths 0 to 8, so empty values are written too.
        for (int n = i % 9; n > 0; --n) value += static_cast<char>(byte(random));
        values.emplace_back("r" + std::to_string(i), value);
    }
    QCOMPARE(OursWrites({}, values), QSettingsWrites({}, values));
}

// The starting file is one that QSettings wrote, with a [General] and an [Alpha] section besides
// [Settings].
void SettingsFileCompatTest::changesToAQSettingsFileAsQSettingsMakesThem() {
    const QByteArray before =
        QSettingsWrites("[General]\nlost=no\n[Alpha]\nx=1\n",
                        {{"Group", "C"}, {"Group-C", "5\t0\t0\tFIRST\t0"}, {"TimeWarn", "False"}});
    // No change at all, one changed value, and an emptied value with new keys that sort before and
    // after the rest.
    const std::vector<std::vector<std::pair<std::string, std::string>>> kChanges = {
        {},
        {{"Group", "D"}},
        {{"Group-C", ""}, {"AAA", "first"}, {"zzz", "last"}},
    };
    for (const auto& change : kChanges) QCOMPARE(OursWrites(before, change), QSettingsWrites(before, change));
}

// 2000 random files. About one in four has lines before any header, one in five writes the header
// with blanks inside the brackets, and one in three splits [Settings] with an [Other] section.
void SettingsFileCompatTest::readAsQSettingsReadsIt() {
    FileMaker maker(2024);
    for (int run = 0; run < 2000; ++run) {
        std::string text;
        if (maker.Pick(4) == 0) text += maker.SectionLines();
        text += maker.Pick(5) == 0 ? "[ Settings ]\n" : "[Settings]\n";
        text += maker.SectionLines();
        if (maker.Pick(3) == 0)
            text += "[Other]\n" + maker.SectionLines() + "[Settings]\n" + maker.SectionLines();
        const QString path = FreshPath();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Bytes(text));
        }
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup("Settings");
        std::vector<std::string> keys;
        // childKeys gives QSettings' keys in its own order, and SettingsFileText must list the
        // same keys in the same order.
        for (const QString& key : settings.childKeys()) keys.push_back(key.toLatin1().toStdString());
        const SettingsFileText ours = SettingsFileText::Parse(text);
        std::string listed;
        for (const std::string& key : ours.Keys()) listed += " [" + Printable(key) + "]";
        listed += " instead of";
        for (const std::string& key : keys) listed += " [" + Printable(key) + "]";
        QVERIFY2(ours.Keys() == keys, (Printable(text) + ": keys" + listed).c_str());
        for (const std::string& key : keys) {
            const std::optional<std::string> expected = QSettingsValue(settings, Latin1(key));
            QVERIFY2(ours.Value(key) == expected, (Printable(text) + " key " + Printable(key) + ": " +
                                                   Printable(ours.Value(key).value_or("<none>")) +
                                                   " instead of " + Printable(expected.value_or("<none>")))
                                                      .c_str());
        }
        // Each file is deleted after its run.
        QFile::remove(path);
    }
}

// Random [Settings] sections get one new key, so every line already there must be rewritten
// exactly as QSettings rewrites it, comments and lines without '=' included.
void SettingsFileCompatTest::untouchedValuesRewrittenAsQSettingsRewritesThem() {
    FileMaker maker(77);
    for (int run = 0; run < 1000; ++run) {
        const QByteArray before = Bytes("[Settings]\n" + maker.SectionLines());
        const QByteArray ours = OursWrites(before, {{"zz", "1"}});
        const QByteArray theirs = QSettingsWrites(before, {{"zz", "1"}});
        QVERIFY2(ours == theirs, (Printable(before.toStdString()) + " gave " + Printable(ours.toStdString()) +
                                  " instead of " + Printable(theirs.toStdString()))
                                     .c_str());
    }
}

// No configuration folder is set here: every QSettings in these tests gets an explicit path inside
// m_dir.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SettingsFileCompatTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "settings_file_compat_test.moc"
