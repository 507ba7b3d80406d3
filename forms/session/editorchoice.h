#pragma once
// The program the user picked ("Edit with...") to edit each type of file,
// kept in the user's settings between runs and found by the file's extension.

#include <QString>

class EditorChoice
{
public:
    // The program picked for files named like `fileName`; empty when none
    // was, and the desktop's program for the type is used.
    QString program(const QString &fileName) const;
    void keep(const QString &fileName, const QString &program) const;
};
