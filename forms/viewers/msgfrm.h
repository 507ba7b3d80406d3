#pragma once
// TfrmMsg: the MSG viewer. Shows one .msg file as rows of "Value", "Value 2"
// and "Data", its bytes converted through what its one drop-down list picks:
// one of the two code tables, or another encoding; a find field keeps the
// rows that hold its text. The window deletes itself, and the
// file's bytes with it, when it is closed.

#include "forms/viewers/viewerservices.h"
#include "viewers/msgfile.h"

#include <QIcon>
#include <QWidget>
#include <cstdint>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTreeWidget;

class TfrmMsg : public QWidget
{
    Q_OBJECT
public:
    // Shows the window at once, filled through the choice `services` keeps:
    // the table `msgCodeTable` names (0 Levaja, else Fargus), or another
    // encoding. Picking a table or an encoding keeps that choice, so later
    // viewers start with it; its references must outlive the window.
    TfrmMsg(QWidget *owner, const std::string &fileName, ViewerServices services);

    QWidget *Panel1;
    // The code tables "Levaja" and "Fargus", then the other encodings.
    QComboBox *ComboBox1;
    QLineEdit *FindEdit;
    QTreeWidget *ListView1;
    QStatusBar *StatusBar1;
    QLabel *StatusPanel0;

    void ComboBox1Change();
    // Hides the rows that do not hold the find field's text.
    void FilterRows();
    // Selects and shows the row that line `line` of the file (counted from 1)
    // belongs to: the row that ends on it, else the next one.
    void GoToLine(std::uint32_t line);

    // Bytes read from the file; 0 when it could not be read.
    std::uint32_t FileSize() const { return static_cast<std::uint32_t>(m_file.bytes().size()); }

private:
    void FillList();
    void AddRow(const std::string &value, const std::string &value2, const std::string &text);
    crateview::TextEncoding chosenEncoding() const;

    ViewerServices m_services;
    QIcon m_rowPicture;
    // The whole file, read once.
    crateview::MsgFile m_file;
    QString m_shownName;
};
