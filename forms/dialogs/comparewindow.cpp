/*
 * Compares the open archive with a picked archive or folder and lists the names by kind, with a
 * filter box for each kind. A pick goes to runCompare, which asks the compare callback, stores the
 * other side with the differences found, and builds one row for each difference. Rows carry an
 * index into m_differences, so the list and that vector have to be replaced together; applyFilters
 * and selectedItems look a difference up through it. Extract and import hand copies of the chosen
 * differences to their callbacks, and an import that returns true starts the comparison anew.
 */
#include "forms/dialogs/comparewindow.h"

#include "forms/widgets/displaytext.h"
#include "platform/desktop/userdialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using archivecompare::Kind;

// Has to cover the highest Kind value and match the size of GroupBoxes in the header, because the
// tables and counts are indexed by kind.
constexpr int KindCount = 4;

// What the window shows for one kind; position n in Groups serves the kind whose value is n.
struct Group {
    const char *boxName;
    const char *caption;
    // Shown in the first column of a row, and the same sign that the caption has in brackets.
    const char *mark;
};

// In the order of archivecompare::Kind.
constexpr Group Groups[KindCount] = {
    {"OnlyInThisBox", "Only in &this archive (-)", "-"},
    {"OnlyInOtherBox", "Only in the &other (+)", "+"},
    {"DifferentBox", "&Different (~)", "~"},
    {"SameBox", "&Same (=)", "="},
};

// Gives the index into Groups, GroupBoxes and the counts, so the values of Kind must run from 0
// without gaps: Different, third in Groups, has to be 2.
int indexOf(Kind kind)
{
    return static_cast<int>(kind);
}

// Decodes a disk path the way Qt decodes file names on the platform; entry names go through
// displayText instead.
QString diskText(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

TCompareForm::TCompareForm(QWidget *owner, desktop::UserDialogs &dialogs, Compare compare, Act extract, Act import)
    : QWidget(owner, Qt::Window),
      m_dialogs(dialogs),
      m_compare(std::move(compare)),
      m_extract(std::move(extract)),
      m_import(std::move(import)),
      ArchiveButton(new QPushButton(QStringLiteral("&Archive..."), this)),
      FolderButton(new QPushButton(QStringLiteral("&Folder..."), this)),
      OtherLabel(new QLabel(QStringLiteral("Compare this archive with another archive or with a folder."), this)),
      Differences(new QTreeWidget(this)),
      ExtractButton(new QPushButton(QStringLiteral("&Extract selected..."), this)),
      ImportButton(new QPushButton(QStringLiteral("&Import selected"), this)),
      CountLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("CompareForm"));
    setWindowTitle(QStringLiteral("Compare"));
    resize(560, 440);

    ArchiveButton->setObjectName(QStringLiteral("ArchiveButton"));
    FolderButton->setObjectName(QStringLiteral("FolderButton"));
    OtherLabel->setObjectName(QStringLiteral("OtherLabel"));
    ExtractButton->setObjectName(QStringLiteral("ExtractButton"));
    ExtractButton->setToolTip(QStringLiteral("This archive's copies of the selected names"));
    ImportButton->setObjectName(QStringLiteral("ImportButton"));
    ImportButton->setToolTip(QStringLiteral("The other side's copies of the selected names, put into this archive"));
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    Differences->setObjectName(QStringLiteral("Differences"));
    Differences->setRootIsDecorated(false);
    // Several rows can be picked at once; selectedItems gathers them for extract and import.
    Differences->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Differences->setHeaderLabels({QString(), QStringLiteral("Name"), QStringLiteral("Note")});
    Differences->header()->setStretchLastSection(true);
    Differences->setColumnWidth(0, 30);
    Differences->setColumnWidth(1, 320);

    auto *choose = new QHBoxLayout;
    choose->addWidget(new QLabel(QStringLiteral("Compare with:"), this));
    choose->addWidget(ArchiveButton);
    choose->addWidget(FolderButton);
    choose->addStretch(1);
    auto *filters = new QHBoxLayout;
    // Shown in the order of the command line's marks: + - ~ =.
    for (const Kind kind : {Kind::OnlyInSecond, Kind::OnlyInFirst, Kind::Different, Kind::Same}) {
        const int i = indexOf(kind);
        GroupBoxes[i] = new QCheckBox(QString::fromLatin1(Groups[i].caption), this);
        GroupBoxes[i]->setObjectName(QString::fromLatin1(Groups[i].boxName));
        // The same names are what the comparison is not about; shown on demand.
        GroupBoxes[i]->setChecked(i != indexOf(Kind::Same));
        // Connected after setChecked, so setting the starting state does not run applyFilters.
        connect(GroupBoxes[i], &QCheckBox::toggled, this, &TCompareForm::applyFilters);
        filters->addWidget(GroupBoxes[i]);
    }
    filters->addStretch(1);
    auto *act = new QHBoxLayout;
    act->addWidget(CountLabel, 1);
    act->addWidget(ExtractButton);
    act->addWidget(ImportButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choose);
    layout->addWidget(OtherLabel);
    layout->addLayout(filters);
    layout->addWidget(Differences, 1);
    layout->addLayout(act);

    connect(ArchiveButton, &QPushButton::clicked, this, &TCompareForm::chooseArchive);
    connect(FolderButton, &QPushButton::clicked, this, &TCompareForm::chooseFolder);
    connect(ExtractButton, &QPushButton::clicked, this, &TCompareForm::extractSelected);
    connect(ImportButton, &QPushButton::clicked, this, &TCompareForm::importSelected);
    // Comes last because it writes to the labels, the list and the buttons, which must exist by
    // then.
    clearResults();
}

// Returns to the state before the first comparison. The filter boxes keep their settings, so the
// next comparison is shown with the same kinds hidden.
void TCompareForm::clearResults()
{
    // With no other side stored, extractSelected and importSelected do nothing.
    m_other.reset();
    m_differences = {};
    Differences->clear();
    OtherLabel->setText(QStringLiteral("Compare this archive with another archive or with a folder."));
    CountLabel->clear();
    ExtractButton->setEnabled(false);
    ImportButton->setEnabled(false);
}

void TCompareForm::chooseArchive()
{
    const QString chosen = m_dialogs.openFileName(this, QStringLiteral("Fallout Data File (*.dat)"), QString());
    // An empty name means the user cancelled, and the comparison on show stays as it was.
    if (chosen.isEmpty())
        return;
    runCompare(Other{diskPath(chosen), false});
}

void TCompareForm::chooseFolder()
{
    const QString chosen
        = m_dialogs.existingFolder(this, QStringLiteral("Select the folder to compare with:"), QString());
    if (chosen.isEmpty())
        return;
    // The flag marks the path as a folder; chooseArchive passes false. It also picks the wording
    // of OtherLabel.
    runCompare(Other{diskPath(chosen), true});
}

void TCompareForm::runCompare(const Other &other)
{
    // A comparison that did not run (another command runs, the other side
    // cannot be read) leaves the last one shown.
    std::optional<commands::Differences> found = m_compare(other);
    if (!found)
        return;
    // The other side and its differences are stored together, so that a later extract or import
    // names the side these rows came from.
    m_other = other;
    m_differences = std::move(*found);
    OtherLabel->setText(
        (other.folder ? QStringLiteral("Folder: %1") : QStringLiteral("Archive: %1")).arg(diskText(other.path)));
    // The old rows hold indexes into the replaced vector, so they go before anything looks an item
    // up through them.
    Differences->clear();
    int counts[KindCount] = {};
    for (std::size_t i = 0; i < m_differences.items.size(); ++i) {
        const commands::Difference &item = m_differences.items[i];
        const int kind = indexOf(item.kind);
        // Counts go by kind and take no notice of the filters, so hidden rows are in the totals
        // too.
        ++counts[kind];
        auto *row = new QTreeWidgetItem(Differences,
            {QString::fromLatin1(Groups[kind].mark), displayText(item.name), QString::fromStdString(item.problem)});
        // Ties the row to its difference by position: the third item gets 2, and
        // m_differences.items[2] is read back for it.
        row->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
    }
    const QLocale locale;
    QString text
        = QStringLiteral("%1 only in the other, %2 only in this archive, %3 different, %4 the same")
              .arg(locale.toString(counts[indexOf(Kind::OnlyInSecond)]),
                  locale.toString(counts[indexOf(Kind::OnlyInFirst)]),
                  locale.toString(counts[indexOf(Kind::Different)]), locale.toString(counts[indexOf(Kind::Same)]));
    // A cancelled comparison still shows what it found, and the counts then cover just that part.
    if (m_differences.cancelled)
        text += QStringLiteral(" before the comparison was cancelled");
    CountLabel->setText(text);
    ExtractButton->setEnabled(true);
    ImportButton->setEnabled(true);
    // New rows start visible, so the boxes have to be applied to them here.
    applyFilters();
}

// Hides rows instead of removing them, so a box can bring its kind back without a new comparison.
void TCompareForm::applyFilters()
{
    for (int row = 0; row < Differences->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = Differences->topLevelItem(row);
        const auto index = item->data(0, Qt::UserRole).toULongLong();
        item->setHidden(!GroupBoxes[indexOf(m_differences.items[index].kind)]->isChecked());
    }
}

// Walks the rows from top to bottom, so the result follows the list and not the order of clicking.
// With a "-", a "+" and a "~" row selected and the "~" box off, extractSelected gets just the "-"
// row. The items are copies and stay valid when a new comparison replaces m_differences.
std::vector<commands::Difference> TCompareForm::selectedItems(const std::function<bool(Kind)> &wanted) const
{
    std::vector<commands::Difference> items;
    for (int row = 0; row < Differences->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = Differences->topLevelItem(row);
        // Hiding a row does not deselect it, so a selected row may be out of sight and must not be
        // acted on.
        if (item->isHidden() || !item->isSelected())
            continue;
        const commands::Difference &difference = m_differences.items[item->data(0, Qt::UserRole).toULongLong()];
        if (wanted(difference.kind))
            items.push_back(difference);
    }
    return items;
}

void TCompareForm::extractSelected()
{
    // Only this archive's copies can be extracted.
    const std::vector<commands::Difference> items = selectedItems([](Kind kind) { return kind != Kind::OnlyInSecond; });
    // The result is ignored, since extracting calls for no new comparison.
    if (m_other && !items.empty())
        m_extract(*m_other, items);
}

void TCompareForm::importSelected()
{
    // What the other side has and this archive lacks or holds otherwise.
    const std::vector<commands::Difference> items
        = selectedItems([](Kind kind) { return kind == Kind::OnlyInSecond || kind == Kind::Different; });
    // The tests run from left to right, so the import callback is called only with a stored side
    // and at least one item. The copy is passed because clearResults may empty m_other, which a
    // reference into it would not survive.
    if (m_other && !items.empty() && m_import(*m_other, items))
        runCompare(Other(*m_other));
}
