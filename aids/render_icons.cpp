// Draws the program's icon for installation: one PNG per size in the hicolor
// layout (<dir>/hicolor/<n>x<n>/apps/velmkronvex.png) and a Windows icon file
// holding several sizes (<dir>/velmkronvex.ico). A build step; needs no display.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ui/extra/artwork.h"

namespace {

constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int kWindowsSizes[] = {16, 24, 32, 48, 64, 256};

QByteArray Png(int size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ProgramIconImage(size).save(&buffer, "PNG");
    return bytes;
}

void PutLittleEndian(QByteArray& out, uint32_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An icon directory whose entries are PNG images, as Windows reads them since Vista.
QByteArray IcoFile() {
    std::vector<QByteArray> images;
    for (int size : kWindowsSizes) images.push_back(Png(size));
    QByteArray out;
    PutLittleEndian(out, 0, 2);  // reserved
    PutLittleEndian(out, 1, 2);  // type: icon
    PutLittleEndian(out, static_cast<uint32_t>(images.size()), 2);
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = kWindowsSizes[i];
        PutLittleEndian(out, size >= 256 ? 0 : static_cast<uint32_t>(size), 1);  // 0 stands for 256
        PutLittleEndian(out, size >= 256 ? 0 : static_cast<uint32_t>(size), 1);
        PutLittleEndian(out, 0, 1);   // no palette
        PutLittleEndian(out, 0, 1);   // reserved
        PutLittleEndian(out, 1, 2);   // planes
        PutLittleEndian(out, 32, 2);  // bits per pixel
        PutLittleEndian(out, static_cast<uint32_t>(images[i].size()), 4);
        PutLittleEndian(out, offset, 4);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const QByteArray& image : images) out.append(image);
    return out;
}

bool Write(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).path())) {
        std::fprintf(stderr, "render_icons: cannot create the folder of %s\n", qPrintable(path));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "render_icons: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: render_icons DIRECTORY\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int size : kThemeSizes) {
        const QString name = QStringLiteral("hicolor/%1x%1/apps/velmkronvex.png").arg(size);
        if (!Write(out.filePath(name), Png(size))) return 1;
    }
    return Write(out.filePath(QStringLiteral("velmkronvex.ico")), IcoFile()) ? 0 : 1;
}
