#pragma once
// TfrmMsg: the MSG viewer. Shows one .msg file as rows of "Value", "Value 2"
// and "Data", its bytes converted through the code table picked in the
// drop-down list. The window deletes itself, and the file's bytes with it,
// when it is closed.

#include <QIcon>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QStatusBar;
class QTreeWidget;

class TfrmMsg : public QWidget
{
    Q_OBJECT
public:
    // Shows the window at once, filled through the table `msgCodeTable` names
    // (0 Levaja, else Fargus). `msgCodeTable` is the main window's choice,
    // kept for the run: picking a table writes it, so later viewers start
    // with it. It must outlive the window.
    TfrmMsg(QWidget *owner, const std::string &fileName, int &msgCodeTable);

    QWidget *Panel1;
    QComboBox *ComboBox1;
    QTreeWidget *ListView1;
    QStatusBar *StatusBar1;
    QLabel *StatusPanel0;

    void ComboBox1Change();

    // Bytes read from the file; 0 when it could not be read.
    std::uint32_t FileSize() const { return static_cast<std::uint32_t>(FileData.size()); }

private:
    void LoadFile(const std::string &fileName);
    void FillList();
    void AddRow(const std::string &value, const std::string &value2, const std::string &text);

    int &m_msgCodeTable;
    QIcon m_rowPicture;
    // The whole file, read once; empty when it could not be read.
    std::vector<std::uint8_t> FileData;
};
