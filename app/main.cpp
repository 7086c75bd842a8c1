#include <QApplication>
#include <QStringList>

#include "program.h"
#include "termination.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program takes one argument; words given separately are read as
    // the one text they would have formed.
    Program program(QCoreApplication::arguments().mid(1).join(' '));
    if (!program.Start()) return 0;
    // A request to terminate (a session ending, a service manager) closes the
    // main window the normal way, so the window settings are saved.
    CloseOnTermination([&program] { program.Close(); });
    return QApplication::exec();
}
