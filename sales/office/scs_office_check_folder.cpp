// The ticket office's import loop of check files.
#include "scs_office_check_folder.h"

#include "scs_office_checks.h"

#include <fiscal/fin_check_xml.h>

#include <finance/model/fin_check.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace {

// Empties a folder of check files one at a time, committing each import before its tickets are
// loaded and its checks printed. A file's extension is its state: the rename away from ".xml"
// takes it out of the next directory listing and so moves the loop forward. Failures after the
// import are shown and passed over, each ticket having its own commit or rollback, while a failed
// import ends the run. The two settings are read by the caller, who passes the printing choice in
// through the run structure.
bool userSettingIsTrue(TDMSession *session, const char *key)
{
    const QString name = QLatin1String(key);
    QString value = GetUserConstValue(session, name, ConstantsCurrentUserID()).trimmed();
    if (value.isEmpty())
        value = GetConstValue(session, name).trimmed();
    bool number = false;
    // Text that is a number is judged by its value, so "0" is false and "-1" is true. Other text
    // must be the word itself: "yes" is false, and so is a setting that is blank in both places.
    const double v = value.toDouble(&number);
    return number ? v != 0 : value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The file under the same name with the extension replaced; an existing one goes first.
QString renameTo(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    // Only the last extension is replaced: "a.b.xml" becomes "a.b.loaded".
    const QString target = info.dir().filePath(info.completeBaseName() + extension);
    // QFile::rename does not overwrite, so a file left by an earlier run under the same name has
    // to go first. If it can't be removed, the rename fails and raises the error.
    if (QFile::exists(target))
        QFile::remove(target);
    if (!QFile::rename(path, target))
        throw EFWError(QStringLiteral("Не могу переименовать файл ") + path + QStringLiteral(" в ") + target);
    return target;
}

// Whoever may write the folder may drop a check that is printed at once.
void checkFolderIsPrivate(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        throw EFWError(QStringLiteral("Не найден каталог загрузки чеков ") + folder);
    // Either bit is enough to refuse, for the group or for others. The caller asks for this only
    // when checks are to be printed automatically.
    if (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        throw EFWError(QStringLiteral("Каталог загрузки чеков ") + folder
                       + QStringLiteral(" доступен на запись другим пользователям. Автоматическая печать "
                                        "чеков из него запрещена."));
}

void show(const TScsCheckFolderRun &run, const QString &text)
{
    if (run.showError)
        run.showError(text);
}

} // namespace

bool GetAutoLoadPrintCheck(TDMSession *session)
{
    return userSettingIsTrue(session, "AUTO_LOAD_PRINT_CHECK");
}

bool GetLoadFileXmlCheck(TDMSession *session)
{
    return userSettingIsTrue(session, "LOAD_FILE_XML_CHECK");
}

int LoadScsCheckFolder(TDMSession *session, const TScsCheckFolderRun &run)
{
    const QString folder = GetConstValue(session, QLatin1String(FinCheckXmlPathKey)).trimmed();
    if (folder.isEmpty())
        throw EFWError(QStringLiteral("Не настроен каталог загрузки чеков"));
    if (run.autoPrint)
        checkFolderIsPrivate(folder);
    int loaded = 0;
    for (;;) {
        // Listed again on every pass, so files that arrive during the run are taken too, and only
        // the first name is used each time.
        QStringList files = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files);
        if (files.isEmpty())
            return loaded;
        // Byte order of the names, whatever the locale.
        std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
        QString path = QDir(folder).filePath(files.first());
        QList<TObjectID> checks;
        QList<TCheckFileTicket> tickets;
        try {
            ImportCheckFile(session, path, &checks, &tickets);
            // Committed before the tickets are tried: a rollback for a bad ticket then can't undo
            // the imported checks.
            session->Commit();
        } catch (const std::exception &e) {
            session->Rollback();
            QString message = ExceptionMessage(e);
            try {
                renameTo(path, QStringLiteral(".bad"));
            } catch (const EFWError &r) {
                // A failed rename is added to the import error, so the user sees both causes.
                message += QStringLiteral("\r\n") + r.message();
            }
            show(run, message);
            return loaded;
        }
        // path follows the file to its new name, because the ticket step may have to rename it
        // once more.
        path = renameTo(path, QStringLiteral(".loaded"));
        ++loaded;
        for (const TCheckFileTicket &ticket : tickets) {
            try {
                LoadWebTicket(session, ticket.typeFile, ticket.ticket, IDToStr(ticket.lineId));
                session->Commit();
            } catch (const std::exception &e) {
                session->Rollback();
                QString message = ExceptionMessage(e) + QStringLiteral("\r\nБилет не загружен.");
                // Only the first failed ticket renames the file. "x.loaded" becomes "x.bad_tkt",
                // and for later failures the test is false, so the file is not renamed onto
                // itself.
                if (path.endsWith(QLatin1String(".loaded"))) {
                    try {
                        path = renameTo(path, QStringLiteral(".bad_tkt"));
                    } catch (const EFWError &r) {
                        message += QStringLiteral("\r\n") + r.message();
                    }
                }
                show(run, message);
            }
        }
        if (run.autoPrint) {
            for (TObjectID id : checks) {
                try {
                    PrintFinCheck(session, nullptr, true, id);
                } catch (const std::exception &e) {
                    // Clears what the failed check left on the session, so that the next one does
                    // not commit it.
                    session->Rollback();
                    show(run, ExceptionMessage(e) + QStringLiteral("\r\nЧек не напечатан."));
                }
            }
            // A separate pass after all the printing. It covers every check of the file, including
            // one whose printing failed, and loads each anew so the answer is written from its
            // stored state.
            for (TObjectID id : checks) {
                try {
                    TpdFinCheck check(session);
                    check.Load(id);
                    WriteCheckAnswerFile(session, &check);
                } catch (const std::exception &e) {
                    show(run, ExceptionMessage(e) + QStringLiteral("\r\nЧек не выгружен в 1С."));
                }
            }
        }
        // Reached only by an imported file; the return after a failed import skips it.
        if (run.refresh)
            run.refresh();
    }
}
