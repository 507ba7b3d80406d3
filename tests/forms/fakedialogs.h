#pragma once
// Answers the program's modal questions from a script, and records what was
// asked, so the window tests run without anyone to click and never block.

#include "platform/desktop/userdialogs.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <vector>

class FakeDialogs : public desktop::UserDialogs
{
public:
    // Scripted answers, taken first in, first out. A question without an
    // answer is cancelled (a message box takes its default button).
    std::deque<QString> openFileAnswers;
    std::deque<QStringList> openFilesAnswers;
    std::deque<QString> saveFileAnswers;
    std::deque<QString> folderAnswers;
    std::deque<QMessageBox::StandardButton> messageAnswers;
    // Each works the shown dialog (types, clicks, closes) and returns.
    std::deque<std::function<void(QDialog &)>> dialogScripts;
    // Runs inside every message box, before it is answered: lets a test act
    // while the question is open.
    std::function<void()> duringMessage;

    // What was asked.
    QStringList fileFilters;
    // Where each file picker started.
    QStringList fileStarts;
    QStringList folderTitles;
    QStringList folderStarts;
    std::vector<desktop::MessageRequest> messages;
    std::vector<QWidget *> messageParents;
    int dialogsShown = 0;
    int unanswered = 0;

    QString openFileName(QWidget *parent, const QString &filter, const QString &startFolder) override;
    QStringList openFileNames(QWidget *parent, const QString &filter, const QString &startFolder) override;
    QString saveFileName(QWidget *parent, const QString &filter) override;
    QString existingFolder(QWidget *parent, const QString &title, const QString &startFolder) override;
    QMessageBox::StandardButton message(QWidget *parent, const desktop::MessageRequest &request) override;
    int exec(QDialog &dialog) override;

    // Boxes titled "Error", in the order shown.
    QStringList errors() const;
    int questionsAsked() const;
};

// Name-dialog scripts.
std::function<void(QDialog &)> typeAndOk(const QString &name);
std::function<void(QDialog &)> pressCancel();
std::function<void(QDialog &)> pressEscape();
std::function<void(QDialog &)> closeFromFrame();
