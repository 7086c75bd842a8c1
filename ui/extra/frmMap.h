#pragma once

#include <QString>
#include <QWidget>

class QLabel;

inline constexpr const char* kMapFileName = "velmclientmap.jpg";

// The map of clock locations, loaded from the picture beside the program.
// The window opens with a client area the size of the picture; later size
// changes stretch the picture to the client area. Without a readable
// picture the window says so, with the picture's path.
class frmMap : public QWidget {
public:
    explicit frmMap(const QString& programDirectory, QWidget* parent = nullptr);

    [[nodiscard]] bool ResizeSeen() const { return m_resizeSeen; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_image = nullptr;
    bool m_resizeSeen = false;
};
