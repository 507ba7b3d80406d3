#include "forms/msgfrm.h"

#include "forms/formlook.h"
#include "forms/viewerpictures.h"
#include "viewers/codetables.h"
#include "viewers/msgparser.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString ShownText(const std::string &windows1251)
{
    return QString::fromUtf8(crateview::Cp1251ToUtf8(windows1251));
}

} // namespace

TfrmMsg::TfrmMsg(QWidget *owner, const std::string &fileName, int &msgCodeTable)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint),
      Panel1(new QWidget(this)),
      ComboBox1(new QComboBox(Panel1)),
      ListView1(new QTreeWidget(this)),
      StatusBar1(new QStatusBar(this)),
      StatusPanel0(new QLabel(StatusBar1)),
      m_msgCodeTable(msgCodeTable),
      m_rowPicture(viewerpictures::msgRow())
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

    const QString shownName = QFile::decodeName(QByteArray::fromStdString(fileName));
    StatusPanel0->setText(QStringLiteral("File: ") + shownName);
    setWindowTitle(shownName);
    LoadFile(fileName);
    // Connected only after the stored table is shown, so showing it is no change.
    ComboBox1->setCurrentIndex(m_msgCodeTable == 0 ? 0 : 1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmMsg::ComboBox1Change);
    FillList();
    show();
}

void TfrmMsg::ComboBox1Change()
{
    m_msgCodeTable = ComboBox1->currentIndex();
    FillList();
}

void TfrmMsg::LoadFile(const std::string &fileName)
{
    QFile file(QFile::decodeName(QByteArray::fromStdString(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    FileData.assign(bytes.begin(), bytes.end());
}

void TfrmMsg::FillList()
{
    ListView1->clear();
    const auto rows
        = crateview::ParseMsg(std::span<const std::uint8_t>(FileData), crateview::CodeTableByIndex(m_msgCodeTable));
    for (const crateview::MsgRow &row : rows)
        AddRow(row.value, row.value2, row.data);
}

void TfrmMsg::AddRow(const std::string &value, const std::string &value2, const std::string &text)
{
    auto *item = new QTreeWidgetItem(ListView1, {ShownText(value), ShownText(value2), ShownText(text)});
    item->setIcon(0, m_rowPicture);
}
