#pragma once
// TTextForm: a read-only text window for text types (.txt, .lst, .ssl ...) and
// for anything the desktop has no program for, with the Encoding choice of
// the MSG viewer.

#include "forms/viewers/viewerservices.h"
#include "viewers/msgfile.h"

#include <QWidget>
#include <cstdint>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TTextForm : public QWidget
{
    Q_OBJECT
public:
    // Reads the file and shows itself; an unreadable file gives an empty text.
    TTextForm(QWidget *owner, const std::string &fileName, ViewerServices services);

    QComboBox *EncodingList;
    QLineEdit *FindEdit;
    QPlainTextEdit *TextView;
    QLabel *StatusLabel;

    void EncodingChange();
    // Selects the next place that holds the find field's text, from the cursor on.
    void FindNext();
    // Puts the cursor on line `line` (counted from 1), selected and in view.
    void GoToLine(std::uint32_t line);

private:
    void fillText();

    ViewerServices m_services;
    crateview::TextFile m_file;
    QString m_shownName;
};
