/*
 * Shows a MessageRequest as a modal QMessageBox. PrepareMessageBox turns the request's text,
 * title, icon and buttons into the box's settings. Show runs the box and keeps it in m_open while
 * it waits, and AnswerOf maps the clicked button back to a MessageAnswer. AnswerEverythingAsEscape
 * sets the ending flag and closes every box still open with its escape answer. From then on, Show
 * returns the escape answer without opening a box.
 */
#include "qt_message_boxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include "core/app_info.h"
#include "qt_latin1.h"

namespace {

QMessageBox::StandardButton ButtonOf(MessageAnswer answer) {
    switch (answer) {
        case MessageAnswer::Ok:
            return QMessageBox::Ok;
        case MessageAnswer::Yes:
            return QMessageBox::Yes;
        case MessageAnswer::No:
            return QMessageBox::No;
        case MessageAnswer::Cancel:
            return QMessageBox::Cancel;
    }
    // Reached only for a value outside the enum.
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None:
            return QMessageBox::NoIcon;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The answer of Esc and the close box.
MessageAnswer EscapeAnswer(MessageButtons buttons) {
    // The answer is Cancel where the box offers Cancel, else No, else Ok.
    switch (buttons) {
        case MessageButtons::Ok:
            return MessageAnswer::Ok;
        case MessageButtons::YesNo:
            return MessageAnswer::No;
        case MessageButtons::YesNoCancel:
            return MessageAnswer::Cancel;
    }
    return MessageAnswer::Ok;
}

// Room in a title bar beside the title: the icon, three buttons and the
// bar's margins, each about as wide as the bar is high.
constexpr int kTitleBarButtonRoom = 5;

QString DisplayText(const std::string& text) {
    QString shown = FromLatin1(text);
    // Pairs are replaced first so that CR LF becomes one line break: "a\r\nb" becomes "a\nb", not
    // "a\n\nb".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar('\r'), QChar('\n'));
    return shown;
}

}  // namespace

int WidthForTitle(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Example: a bold line height of 16 plus half of a PM_TitleBarHeight of 20 gives a bar of 26.
    // A title 100 wide then needs 100 + 5 × 26 = 230.
    const int barHeight =
        metrics.height() + QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2;
    return metrics.horizontalAdvance(title) + kTitleBarButtonRoom * barHeight;
}

void PrepareMessageBox(QMessageBox& box, const MessageRequest& request) {
    box.setText(DisplayText(request.text));
    // Plain text keeps characters such as < and & in the request from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(request.title.empty() ? FromLatin1(kProgramTitle) : FromLatin1(request.title));
    box.setIcon(IconOf(request.icon));
    switch (request.buttons) {
        case MessageButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // When the requested default is not among the box's buttons, for example Cancel on a Yes/No
    // box, the box's first button becomes the default.
    auto* defaultButton = qobject_cast<QPushButton*>(box.button(ButtonOf(request.defaultButton)));
    if (defaultButton == nullptr) defaultButton = qobject_cast<QPushButton*>(box.buttons().value(0));
    box.setDefaultButton(defaultButton);
    // Esc then clicks the button that EscapeAnswer names; that button is among those set above for
    // each button set.
    box.setEscapeButton(box.button(ButtonOf(EscapeAnswer(request.buttons))));
    // A message box is as wide as its text; a short text would leave the
    // title cut to a few letters. The box's own layout keeps this width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The spacer takes a new row spanning every column, with the Minimum policy, so the layout
        // never makes the box narrower than the title needs.
        grid->addItem(new QSpacerItem(WidthForTitle(box.windowTitle()), 0, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

MessageAnswer AnswerOf(const QMessageBox& box) {
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        case QMessageBox::Ok:
            return MessageAnswer::Ok;
        default:
            break;
    }
    // Closed without a button (for example by the program quitting).
    for (const MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::No, MessageAnswer::Ok}) {
        // The order is Cancel, then No, then Ok, the same order as the escape answer.
        if (box.button(ButtonOf(answer)) != nullptr) return answer;
    }
    return MessageAnswer::Ok;
}

MessageAnswer QtMessageBoxes::Show(const MessageRequest& request) {
    // Once AnswerEverythingAsEscape has run, no new box is shown.
    if (m_ending) return EscapeAnswer(request.buttons);
    QMessageBox box(QApplication::activeWindow());
    PrepareMessageBox(box, request);
    // The box is held by a QPointer, so a box destroyed elsewhere reads as null rather than
    // dangling.
    m_open.emplace_back(&box);
    box.exec();
    // Removes this box, which lives on the stack and is gone when Show returns, together with any
    // entries whose boxes were already destroyed.
    std::erase_if(m_open,
                  [&box](const QPointer<QMessageBox>& open) { return open == &box || open.isNull(); });
    return AnswerOf(box);
}

void QtMessageBoxes::AnswerEverythingAsEscape() {
    m_ending = true;
    // Each box's wait ends once the event loop gets back to it.
    for (const QPointer<QMessageBox>& box : m_open) {
        if (!box) continue;
        if (QAbstractButton* escape = box->escapeButton()) {
            // Clicking makes AnswerOf see the escape button as the clicked one; reject closes a
            // box that has no escape button.
            escape->click();
        } else {
            box->reject();
        }
    }
}
