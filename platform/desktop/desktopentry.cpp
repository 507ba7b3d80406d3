#include "platform/desktop/desktopentry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringView>
#include <utility>

namespace desktop {
namespace {

// The escapes of a string value; any other backslash stays for the Exec
// line's own quoting rules, which are applied afterwards.
QString UnescapeValue(QStringView value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        const QChar next = value[i + 1];
        if (next == u's')
            text += u' ';
        else if (next == u'n')
            text += u'\n';
        else if (next == u't')
            text += u'\t';
        else if (next == u'r')
            text += u'\r';
        else if (next == u'\\')
            text += u'\\';
        else {
            text += c;
            text += next;
        }
        ++i;
    }
    return text;
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Inside double quotes a backslash makes these characters literal.
bool IsQuotedEscape(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

bool IsFileCode(QChar code)
{
    return code == u'f' || code == u'F' || code == u'u' || code == u'U';
}

struct Expansion {
    const DesktopEntry &entry;
    const QString &target;
    bool targetUsed = false;

    // One word of the Exec line with its field codes replaced; the codes that
    // stand for a list of words are handled by the caller.
    QString expandWord(const QString &word)
    {
        QString text;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word[i] != u'%' || i + 1 == word.size()) {
                text += word[i];
                continue;
            }
            const QChar code = word[++i];
            if (code == u'%') {
                text += u'%';
            } else if (IsFileCode(code)) {
                text += target;
                targetUsed = true;
            } else if (code == u'c') {
                text += entry.name;
            } else if (code == u'k') {
                text += entry.filePath;
            }
            // %i inside a longer word, the retired codes and unknown codes give nothing.
        }
        return text;
    }
};

} // namespace

QStringList XdgDataDirs()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    QStringList dirs{home};
    dirs += system.split(u':', Qt::SkipEmptyParts);
    return dirs;
}

QString FindDesktopFile(const QString &desktopId, const QStringList &dataDirs)
{
    // The id comes from another program: it must name a file, not a path.
    if (!desktopId.endsWith(QStringLiteral(".desktop")) || desktopId.contains(u'/') || desktopId.startsWith(u'.'))
        return {};
    for (const QString &dataDir : dataDirs) {
        const QString applications = dataDir + QStringLiteral("/applications");
        const QString direct = applications + u'/' + desktopId;
        if (QFileInfo(direct).isFile())
            return direct;
        QDirIterator walk(applications, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString file = walk.next();
            QString id = QDir(applications).relativeFilePath(file);
            id.replace(u'/', u'-');
            if (id == desktopId)
                return file;
        }
    }
    return {};
}

std::optional<DesktopEntry> ReadDesktopEntry(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    DesktopEntry entry;
    entry.filePath = filePath;
    bool inEntryGroup = false;
    bool sawEntryGroup = false;
    bool haveExec = false, haveIcon = false, haveName = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inEntryGroup = line == QStringLiteral("[Desktop Entry]");
            sawEntryGroup = sawEntryGroup || inEntryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntryGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = UnescapeValue(QStringView(line).mid(equals + 1).trimmed());
        // The first of a repeated key counts.
        if (key == QStringLiteral("Exec") && !haveExec) {
            entry.exec = value;
            haveExec = true;
        } else if (key == QStringLiteral("Icon") && !haveIcon) {
            entry.icon = value;
            haveIcon = true;
        } else if (key == QStringLiteral("Name") && !haveName) {
            entry.name = value;
            haveName = true;
        }
    }
    if (!sawEntryGroup)
        return std::nullopt;
    return entry;
}

std::optional<QStringList> SplitExecLine(const QString &exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < exec.size() && IsQuotedEscape(exec[i + 1]))
                word += exec[++i];
            else
                word += c;
        } else if (IsBlank(c)) {
            if (inWord)
                words.append(std::exchange(word, QString()));
            inWord = false;
        } else {
            inWord = true;
            if (c == u'"')
                quoted = true;
            else
                word += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words.append(word);
    if (words.isEmpty())
        return std::nullopt;
    return words;
}

std::optional<Command> CommandForTarget(const DesktopEntry &entry, const QString &target)
{
    const std::optional<QStringList> words = SplitExecLine(entry.exec);
    if (!words)
        return std::nullopt;
    Expansion expansion{entry, target};
    QStringList expanded;
    for (const QString &word : *words) {
        if (word == QStringLiteral("%i")) {
            if (!entry.icon.isEmpty())
                expanded << QStringLiteral("--icon") << entry.icon;
            continue;
        }
        const QString text = expansion.expandWord(word);
        // The target is never the program: a file name must not decide what runs.
        if (expanded.isEmpty() && expansion.targetUsed)
            return std::nullopt;
        // A word made only of codes that give nothing disappears; a quoted
        // empty word ("") stays an empty argument.
        if (text.isEmpty() && !word.isEmpty())
            continue;
        expanded << text;
    }
    if (!expansion.targetUsed)
        expanded << target;
    if (expanded.isEmpty() || expanded.front().isEmpty())
        return std::nullopt;
    Command command;
    command.program = expanded.takeFirst();
    command.arguments = expanded;
    return command;
}

} // namespace desktop
