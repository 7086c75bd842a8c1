/*
 * Checks the map window, which loads a picture named velmclientmap.jpg from the places in a
 * FilePlaces value and shows it in the label MapImage, or puts an explaining message in that label
 * instead. Each test writes the picture into a temporary directory, or leaves it out, then builds
 * the window and checks its size, the label's geometry and text, and sampled pixels. The picture
 * is red on the left and blue on the right, so the pixel checks can tell a stretched picture from
 * one shown at its natural size.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/extra/frmMap.h"
#include "ui/twips.h"

namespace {

// Left half red, right half blue, so that stretching shows in the pixels.
void WriteTwoColourMap(const QString& directory, QSize size) {
    // With a width of 120, columns 0 to 59 become red and columns 60 to 119 stay blue.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() / 2; ++x) picture.setPixelColor(x, y, Qt::red);
    }
    // A QVERIFY here returns only from this helper; the failure is still recorded, and the calling
    // test goes on.
    QVERIFY(picture.save(QDir(directory).filePath(QStringLiteral("velmclientmap.jpg")), "JPEG", 95));
}

// The thresholds are loose because JPEG compression shifts colours slightly.
bool IsRed(QColor colour) {
    return colour.red() > 200 && colour.blue() < 60;
}
bool IsBlue(QColor colour) {
    return colour.blue() > 200 && colour.red() < 60;
}

// Only the program's own directory is given; the machine and user places are left empty.
FilePlaces BesideProgram(const QString& directory) {
    return {directory.toStdString(), {}, {}};
}

QString MapText(const frmMap& map) {
    return map.findChild<QLabel*>(QStringLiteral("MapImage"))->text();
}

}  // namespace

class MapTest : public QObject {
    Q_OBJECT

private slots:
    void OpensAtPictureSizeThenStretches();
    void MissingPictureIsExplained();
    void UnreadablePictureIsExplained();
    void PictureBesideTheProgramComesFirst();
    void MissingPictureNamesWhereItGoes();
};

void MapTest::OpensAtPictureSizeThenStretches() {
    QTemporaryDir directory;
    WriteTwoColourMap(directory.path(), QSize(120, 80));

    frmMap map(BesideProgram(directory.path()));
    QCOMPARE(map.windowTitle(), QStringLiteral("Velm Kronvex Map of Clock Locations "));
    QVERIFY(!map.ResizeSeen());
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));

    auto* image = map.findChild<QLabel*>(QStringLiteral("MapImage"));
    QVERIFY(image);
    const int inset = TwipsToPixels(30);
    QCOMPARE(map.size(), QSize(120, 80));
    QCOMPARE(image->geometry(), QRect(inset, inset, 120, 80));
    // ResizeSeen is false before show and true after it, so the first showing alone must bring a
    // resize.
    QVERIFY(map.ResizeSeen());
    QImage shown = map.grab().toImage();
    // These sample label x 20, which is in the red half (below 60), and label x 100, which is in
    // the blue half.
    QVERIFY(IsRed(shown.pixelColor(inset + 20, 40)));
    QVERIFY(IsBlue(shown.pixelColor(inset + 100, 40)));

    // Larger: the picture is stretched over the client area, from the inset.
    map.resize(240, 160);
    QCOMPARE(image->geometry(), QRect(inset, inset, 240, 160));
    shown = map.grab().toImage();
    // Stretched to 240 wide, red now covers label x 0 to 119, so x 100 is red and x 140 is blue.
    QVERIFY(IsRed(shown.pixelColor(inset + 100, 80)));  // was blue at natural size
    QVERIFY(IsBlue(shown.pixelColor(inset + 140, 80)));

    // Smaller, and out of proportion: shrunk to the client area.
    map.resize(60, 100);
    QCOMPARE(image->geometry(), QRect(inset, inset, 60, 100));
    shown = map.grab().toImage();
    // At 60 wide the red half ends near x 30, so x 20 is red and x 40 is blue.
    QVERIFY(IsRed(shown.pixelColor(inset + 20, 50)));
    QVERIFY(IsBlue(shown.pixelColor(inset + 40, 50)));
}

void MapTest::MissingPictureIsExplained() {
    QTemporaryDir directory;
    frmMap map(BesideProgram(directory.path()));
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));
    const QString path = QDir::toNativeSeparators(directory.path() + QStringLiteral("/velmclientmap.jpg"));
    QCOMPARE(MapText(map), QStringLiteral("The map of clock locations cannot be shown.\n\n"
                                          "The picture file was not found:\n") +
                               path + QStringLiteral("\n\nPut the picture there."));
    // Without a picture the window falls back to a fixed size of 9705 by 6990 twips.
    QCOMPARE(map.size(), QSize(TwipsToPixels(9705), TwipsToPixels(6990)));
    map.resize(300, 200);  // still an ordinary window
    QVERIFY(map.isVisible());
}

void MapTest::UnreadablePictureIsExplained() {
    QTemporaryDir directory;
    const QString path = QDir::toNativeSeparators(directory.path() + QStringLiteral("/velmclientmap.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    frmMap map(BesideProgram(directory.path()));
    // The window is never shown here, so the message must already be in place after construction;
    // for an unreadable file there is no advice line after the path.
    QCOMPARE(MapText(map), QStringLiteral("The map of clock locations cannot be shown.\n\n"
                                          "The picture file could not be read:\n") +
                               path);
}

// The site's picture: beside the program, else per machine, else per user.
void MapTest::PictureBesideTheProgramComesFirst() {
    QTemporaryDir root;
    const QDir dir(root.path());
    // The picture folders sit one level below each machine and user place, under velmkronvex and
    // VelmKronvex-M; the program place holds the picture directly.
    for (const char* folder : {"bin", "machine/velmkronvex", "user/VelmKronvex-M"})
        QVERIFY(dir.mkpath(folder));
    const FilePlaces places{dir.filePath("bin").toStdString(),
                            {dir.filePath("machine").toStdString()},
                            dir.filePath("user").toStdString()};
    // Pictures are added from the lowest priority to the highest, so each new width (30, then 40,
    // then 50) shows that the newly added place wins.
    WriteTwoColourMap(dir.filePath("user/VelmKronvex-M"), QSize(30, 20));
    QCOMPARE(frmMap(places).size(), QSize(30, 20));
    WriteTwoColourMap(dir.filePath("machine/velmkronvex"), QSize(40, 20));
    QCOMPARE(frmMap(places).size(), QSize(40, 20));
    WriteTwoColourMap(dir.filePath("bin"), QSize(50, 20));
    QCOMPARE(frmMap(places).size(), QSize(50, 20));
}

void MapTest::MissingPictureNamesWhereItGoes() {
    // None of these paths needs to exist. The message names the program path, only the first
    // machine place and the user place, and the whole expected text goes through
    // toNativeSeparators.
    const FilePlaces places{"/opt/vk/bin", {"/usr/local/share", "/usr/share"}, "/home/op/.local/share"};
    frmMap map(places);
    QCOMPARE(MapText(map),
             QDir::toNativeSeparators(QStringLiteral("The map of clock locations cannot be shown.\n\n"
                                                     "The picture file was not found:\n"
                                                     "/opt/vk/bin/velmclientmap.jpg\n\n"
                                                     "Put the picture there, or for every user of this "
                                                     "computer in:\n/usr/local/share/velmkronvex\n"
                                                     "or for this user alone in:\n"
                                                     "/home/op/.local/share/VelmKronvex-M.")));
}

QTEST_MAIN(MapTest)
#include "map_test.moc"
