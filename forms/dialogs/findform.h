#pragma once
// TFindForm: Edit > "Find...". Looks through the whole archive for the
// entries whose names match a pattern and lists them with their folders; with
// words in "containing text", it lists the lines of those entries' texts that
// hold the words instead. Double-clicking a result (or Enter on it) shows the
// entry in the main window, or a line in the entry's viewer at that row.

#include "forms/commands/textfind.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class FoundEntriesModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class TFindForm : public QWidget
{
    Q_OBJECT
public:
    // With `words` empty, every entry's archive path that matches `pattern`,
    // in directory order, as lines numbered 0; else the lines that hold the
    // words. Nothing when the search did not run.
    using Search
        = std::function<std::optional<commands::FoundText>(const std::string &pattern, const std::string &words)>;
    // Goes to the entry in the main window.
    using Show = std::function<void(const std::string &name)>;
    // Opens the entry in its viewer at line `line` (counted from 1).
    using OpenAt = std::function<void(const std::string &name, std::uint32_t line)>;

    TFindForm(QWidget *owner, Search search, Show show, OpenAt openAt);

    // Forgets the results: they belong to an archive that is no longer shown.
    void clearResults();

private:
    void runSearch();
    void showResult(const QModelIndex &index);

    Search m_search;
    Show m_show;
    OpenAt m_openAt;
    FoundEntriesModel *m_found;
    QLineEdit *PatternEdit;
    QLineEdit *ContainingEdit;
    QPushButton *FindButton;
    QTableView *Results;
    QLabel *CountLabel;
};
