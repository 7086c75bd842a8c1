#pragma once

#include <QString>
#include <QWidget>

#include "core/file_places.h"

class QLabel;

inline constexpr const char* kMapFileName = "velmclientmap.jpg";

// The map of clock locations, loaded from the site's picture: beside the
// program, else in the per-machine, then the per-user data folder. The
// window opens with a client area the size of the picture; later size
// changes stretch the picture to the client area. Without a readable
// picture the window says so, with where it looked and where the picture goes.
class frmMap : public QWidget {
public:
    explicit frmMap(const FilePlaces& places, QWidget* parent = nullptr);

    [[nodiscard]] bool ResizeSeen() const { return m_resizeSeen; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_image = nullptr;
    bool m_resizeSeen = false;
};
