// Copying whole lists of domain objects between two database sessions, with progress.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

#include <functional>

class QObject;
class TDMSession;
class TPDList;

// The caller's preparation of the target database, run before an export.
using TBeforeExportProc = std::function<void()>;
// The caller's step after an export (packing the target database): (folder, flag, object).
using TAfterExportProc = std::function<void(const QString &folder, bool flag, QObject *object)>;
// Points a disconnected session at a database file; false stops the import.
using TOpenFileProc = std::function<bool(TDMSession *session, const QString &fileName)>;

// Copies every item of the list into the target session (CopyFrom by key, then save) and
// commits the target. The source session's progress handler is taken off for the run and
// called with the text "Экспорт" per item; a cancel (the handler raising
// TIgnorExportException or setting the cancel flag) ends the export. On failure the target
// is rolled back and the failure passed on.
void ExportPDList(TPDList *list, TDMSession *source, TDMSession *target, bool asNew, const QString &folder,
                  TPDClass itemClass, const TAfterExportProc &afterExport, const TBeforeExportProc &beforeExport);

// Reads every object of the item class from a database file through the source session and
// copies it into the target session, which commits at the end. Fails with
// "Ошибка при подключении к базе данных в файле <file>" when the file cannot be opened, with
// "Операция прервана пользователем" when the target session's progress handler cancels, and
// with "Ошибка импорта." on any other failure; after a failure nothing is committed.
void ImportPDList(TDMSession *target, TDMSession *source, const QString &fileName, bool asNew, TPDClass listClass,
                  TPDClass itemClass, const TOpenFileProc &openFile, const QString &userName);
