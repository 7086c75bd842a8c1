#pragma once

#include <QComboBox>

// A drop-down list whose closed box shows an entry too long for it elided in
// the middle, so that both its start (the code) and its end (the last change)
// stay in view; its tool tip then gives the whole entry. The list itself
// shows every entry whole.
class ElidingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidingComboBox(QWidget* parent = nullptr);

    // The current entry as the closed box shows it.
    [[nodiscard]] QString ShownText() const;
    [[nodiscard]] bool Elided() const { return ShownText() != currentText(); }
    // Off: the owner writes the tool tip itself and names the entry when Elided().
    void SetEntryToolTip(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] int TextWidth() const;
    void UpdateToolTip();

    bool m_entryToolTip = true;
};
