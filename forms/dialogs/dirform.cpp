/*
 * Asks for a folder name in a small fixed-size dialog. OK stores the typed text in EnteredName
 * before it accepts, so the caller can read the name once the dialog has returned; the ways of
 * cancelling reject and leave that field unchanged. Each showing selects the text and centres the
 * window.
 */
#include "forms/dialogs/dirform.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TInputDir::TInputDir(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Label1(new QLabel(this)),
      Edit1(new QLineEdit(QStringLiteral("New Folder"), this)),
      Button1(new QPushButton(QStringLiteral("&OK"), this)),
      Button2(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("InputDir"));
    setWindowTitle(QStringLiteral("Input name"));
    setFixedSize(331, 80);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(14, 5, 305, 16);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(13, 24, 305, 21);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(166, 52, 75, 25);
    Button1->setDefault(true);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(245, 52, 75, 25);
    // Keeps Enter on OK even while Cancel has the focus.
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TInputDir::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TInputDir::Button2Click);
}

void TInputDir::Button1Click()
{
    // The text is taken as typed, empty included, so the caller has to judge whether it will do as
    // a name.
    EnteredName = Edit1->text();
    accept();
}

void TInputDir::Button2Click()
{
    // Changes just the edit field; EnteredName keeps what it held before.
    Edit1->setText(QStringLiteral("?"));
    reject();
}

void TInputDir::keyPressEvent(QKeyEvent *event)
{
    // Esc clicks Cancel; the close box only closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Button2->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TInputDir::showEvent(QShowEvent *event)
{
    // Typing replaces the offered text instead of adding to it.
    Edit1->selectAll();
    Edit1->setFocus(Qt::OtherFocusReason);
    // Centres on the part of the screen free of panels: with 1920 by 1040 available, the centre
    // 959,519 less the dialog's own 165,39 puts the corner at 794,480.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
