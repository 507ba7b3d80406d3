// Editing an entry in place: the selected file opens in another program, and
// each save of it goes back into the archive (EditedCopies); the archive and
// the window close only once the user lets the watched copies go.

#include "forms/mainform.h"
#include "forms/session/editedcopies.h"
#include "forms/session/editorchoice.h"
#include "forms/widgets/displaytext.h"
#include "platform/desktop/launcher.h"
#include "platform/desktop/messageboxes.h"
#include "platform/desktop/userdialogs.h"

#include <QStatusBar>

// Both click handlers lead to editSelectedEntry and differ only in whether the user picks the
// program first. It has m_editedCopies make a copy on disk, then starts a program on that copy.
// letEditedCopiesGo is the other end: it reports whether the copies still being watched may be
// dropped.
void TForm1::EditEntry1Click()
{
    editSelectedEntry(false);
}

void TForm1::EditWith1Click()
{
    editSelectedEntry(true);
}

void TForm1::editSelectedEntry(bool pickProgram)
{
    if (!mayWrite())
        return;
    const std::vector<int> rows = ListView1->selectedRows();
    // Exactly one row, and not a folder, since one copy is opened in one program.
    if (rows.size() != 1 || ListView1->model()->item(rows.front()).folder)
        return;
    const std::string name = ListView1->model()->item(rows.front()).name;
    const QString shown = displayText(name);
    const EditorChoice choice;
    // An empty choice is no error: the launch below then uses the program associated with the
    // file.
    QString program = choice.program(shown);
    if (pickProgram) {
        program = m_dialogs.openFileName(this, QStringLiteral("Programs (*)"), QString());
        if (program.isEmpty())
            return;
        // Reached only with a picked program, so cancelling the picker leaves the earlier choice
        // as it was.
        choice.keep(shown, program);
    }
    const QString copy = m_editedCopies->edit(CurrentFolderPath() + name);
    if (copy.isEmpty())
        return;
    const std::optional<desktop::Command> started
        = program.isEmpty() ? m_launcher.openWithAssociatedProgram(copy) : m_launcher.openWithProgram(program, copy);
    if (!started) {
        m_dialogs.message(this,
            desktop::errorBox(
                QStringLiteral("No program could be started to edit %1. Choose one with Edit with...").arg(shown)));
        return;
    }
    showSummary(QStringLiteral("Editing %1: each save goes back into the archive").arg(shown));
}

bool TForm1::letEditedCopiesGo()
{
    if (m_editedCopies->isEmpty())
        return true;
    // Yes means keep editing, so it returns false and the caller must not go on closing.
    if (m_dialogs.message(this, desktop::editedCopiesOpenBox(m_editedCopies->entries())) == QMessageBox::Yes)
        return false;
    m_editedCopies->stopAll();
    return true;
}
