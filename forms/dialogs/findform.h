#pragma once
// TFindForm: Edit > "Find...". Looks through the whole archive for the
// entries whose names match a pattern and lists them with their folders;
// double-clicking a result (or Enter on it) shows it in the main window.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class FoundEntriesModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class TFindForm : public QWidget
{
    Q_OBJECT
public:
    // Every entry's archive path that matches `pattern`, in directory order.
    using Search = std::function<std::vector<std::string>(const std::string &pattern)>;
    // Goes to the entry in the main window.
    using Show = std::function<void(const std::string &name)>;

    TFindForm(QWidget *owner, Search search, Show show);

    // Forgets the results: they belong to an archive that is no longer shown.
    void clearResults();

private:
    void runSearch();
    void showResult(const QModelIndex &index);

    Search m_search;
    Show m_show;
    FoundEntriesModel *m_found;
    QLineEdit *PatternEdit;
    QPushButton *FindButton;
    QTableView *Results;
    QLabel *CountLabel;
};
