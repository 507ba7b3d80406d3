#pragma once
// A game install's merged names as the folder tree and the file list show
// them: the folders they lie in, the names a filter lets through (every name,
// the overridden ones, or those one source serves), and each name's bytes,
// read from the source that serves it.

#include "archive/gameview.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ArchiveHost;
class FileListModel;
class FolderTreeModel;

class GameContent
{
public:
    enum class Filter {
        All,
        // The names that shadow a lower source.
        Overridden,
        // The names one source serves: what it adds to the game.
        OneSource,
    };

    explicit GameContent(gameview::GameView view) : m_view(std::move(view)) { }

    const gameview::GameView &view() const { return m_view; }
    // `source` counts only for Filter::OneSource.
    void setFilter(Filter filter, std::size_t source = 0);

    // The folders of the names the filter lets through, below a root captioned `rootCaption`.
    void buildTree(FolderTreeModel &tree, const std::string &rootCaption) const;
    // What the filter lets through directly in `folder` ("" or ending in a backslash).
    void fillList(FileListModel &list, const std::string &folder) const;
    // Which source serves the entry, and how many it shadows.
    QString sourceTip(const gameview::MergedEntry &entry) const;

    // The bytes the game reads for `name`; nothing, with the reason in `error`, when they cannot be read.
    std::optional<std::string> read(const std::string &name, ArchiveHost &host, std::string &error) const;
    // Writes every name the filter lets through that `items` name (a file, or
    // a folder with all below it) below `destFolder`, as the game reads it.
    // The names that failed, each with its reason.
    std::vector<std::string> extract(
        const std::vector<std::string> &items, const std::string &destFolder, ArchiveHost &host) const;

private:
    bool passes(const gameview::MergedEntry &entry) const;

    gameview::GameView m_view;
    Filter m_filter = Filter::All;
    std::size_t m_source = 0;
};
