#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

// The program's help window: the operators' help document, with its links
// followed inside the window and web addresses opened in the browser. The
// document's colours follow the window's palette, dark ones included.
class frmHelp : public QWidget {
public:
    explicit frmHelp(const QString& documentPath, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowPalette();

    QTextBrowser* m_browser = nullptr;
};
