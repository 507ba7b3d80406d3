/*
 * Builds the whole prototype window in its constructor: the bytes are read, parsed into header
 * fields, listed and dumped as hex, and then the widgets are laid out and shown. The bytes are not
 * kept afterwards, so a later change on disk does not appear. The widgets are children of the
 * window and go with it when it closes.
 */
#include "forms/viewers/profrm.h"

#include "forms/widgets/formlook.h"
#include "platform/filecontent.h"
#include "viewers/profile.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

TProForm::TProForm(QWidget *owner, const std::string &fileName)
    : QWidget(owner, Qt::Window),
      FieldList(new QTreeWidget(this)),
      HexView(new QPlainTextEdit(this)),
      StatusLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("ProForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(DesignFont());
    const QString shownName = QFile::decodeName(QByteArray::fromStdString(fileName));
    setWindowTitle(shownName);
    resize(900, 420);

    FieldList->setObjectName(QStringLiteral("FieldList"));
    FieldList->setRootIsDecorated(false);
    FieldList->setHeaderLabels(
        {QStringLiteral("Offset"), QStringLiteral("Field"), QStringLiteral("Value"), QStringLiteral("Bytes")});
    HexView->setObjectName(QStringLiteral("HexView"));
    HexView->setReadOnly(true);
    HexView->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Equal character widths keep the columns of the hex dump aligned; the Bytes column takes the
    // same font.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    HexView->setFont(fixed);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));

    const auto bytes = platform::readWholeFile(fileName);
    // A failed read is parsed as an empty string, but its header goes unused, since the rows and
    // the type name are filled in only when there are bytes.
    const crateview::ProHeader header = crateview::readProHeader(bytes ? *bytes : std::string());
    if (bytes) {
        for (const crateview::ProField &field : header.fields) {
            // Passing FieldList as parent adds the row to it. Upper-casing the digits also turns
            // the prefix into "0X", which the replace puts back: offset 28 goes from "0x001c"
            // through "0X001C" to "0x001C".
            auto *item = new QTreeWidgetItem(FieldList,
                {QStringLiteral("0x%1").arg(field.offset, 4, 16, QLatin1Char('0')).toUpper().replace("0X", "0x"),
                    QString::fromStdString(field.name), QString::fromStdString(field.value),
                    QString::fromStdString(field.hex)});
            item->setFont(3, fixed);
        }
        HexView->setPlainText(QString::fromStdString(crateview::hexDump(*bytes)));
        StatusLabel->setText(QStringLiteral("%1 prototype, %2 bytes")
                                 .arg(QString::fromUtf8(crateview::proTypeName(header.type).data()))
                                 .arg(bytes->size()));
    } else {
        StatusLabel->setText(QStringLiteral("The file cannot be read."));
    }
    // Has to follow the filling, because the widths are measured from the rows present.
    for (int column = 0; column < 4; ++column)
        FieldList->resizeColumnToContents(column);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(FieldList);
    splitter->addWidget(HexView);
    // The table and the dump share the width at about three to two when the window is resized.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(StatusLabel);
    show();
}
