#pragma once
// TInputDir: asks for the name of a new folder.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TInputDir : public QDialog
{
    Q_OBJECT
public:
    explicit TInputDir(QWidget *owner);

    // OK copies the typed text here; Cancel, Esc and the close box leave it alone.
    QString EnteredName;

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *Button1;
    QPushButton *Button2;

    void Button1Click();
    void Button2Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
