#include "fakedialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

template <typename T> T take(std::deque<T> &answers, int &unanswered)
{
    if (answers.empty()) {
        ++unanswered;
        return T();
    }
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

QString FakeDialogs::openFileName(QWidget *, const QString &filter, const QString &startFolder)
{
    fileFilters << filter;
    fileStarts << startFolder;
    return take(openFileAnswers, unanswered);
}

QStringList FakeDialogs::openFileNames(QWidget *, const QString &filter, const QString &startFolder)
{
    fileFilters << filter;
    fileStarts << startFolder;
    return take(openFilesAnswers, unanswered);
}

QString FakeDialogs::saveFileName(QWidget *, const QString &filter)
{
    fileFilters << filter;
    return take(saveFileAnswers, unanswered);
}

QString FakeDialogs::existingFolder(QWidget *, const QString &title, const QString &startFolder)
{
    folderTitles << title;
    folderStarts << startFolder;
    return take(folderAnswers, unanswered);
}

QMessageBox::StandardButton FakeDialogs::message(QWidget *parent, const desktop::MessageRequest &request)
{
    messages.push_back(request);
    messageParents.push_back(parent);
    if (duringMessage)
        duringMessage();
    if (messageAnswers.empty())
        return request.defaultButton;
    const QMessageBox::StandardButton answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

int FakeDialogs::exec(QDialog &dialog)
{
    ++dialogsShown;
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    if (dialogScripts.empty()) {
        ++unanswered;
        dialog.reject();
    } else {
        const auto script = std::move(dialogScripts.front());
        dialogScripts.pop_front();
        script(dialog);
    }
    dialog.hide();
    return dialog.result();
}

QStringList FakeDialogs::errors() const
{
    QStringList shown;
    for (const auto &box : messages)
        if (box.title == QLatin1String("Error"))
            shown << box.text;
    return shown;
}

int FakeDialogs::questionsAsked() const
{
    return static_cast<int>(fileFilters.size() + folderTitles.size() + messages.size()) + dialogsShown;
}

std::function<void(QDialog &)> typeAndOk(const QString &name)
{
    return [name](QDialog &dialog) {
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"));
        edit->selectAll();
        QTest::keyClicks(edit, name);
        if (name.isEmpty())
            edit->clear();
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

std::function<void(QDialog &)> pressCancel()
{
    return [](QDialog &dialog) {
        dialog.findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    };
}

std::function<void(QDialog &)> pressEscape()
{
    return [](QDialog &dialog) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
    };
}

std::function<void(QDialog &)> closeFromFrame()
{
    return [](QDialog &dialog) {
        dialog.close();
    };
}
