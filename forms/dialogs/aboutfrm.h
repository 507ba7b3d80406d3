#pragma once
// TAbout: names the program, its version and build date, credits its makers
// and links to the project's web page. Made once with the main window and
// shown modally as often as the user asks; Enter or Esc closes it.

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace desktop {
class Launcher;
}

class TAbout : public QDialog
{
    Q_OBJECT
public:
    // Clicking the web address opens it through `launcher`, which must
    // outlive the dialog.
    TAbout(QWidget *owner, desktop::Launcher &launcher);

    QFrame *Panel1;
    QListWidget *ListBox1;
    QLabel *Label1;
    QPushButton *Button1;

    void FormCreate();
    void Label1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    desktop::Launcher &m_launcher;
};

// A compiler date such as "Mar  7 2025" as "07.03.25"; empty when the text is
// not such a date.
QString BuildDateText(const char *compilerDate);
