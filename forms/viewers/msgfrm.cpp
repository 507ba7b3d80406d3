/*
 * Shows a message file as a three-column list whose encoding can be changed and whose rows can be
 * searched. The constructor builds the controls, selects the stored encoding and shows the window
 * itself. FillList rebuilds the list from m_file in the chosen encoding, then runs FilterRows,
 * which also answers each edit of the search text. GoToLine turns a line of the file into a row
 * number, so the items must stay in the order FillList adds them.
 */
#include "forms/viewers/msgfrm.h"

#include "forms/widgets/formlook.h"
#include "forms/widgets/viewerpictures.h"
#include "viewers/msgparser.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

TfrmMsg::TfrmMsg(QWidget *owner, const std::string &fileName, ViewerServices services)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint),
      Panel1(new QWidget(this)),
      ComboBox1(new QComboBox(Panel1)),
      FindEdit(new QLineEdit(Panel1)),
      ListView1(new QTreeWidget(this)),
      StatusBar1(new QStatusBar(this)),
      StatusPanel0(new QLabel(StatusBar1)),
      m_services(services),
      m_rowPicture(viewerpictures::msgRow()),
      m_file(fileName),
      m_shownName(QFile::decodeName(QByteArray::fromStdString(fileName)))
{
    setObjectName(QStringLiteral("frmMsg"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Small letters, so the numbers fit beside the row picture in 50 pixels.
    setFont(DesignFont());
    resize(548, 407);

    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(33);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(8, 6, 145, 21);
    ComboBox1->setToolTip(QStringLiteral("Encoding"));
    ComboBox1->setAccessibleName(QStringLiteral("Encoding"));
    AddEncodingItems(*ComboBox1);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setGeometry(161, 6, 150, 21);
    FindEdit->setPlaceholderText(QStringLiteral("Find"));
    FindEdit->setClearButtonEnabled(true);

    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSortingEnabled(false);
    ListView1->setHeaderLabels({QStringLiteral("Value"), QStringLiteral("Value 2"), QStringLiteral("Data")});
    ListView1->header()->setStretchLastSection(false);
    ListView1->setColumnWidth(0, 50);
    ListView1->setColumnWidth(1, 50);
    ListView1->setColumnWidth(2, 800);

    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusBar1->addWidget(StatusPanel0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(ListView1, 1);
    layout->addWidget(StatusBar1);

    setWindowTitle(m_shownName);
    // Connected only after the stored choice is shown, so showing it is no change.
    ComboBox1->setCurrentIndex(static_cast<int>(m_services.startEncoding()));
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmMsg::ComboBox1Change);
    connect(FindEdit, &QLineEdit::textChanged, this, &TfrmMsg::FilterRows);
    FillList();
    show();
}

void TfrmMsg::ComboBox1Change()
{
    m_services.keep(chosenEncoding());
    FillList();
}

// The list index is the enum value, so AddEncodingItems must add the items in the order of
// TextEncoding; the constructor's setCurrentIndex relies on it too.
crateview::TextEncoding TfrmMsg::chosenEncoding() const
{
    return static_cast<crateview::TextEncoding>(ComboBox1->currentIndex());
}

void TfrmMsg::FillList()
{
    // This deletes the items with their hidden state, hence the FilterRows call at the end, which
    // applies the search text to the new rows.
    ListView1->clear();
    const crateview::TextEncoding chosen = chosenEncoding();
    for (const crateview::MsgRow &row : m_file.rows(chosen))
        AddRow(row.value, row.value2, row.data);
    QString status = QStringLiteral("File: ") + m_shownName;
    if (chosen == crateview::TextEncoding::Guess)
        status += QStringLiteral("  (guessed: %1)")
                      .arg(QString::fromUtf8(crateview::encodingName(m_file.resolve(chosen)).data()));
    StatusPanel0->setText(status);
    FilterRows();
}

void TfrmMsg::FilterRows()
{
    const QString wanted = FindEdit->text();
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ListView1->topLevelItem(i);
        bool holds = wanted.isEmpty();
        for (int column = 0; column < 3 && !holds; ++column)
            holds = item->text(column).contains(wanted, Qt::CaseInsensitive);
        // Hidden, not removed: an item's index stays its row number, which GoToLine depends on,
        // and clearing the search brings the rows back.
        item->setHidden(!holds);
    }
}

void TfrmMsg::GoToLine(std::uint32_t line)
{
    // Worked out for the encoding the list was filled with, so that a position in rowLines is also
    // an item's index.
    const std::vector<std::uint32_t> rowLines
        = crateview::msgRowLines(m_file.bytes(), m_file.resolve(chosenEncoding()));
    const auto row = std::lower_bound(rowLines.begin(), rowLines.end(), line) - rowLines.begin();
    QTreeWidgetItem *item = ListView1->topLevelItem(static_cast<int>(row));
    if (!item)
        return;
    ListView1->setCurrentItem(item);
    ListView1->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void TfrmMsg::AddRow(const std::string &value, const std::string &value2, const std::string &text)
{
    // Passing the list as parent appends the item and makes the list its owner. The sizes go
    // along, so a zero byte does not cut the text short.
    auto *item = new QTreeWidgetItem(ListView1,
        {QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())),
            QString::fromUtf8(value2.data(), static_cast<qsizetype>(value2.size())),
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))});
    item->setIcon(0, m_rowPicture);
}
