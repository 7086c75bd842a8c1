#pragma once

#include <QIcon>
#include <QImage>
#include <QWidget>

// The maker's logo: a small clock face beside the name, drawn to fit the
// control's size.
class MakerLogo : public QWidget {
public:
    explicit MakerLogo(QWidget* parent = nullptr);

    // The lettering's colours: the maker's navy and teal, made readable on
    // the window behind the logo (lighter on a dark desktop).
    [[nodiscard]] QColor NameInk() const;
    [[nodiscard]] QColor TagInk() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The warning sign of the time warning: a clock inside a yellow triangle.
class WarningPicture : public QWidget {
public:
    explicit WarningPicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The program's icon: the logo's clock face, drawn at each size rather than scaled.
// An image, so that a build step can draw it without a display.
[[nodiscard]] QImage ProgramIconImage(int size);
[[nodiscard]] QIcon ProgramIcon();
