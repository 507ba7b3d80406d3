/*
 * Searches an archive by entry name, and by text if words are given, and lists the hits in a
 * table. runSearch passes both fields to the search callback and moves the result into
 * FoundEntriesModel, which works out the cell texts when the view asks for them. A line number of
 * 0 marks a hit on a name alone; that number decides what the Line column shows and whether
 * showResult goes to the entry or opens it at a line.
 */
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

// The results: each entry's file name and the folder it is in, and for a
// search of text the line that matched and its number.
class FoundEntriesModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset tells the view that the old rows are gone, so it drops its selection and indexes
    // before it reads the new ones.
    void setFound(std::vector<commands::FoundLine> found)
    {
        beginResetModel();
        m_found = std::move(found);
        endResetModel();
    }
    // The row is not checked, so it must be below rowCount().
    const commands::FoundLine &found(int row) const { return m_found[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A table has no child rows, so a valid parent gets 0.
        return parent.isValid() ? 0 : static_cast<int>(m_found.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 4; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const commands::FoundLine &item = found(index.row());
        const std::string &entry = item.name;
        const auto slash = entry.rfind('\\');
        // The file name starts after the last backslash, or at 0 for an entry outside any folder.
        // For "art\items\a.frm" the backslash is at 9 and the start is 10, so the Name column gets
        // "a.frm" and Folder gets "art\items\", with its final backslash.
        const std::size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
        if (role == Qt::DecorationRole && index.column() == 0)
            return imagelists::imageList2(imagelists::File);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return displayText(entry.substr(fileStart));
        case 1:
            return displayText(entry.substr(0, fileStart));
        case 2:
            // An empty value leaves the cell blank for a hit on a name alone.
            return item.lineNumber > 0 ? QVariant(item.lineNumber) : QVariant();
        default:
            // The text column. The line is decoded as UTF-8, unlike the names, which go through
            // displayText.
            return QString::fromUtf8(item.line.data(), static_cast<qsizetype>(item.line.size()));
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // One title for each column, in the order of the cases in data(); columnCount has to agree
        // with both.
        static const char *const Titles[] = {"Name", "Folder", "Line", "Text"};
        return QString::fromLatin1(Titles[section]);
    }

private:
    std::vector<commands::FoundLine> m_found;
};

TFindForm::TFindForm(QWidget *owner, Search search, Show show, OpenAt openAt)
    : QWidget(owner, Qt::Window),
      m_search(std::move(search)),
      m_show(std::move(show)),
      m_openAt(std::move(openAt)),
      m_found(new FoundEntriesModel(this)),
      PatternEdit(new QLineEdit(this)),
      ContainingEdit(new QLineEdit(this)),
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
    auto *textPrompt = new QLabel(QStringLiteral("&Containing text (any case; empty looks at names only):"), this);
    textPrompt->setBuddy(ContainingEdit);
    ContainingEdit->setObjectName(QStringLiteral("ContainingEdit"));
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
    // Fixed rows of one text line spare the view from measuring contents, which matters with long
    // result lists.
    Results->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Results->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    Results->horizontalHeader()->setStretchLastSection(true);
    Results->setColumnWidth(0, 200);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(prompt, 0, 0, 1, 2);
    layout->addWidget(PatternEdit, 1, 0);
    layout->addWidget(FindButton, 1, 1);
    layout->addWidget(textPrompt, 2, 0, 1, 2);
    layout->addWidget(ContainingEdit, 3, 0);
    layout->addWidget(Results, 4, 0, 1, 2);
    layout->addWidget(CountLabel, 5, 0, 1, 2);

    connect(FindButton, &QPushButton::clicked, this, &TFindForm::runSearch);
    // The window is not a QDialog, so Enter in a field does not press the default button by
    // itself; these two connections start the search instead.
    connect(PatternEdit, &QLineEdit::returnPressed, this, &TFindForm::runSearch);
    connect(ContainingEdit, &QLineEdit::returnPressed, this, &TFindForm::runSearch);
    // A double-click or Enter.
    connect(Results, &QAbstractItemView::activated, this, &TFindForm::showResult);
}

// Empties the list and the count but leaves both typed fields, so the same search can be run on
// the next archive.
void TFindForm::clearResults()
{
    m_found->setFound({});
    CountLabel->clear();
}

void TFindForm::runSearch()
{
    const std::string words = ContainingEdit->text().toStdString();
    // The pattern is turned into bytes by typedBytes, while the words are passed as UTF-8.
    std::optional<commands::FoundText> found = m_search(typedBytes(PatternEdit->text()), words);
    // Nothing came back because the search did not run, so the earlier results and count stay.
    if (!found)
        return;
    // Only the lines are moved out; the cancelled flag is still read from found below.
    m_found->setFound(std::move(found->lines));
    // The line columns say something only for a search of text.
    Results->setColumnHidden(2, words.empty());
    Results->setColumnHidden(3, words.empty());
    const QString count = QLocale().toString(m_found->rowCount());
    QString text
        = words.empty() ? QStringLiteral("%1 entries found").arg(count) : QStringLiteral("%1 lines found").arg(count);
    // A cancelled search still lists what it found up to then.
    if (found->cancelled)
        text += QStringLiteral(" before the search was cancelled");
    CountLabel->setText(text);
    if (m_found->rowCount() > 0)
        Results->selectRow(0);
}

// Reads the hit by its row, so any cell of the row will do.
void TFindForm::showResult(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const commands::FoundLine &item = m_found->found(index.row());
    if (item.lineNumber > 0)
        m_openAt(item.name, item.lineNumber);
    else
        m_show(item.name);
}
