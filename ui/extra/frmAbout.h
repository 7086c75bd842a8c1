#pragma once

#include <QDialog>

// The about box: product, version and the maker's contact lines. Modal,
// owned by the main window; OK, Enter, Esc or the close box close it.
class frmAbout : public QDialog {
public:
    explicit frmAbout(QWidget* owner = nullptr);
};
