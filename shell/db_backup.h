// Backup of the local database file into a zip archive, and its safe restore.
#pragma once

#include <QString>

struct TZelmarKeys;

// Zips the database file of the server text into the archive (an existing archive becomes
// ".bak" first). A server text that is not a file in an existing folder is refused with
// "Операция сохранения/восстановления доступна только в локальном режиме.".
void BackupDatabase(const QString &serverText, const QString &archive);
// The refusal of BackupDatabase for a server text that is not a local file.
void CheckLocalDatabase(const QString &serverText);

// Restores the database of the archive into the folder of the server text (else the program
// folder) and answers its path. The archive must hold exactly one plain ".gdb"/".fdb" file of
// at least 50 KB that opens as a Firebird database; it is extracted under a temporary name and
// only then takes the place of the file of its name, which is kept as ".bak". Any failure
// leaves the old file as it was.
QString RestoreDatabase(const QString &serverText, const QString &archive,
    const QString &programFolder, const TZelmarKeys &keys);

// Refuses a restore over the database of the server text unless the user is one of its
// administrators ("Восстановление базы доступно только администратору."); a database that
// does not open (missing, broken, no database) has nobody to ask and passes.
void CheckRestoreAllowed(const QString &serverText, const QString &user, const QString &password,
    const TZelmarKeys &keys);
