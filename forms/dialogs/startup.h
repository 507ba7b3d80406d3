#pragma once
// TStartupForm: greets the user once per run and asks whether to open an
// existing archive ("Open" tab) or to create a new one ("New" tab).

#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;
class QTabBar;

class TStartupForm : public QDialog
{
    Q_OBJECT
public:
    // `openArchive` is the main window's OpenArchive: OK calls it with 1 on
    // the "Open" tab and 0 on the "New" tab, after hiding the dialog. Run the
    // dialog modally; OK ends with Accepted, Cancel, Esc and the close box
    // with Rejected.
    TStartupForm(QWidget *owner, std::function<void(int openExisting)> openArchive);

    QTabBar *TabControl1;
    QListWidget *ListView1;
    QPushButton *Button1;
    QPushButton *Button2;

    void ListView1Change();
    void ListView1DblClick();
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::function<void(int)> m_openArchive;
};
