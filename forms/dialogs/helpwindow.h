#pragma once
// Help › Contents: the user's guide, shipped inside the program so that it
// reads the same on every system, with or without a network.

#include <QWidget>

class QTextBrowser;

class HelpWindow : public QWidget
{
public:
    explicit HelpWindow(QWidget *owner);

    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
};
