#include "forms/dialogs/findform.h"

#include "forms/widgets/displaytext.h"
#include "forms/widgets/imagelists.h"

#include <QAbstractTableModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>

// The results: each entry's file name and the folder it is in.
class FoundEntriesModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setNames(std::vector<std::string> names)
    {
        beginResetModel();
        m_names = std::move(names);
        endResetModel();
    }
    const std::string &name(int row) const { return m_names[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_names.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const std::string &entry = name(index.row());
        const auto slash = entry.rfind('\\');
        const std::size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
        if (role == Qt::DecorationRole && index.column() == 0)
            return imagelists::imageList2(imagelists::File);
        if (role != Qt::DisplayRole)
            return {};
        return index.column() == 0 ? displayText(entry.substr(fileStart)) : displayText(entry.substr(0, fileStart));
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("Name") : QStringLiteral("Folder");
    }

private:
    std::vector<std::string> m_names;
};

TFindForm::TFindForm(QWidget *owner, Search search, Show show)
    : QWidget(owner, Qt::Window),
      m_search(std::move(search)),
      m_show(std::move(show)),
      m_found(new FoundEntriesModel(this)),
      PatternEdit(new QLineEdit(this)),
      FindButton(new QPushButton(QStringLiteral("&Find"), this)),
      Results(new QTableView(this)),
      CountLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("FindForm"));
    setWindowTitle(QStringLiteral("Find"));
    resize(520, 400);

    auto *prompt = new QLabel(QStringLiteral("Entries &named (* and ? as wildcards):"), this);
    prompt->setBuddy(PatternEdit);
    PatternEdit->setObjectName(QStringLiteral("PatternEdit"));
    FindButton->setObjectName(QStringLiteral("FindButton"));
    FindButton->setDefault(true);
    Results->setObjectName(QStringLiteral("Results"));
    Results->setModel(m_found);
    Results->setSelectionBehavior(QAbstractItemView::SelectRows);
    Results->setSelectionMode(QAbstractItemView::SingleSelection);
    Results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Results->setShowGrid(false);
    Results->setWordWrap(false);
    Results->verticalHeader()->hide();
    Results->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Results->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    Results->horizontalHeader()->setStretchLastSection(true);
    Results->setColumnWidth(0, 200);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(prompt, 0, 0, 1, 2);
    layout->addWidget(PatternEdit, 1, 0);
    layout->addWidget(FindButton, 1, 1);
    layout->addWidget(Results, 2, 0, 1, 2);
    layout->addWidget(CountLabel, 3, 0, 1, 2);

    connect(FindButton, &QPushButton::clicked, this, &TFindForm::runSearch);
    connect(PatternEdit, &QLineEdit::returnPressed, this, &TFindForm::runSearch);
    // A double-click or Enter.
    connect(Results, &QAbstractItemView::activated, this, &TFindForm::showResult);
}

void TFindForm::clearResults()
{
    m_found->setNames({});
    CountLabel->clear();
}

void TFindForm::runSearch()
{
    m_found->setNames(m_search(typedBytes(PatternEdit->text())));
    CountLabel->setText(QStringLiteral("%1 entries found").arg(QLocale().toString(m_found->rowCount())));
    if (m_found->rowCount() > 0)
        Results->selectRow(0);
}

void TFindForm::showResult(const QModelIndex &index)
{
    if (index.isValid())
        m_show(m_found->name(index.row()));
}
