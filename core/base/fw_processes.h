// The process table as far as the current user may see it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TProcessEntry
{
    qint64 pid = 0;
    // The full path of the process's program file.
    QString programFile;
    // The arguments it was started with, the program's own name left out.
    QStringList arguments;
};

// The running processes of the current user with their program files, in ascending pid order;
// processes whose program file cannot be read are left out.
QList<TProcessEntry> CurrentUserProcesses();
