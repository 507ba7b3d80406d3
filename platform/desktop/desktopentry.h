#pragma once
// The parts of a freedesktop.org .desktop file that starting a program needs:
// where the file lies, what its Exec line runs, and how that line turns into
// a program and its arguments for one file or address.

#include <QString>
#include <QStringList>
#include <optional>

namespace desktop {

// A program with its arguments, started without a shell.
struct Command {
    QString program;
    QStringList arguments;

    bool operator==(const Command &) const = default;
};

// The keys of the [Desktop Entry] group used to build a command, with the
// escapes of string values (\s \n \t \r \\) already resolved.
struct DesktopEntry {
    QString filePath;
    QString exec;
    QString icon;
    QString name;
};

// The data folders in the order they are searched: XDG_DATA_HOME (or
// ~/.local/share), then XDG_DATA_DIRS (or /usr/local/share and /usr/share).
QStringList XdgDataDirs();

// The file of a desktop file id such as "org.example.Editor.desktop" below
// <dir>/applications of the first data folder that has it; an id whose dashes
// stand for sub-folders ("vendor-editor.desktop" for vendor/editor.desktop) is
// found too. Empty when no folder has it or the id is not a plain file name.
QString FindDesktopFile(const QString &desktopId, const QStringList &dataDirs);

// Nothing when the file cannot be read or has no [Desktop Entry] group.
std::optional<DesktopEntry> ReadDesktopEntry(const QString &filePath);

// The words of an Exec line: separated by blanks, a double-quoted word may
// hold blanks and the escaped characters \" \` \$ \\. Nothing when a quote is
// left open or the line has no word.
std::optional<QStringList> SplitExecLine(const QString &exec);

// The entry's command for one file path or address. Each word is split before
// the field codes are replaced, so `target` always stays one argument whatever
// it holds: %f %F %u %U give the target, %i gives "--icon" and the icon name
// (nothing without an icon), %c the name, %k the entry's file, %% a percent
// sign; the retired codes %d %D %n %N %v %m give nothing. A line without a
// file code gets the target as its last argument. Nothing when the Exec line
// is malformed or empty, or when its program word would be the target.
std::optional<Command> CommandForTarget(const DesktopEntry &entry, const QString &target);

} // namespace desktop
