// The ticket office's scheduled exchange with the central web service and the file system:
// support archives of the feed folders, zipping the feed archives, the ticket XML file built by
// exchange scripts, sending ticket XML files to the service, and internet-sale referrers loaded
// from spreadsheets.
#pragma once

#include <core/base/fw_types.h>

#include <QString>
#include <QStringList>

#include <functional>

class TDMSession;

// The second session the exchange works on; fails when it is not open.
TDMSession *ScsExchangeSession();
// The session settings are read through: the main session, else the given one.
TDMSession *ScsSettingsSession(TDMSession *session);
// The current time as "yyyy_mm_dd_hh_nn_ss" for archive names.
QString ScsStamp();
// A folder setting with "/" separators and its closing separator; doubled separators collapse.
QString ScsWithSlash(const QString &folder);

// Opens a new message of the default mail program (a "mailto:" address); set by the shell, the
// tests set their own. Without one nothing opens.
using TScsSupportMailHook = std::function<void(const QString &address, const QString &subject)>;
TScsSupportMailHook SetScsSupportMailHook(TScsSupportMailHook hook);
// The support address when the setting SCS_SUPPORT_MAIL is empty.
QString ScsDefaultSupportMail();

// The flight list of the service ("GetFlights"); on a failure the tray error "Список рейсов"
// and the empty text.
QString GetServiceFlights(TDMSession *session, const QString &url);

// The five scheduled procedures (update-factory contract, second session).
int SendTicketsFilesbyMail(const QString &url, const QString &path, const QString &params,
    TObjectID userId, TObjectID mailExportId, int onlyErrors);
int PrepareSendTickets(const QString &url, const QString &path, const QString &params,
    TObjectID userId, TObjectID mailExportId, int onlyErrors);
int SendTickets(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);
int ZipTicketsFiles(const QString &url, const QString &path, const QString &params,
    TObjectID userId, TObjectID mailExportId, int onlyErrors);
int UpdateWebSales(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);

// The work of UpdateWebSales between unzipping and moving the archives: every "*.xls" file of
// the folder read by the first import setting of TpdScsSaleExcelWeb and applied to the sales
// of the sub-division; returns the report text. Fails with "Не заполнен справочник загрузки из
// Excel 6061" when there is no such setting. Nothing is committed here.
QString ScsLoadWebSalesFiles(TDMSession *session, const QString &folder, const QStringList &files);

// Registers the five procedures in the update factory in their order; a second call registers
// nothing twice.
void RegisterScsWebExchangeProcs();
