#include "qt_file_places.h"

#include <QCoreApplication>
#include <QStandardPaths>

FilePlaces ProgramFilePlaces() {
    FilePlaces places;
    places.programFolder = QCoreApplication::applicationDirPath().toStdString();
    QStringList data = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The first entry is the user's own folder.
    QString user = data.isEmpty() ? QString() : data.takeFirst();
#ifdef Q_OS_WIN
    // The user's files roam with the user.
    const QString roaming = qEnvironmentVariable("APPDATA");
    if (!roaming.isEmpty()) user = roaming;
#endif
    places.userDataFolder = user.toStdString();
    const QString program = QCoreApplication::applicationDirPath();
    for (const QString& folder : data) {
        // Qt lists the program's folder among them on Windows; it has its own place in the order.
        if (folder == program || folder.startsWith(program + QLatin1Char('/'))) continue;
        places.systemDataFolders.push_back(folder.toStdString());
    }
    return places;
}
