#pragma once
// TCompareForm: File > "Compare with...". The open archive against another
// archive or a disk folder that the user picks here: the names only on the
// other side (+), only in this archive (-), with different content (~) and
// the same (=), each group shown or hidden by its box. The selected shown
// differences can be extracted from this archive, or imported from the other
// side; after an import the comparison runs again.

#include "forms/commands/comparecommands.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace desktop {
class UserDialogs;
}

class TCompareForm : public QWidget
{
    Q_OBJECT
public:
    // The other side: an archive's path, or a disk folder.
    struct Other {
        std::string path;
        bool folder = false;
    };
    // Nothing when the comparison did not run.
    using Compare = std::function<std::optional<commands::Differences>(const Other &other)>;
    // Acts on the selected items; true when the archive may have changed.
    using Act = std::function<bool(const Other &other, const std::vector<commands::Difference> &items)>;

    TCompareForm(QWidget *owner, desktop::UserDialogs &dialogs, Compare compare, Act extract, Act import);

    // Forgets the comparison: it belongs to an archive that is no longer shown.
    void clearResults();

private:
    void chooseArchive();
    void chooseFolder();
    void runCompare(const Other &other);
    void applyFilters();
    // The selected rows that are shown, whose kind `wanted` takes.
    std::vector<commands::Difference> selectedItems(const std::function<bool(archivecompare::Kind)> &wanted) const;
    void extractSelected();
    void importSelected();

    desktop::UserDialogs &m_dialogs;
    Compare m_compare;
    Act m_extract;
    Act m_import;
    std::optional<Other> m_other;
    commands::Differences m_differences;
    QPushButton *ArchiveButton;
    QPushButton *FolderButton;
    QLabel *OtherLabel;
    // One per group, in the order of archivecompare::Kind.
    QCheckBox *GroupBoxes[4];
    QTreeWidget *Differences;
    QPushButton *ExtractButton;
    QPushButton *ImportButton;
    QLabel *CountLabel;
};
