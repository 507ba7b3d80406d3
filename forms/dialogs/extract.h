#pragma once
// TExtractForm: the small window that extraction and import show while they
// run. Everything it shows is written by the engine through the host; its one
// action is to ask whether to stop and, on Yes, to raise the archive's cancel
// flag. What the engine writes is kept until showPending draws it, so a run
// of many small files is not drawn file by file.

#include <QDialog>
#include <QString>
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

    // The first status line: the entry or file being worked on.
    void setStatus(const QString &text);
    // The second status line: the count of files left.
    void setRemaining(const QString &text);
    void setRange(int max, int step);
    // Advances the bar by its step; past its maximum it starts again from the beginning.
    void step();
    // Draws what was written since the last call, at once; false when nothing changed.
    bool showPending();

    void Button1Click();

protected:
    // Esc asks, like the button; the frame cannot close the dialog.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    CopyAnimation *Animate1;
    QLabel *Label1;
    QProgressBar *ProgressBar1;
    QLabel *Label2;
    QPushButton *Button1;

    desktop::UserDialogs &m_dialogs;
    std::function<void()> m_raiseCancel;
    QString m_status;
    QString m_remaining;
    int m_maximum = 26;
    int m_step = 10;
    int m_position = 0;
};
