/*
 * Shows the rows of one message file in a window of its own, decoded with a chosen encoding and
 * narrowed by a search text. The file object is made once; a change of encoding asks it for the
 * rows again and rebuilds the list, while a change of the search text only hides or shows existing
 * rows. Two combo boxes offer the encoding, and both lead to one method that brings them into step
 * before the refill. The refill reads the encoding from the longer list, so that list has to be
 * set first.
 */
#include "forms/msgfrm.h"

#include "forms/formlook.h"
#include "forms/viewerpictures.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// The child widgets belong to their Qt parents. The window shows itself and is deleted when
// closed, so it has to be created with new and no pointer to it kept past that.
TfrmMsg::TfrmMsg(QWidget *owner, const std::string &fileName, ViewerServices services)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint),
      Panel1(new QWidget(this)),
      ComboBox1(new QComboBox(Panel1)),
      EncodingList(new QComboBox(Panel1)),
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
    ComboBox1->addItems({QStringLiteral("Levaja"), QStringLiteral("Fargus")});
    auto *encodingLabel = new QLabel(QStringLiteral("Encoding"), Panel1);
    encodingLabel->setGeometry(161, 6, 56, 21);
    EncodingList->setObjectName(QStringLiteral("EncodingList"));
    EncodingList->setGeometry(219, 6, 115, 21);
    AddEncodingItems(*EncodingList);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setGeometry(342, 6, 150, 21);
    FindEdit->setPlaceholderText(QStringLiteral("Find"));
    FindEdit->setClearButtonEnabled(true);

    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    // Rows stay in the order the file gives them.
    ListView1->setSortingEnabled(false);
    ListView1->setHeaderLabels({QStringLiteral("Value"), QStringLiteral("Value 2"), QStringLiteral("Data")});
    // The data column keeps its 800 pixels, wider than the window at its first size, so long texts
    // are reached by scrolling sideways.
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
    ComboBox1->setCurrentIndex(m_services.msgCodeTable == 0 ? 0 : 1);
    EncodingList->setCurrentIndex(static_cast<int>(m_services.startEncoding()));
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmMsg::ComboBox1Change);
    connect(EncodingList, &QComboBox::currentIndexChanged, this, &TfrmMsg::EncodingChange);
    connect(FindEdit, &QLineEdit::textChanged, this, &TfrmMsg::FilterRows);
    // Nothing was connected while the lists were set, so the first fill has to be called here.
    FillList();
    show();
}

void TfrmMsg::ComboBox1Change()
{
    m_services.msgCodeTable = ComboBox1->currentIndex();
    // The row number is used as the encoding's value, so the order of the items in this box must
    // follow the enum. The same holds for the encoding list.
    showChoice(static_cast<crateview::TextEncoding>(ComboBox1->currentIndex()));
}

void TfrmMsg::EncodingChange()
{
    showChoice(static_cast<crateview::TextEncoding>(EncodingList->currentIndex()));
}

void TfrmMsg::showChoice(crateview::TextEncoding encoding)
{
    // The choice is handed to the services before the list is rebuilt.
    m_services.keep(encoding);
    // The two lists show one choice: a table picked in either is picked in both.
    const QSignalBlocker blockTables(ComboBox1);
    const QSignalBlocker blockEncodings(EncodingList);
    EncodingList->setCurrentIndex(static_cast<int>(encoding));
    // An encoding that is no code table has no item in the small box, which then keeps its last
    // table.
    if (crateview::isCodeTable(encoding))
        ComboBox1->setCurrentIndex(static_cast<int>(encoding));
    FillList();
}

void TfrmMsg::FillList()
{
    ListView1->clear();
    const auto chosen = static_cast<crateview::TextEncoding>(EncodingList->currentIndex());
    for (const crateview::MsgRow &row : m_file.rows(chosen))
        AddRow(row.value, row.value2, row.data);
    QString status = QStringLiteral("File: ") + m_shownName;
    // A guess is shown with the encoding it resolved to, so the user can see which one produced
    // the text.
    if (chosen == crateview::TextEncoding::Guess)
        status += QStringLiteral("  (guessed: %1)")
                      .arg(QString::fromUtf8(crateview::encodingName(m_file.resolve(chosen)).data()));
    StatusPanel0->setText(status);
    // Fresh rows start out visible, so the search text has to be applied again after each fill.
    FilterRows();
}

// Rows are hidden rather than removed, so clearing the text brings them back without decoding the
// file again. A row stays when any of its three columns contains the text in either case, and an
// empty text keeps them all.
void TfrmMsg::FilterRows()
{
    const QString wanted = FindEdit->text();
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ListView1->topLevelItem(i);
        bool holds = wanted.isEmpty();
        for (int column = 0; column < 3 && !holds; ++column)
            holds = item->text(column).contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!holds);
    }
}

void TfrmMsg::AddRow(const std::string &value, const std::string &value2, const std::string &text)
{
    // Giving the tree as parent appends the row and hands it over to the tree, which deletes it on
    // the next clear. The strings must be UTF-8 whatever encoding was chosen; passing the sizes
    // keeps text after a zero byte.
    auto *item = new QTreeWidgetItem(ListView1,
        {QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())),
            QString::fromUtf8(value2.data(), static_cast<qsizetype>(value2.size())),
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))});
    item->setIcon(0, m_rowPicture);
}
