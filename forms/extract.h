#pragma once
// TExtractForm: the small window that extraction and import show while they
// run. Everything it shows is written by the engine; its one action is to ask
// whether to stop and, on Yes, to raise the archive's cancel flag.

#include <QDialog>
#include <functional>

class CopyAnimation;
class QLabel;
class QProgressBar;
class QPushButton;

namespace desktop {
class UserDialogs;
}

class TExtractForm : public QDialog
{
    Q_OBJECT
public:
    // `raiseCancel` sets CancelRequested of the archive the main window holds.
    TExtractForm(QWidget *owner, desktop::UserDialogs &dialogs, std::function<void()> raiseCancel);

    // Advances ProgressBar1 by Step; past its maximum it starts again from the beginning.
    void StepIt();
    void Button1Click();

    CopyAnimation *Animate1;
    QLabel *Label1;
    QProgressBar *ProgressBar1;
    QLabel *Label2;
    QPushButton *Button1;
    int Step = 10;

protected:
    // Esc asks, like the button; the frame cannot close the dialog.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    desktop::UserDialogs &m_dialogs;
    std::function<void()> m_raiseCancel;
};
