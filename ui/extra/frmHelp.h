#pragma once

#include <QWidget>

class QTextBrowser;

// The program's help window: the operators' help document, with its links
// followed inside the window and web addresses opened in the browser.
class frmHelp : public QWidget {
public:
    explicit frmHelp(const QString& documentPath, QWidget* parent = nullptr);
};
