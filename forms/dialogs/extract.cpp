/*
 * Shows the progress of a running extraction or import. The setters and step() only change fields,
 * and showPending compares those with the widgets and repaints what differs. Cancel and Esc lead
 * to the same question, whose Yes calls the raiseCancel callback; the window itself stays up until
 * other code hides it.
 */
#include "forms/dialogs/extract.h"

#include "forms/widgets/copyanimation.h"
#include "platform/desktop/messageboxes.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

TExtractForm::TExtractForm(QWidget *owner, desktop::UserDialogs &dialogs, std::function<void()> raiseCancel)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      Animate1(new CopyAnimation(this)),
      Label1(new QLabel(this)),
      ProgressBar1(new QProgressBar(this)),
      Label2(new QLabel(this)),
      Button1(new QPushButton(QStringLiteral("&Cancel"), this)),
      m_dialogs(dialogs),
      m_raiseCancel(std::move(raiseCancel))
{
    setObjectName(QStringLiteral("ExtractForm"));
    setFixedSize(344, 142);
    setModal(false);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setGeometry(37, 0, 272, 60);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(40, 64, 300, 16);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(41, 84, 265, 16);
    // Range and value match the starting m_maximum and m_position, so a first showPending finds
    // nothing to draw.
    ProgressBar1->setRange(0, 26);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(40, 112, 220, 16);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(264, 112, 75, 25);
    // Enter does not press Cancel unasked, as it would if the button became the dialog's default.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TExtractForm::Button1Click);
}

void TExtractForm::setStatus(const QString &text)
{
    m_status = text;
}

void TExtractForm::setRemaining(const QString &text)
{
    m_remaining = text;
}

// The position is kept; the next step is measured against the new maximum.
void TExtractForm::setRange(int max, int step)
{
    m_maximum = max;
    m_step = step;
}

void TExtractForm::step()
{
    const int next = m_position + m_step;
    // With a maximum of 26 and a step of 10 the bar goes 0, 10, 20 and then 0, because 30 is past
    // the end. A position equal to the maximum is still shown.
    m_position = next > m_maximum ? 0 : next;
}

bool TExtractForm::showPending()
{
    bool changed = false;
    auto showText = [&changed](QLabel *label, const QString &text) {
        if (label->text() == text)
            return;
        label->setText(text);
        // Paints at once instead of waiting for the event loop, which may not get a turn while the
        // work runs.
        label->repaint();
        changed = true;
    };
    showText(Label1, m_status);
    showText(Label2, m_remaining);
    if (ProgressBar1->maximum() != m_maximum || ProgressBar1->value() != m_position) {
        // The maximum goes first, because QProgressBar ignores a value outside its range.
        ProgressBar1->setMaximum(m_maximum);
        ProgressBar1->setValue(m_position);
        ProgressBar1->repaint();
        changed = true;
    }
    return changed;
}

void TExtractForm::Button1Click()
{
    // Owned by this window, so it stacks above it and is not hidden behind it.
    if (m_dialogs.message(this, desktop::areYouSureBox()) == QMessageBox::Yes)
        m_raiseCancel();
}

// QDialog calls this for Esc. The base version is not called, as it would hide the window while
// the work goes on.
void TExtractForm::reject()
{
    Button1Click();
}

void TExtractForm::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

void TExtractForm::showEvent(QShowEvent *event)
{
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
