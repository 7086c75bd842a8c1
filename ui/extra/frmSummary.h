#pragma once

#include <QWidget>

#include "core/group_table.h"

class QPlainTextEdit;

// A read-only fixed-pitch table of every group that has clocks. The table
// is built once, from the groups as they are when the window opens.
class frmSummary : public QWidget {
public:
    explicit frmSummary(const GroupTable& groups, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Centre();

    QPlainTextEdit* m_box = nullptr;
    bool m_placed = false;
};
