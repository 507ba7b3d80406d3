#pragma once
// TProForm: a .pro prototype's header fields as a table (offset, field,
// value, bytes in hex), with the whole file in hex beside it.

#include <QWidget>
#include <string>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;

class TProForm : public QWidget
{
    Q_OBJECT
public:
    // Reads the file and shows itself; an unreadable file shows no fields.
    TProForm(QWidget *owner, const std::string &fileName);

    QTreeWidget *FieldList;
    QPlainTextEdit *HexView;
    QLabel *StatusLabel;
};
