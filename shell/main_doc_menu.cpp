// The menu "Для документов" of the main window.
#include "main_doc_menu.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <forms/base/form_base.h>
#include <forms/base/form_base_db.h>
#include <forms/base/form_browser.h>
#include <forms/base/params_edit.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/windows/sprstd_org_dlg.h>
#include <reports/form_pd_report_params.h>

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

#include <memory>

// Fills the menu with a print command and one submenu per task; a click on a report passes its
// NameEng to DocReportClick, which looks up the file, while the print command opens the
// organisation's dialog through EditOwnOrganisation. With null or empty settings it returns before
// the clear, so the menu keeps its previous items.
void BuildDocReportsMenu(QMenu *menu, TpdReportInfoConstList *settings)
{
    if (!settings || settings->Count() == 0)
        return;
    menu->clear();
    QAction *print = menu->addAction(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("actPrintOrg"));
    QObject::connect(print, &QAction::triggered, menu, [] { RunGuarded([] { EditOwnOrganisation(); }); });
    QList<QMenu *> made;
    for (int i = 0; i < settings->Count(); ++i) {
        TpdReportInfoConst *setting = settings->Item(i);
        // Skipped before the submenu is looked up, so a task with no setting for the main form
        // gets no empty submenu.
        if (!setting->InMainForm())
            continue;
        const QString task = setting->Task().isEmpty() ? QStringLiteral("Прочие") : setting->Task();
        QMenu *sub = nullptr;
        for (QMenu *m : made) {
            if (m->title() == task)
                sub = m;
        }
        // Submenus follow the first appearance of their task, and equal tasks need not be
        // adjacent: tasks "A", "", "A" give DocTask1 "A" with two items and DocTask2 "Прочие" with
        // one.
        if (!sub) {
            sub = menu->addMenu(task);
            sub->setObjectName(QStringLiteral("DocTask%1").arg(made.size() + 1));
            made << sub;
        }
        QAction *item = sub->addAction(setting->Name());
        item->setToolTip(setting->Info());
        item->setData(setting->NameEng());
        // Captured by value, so a later click does not depend on the settings list still existing.
        const QString nameEng = setting->NameEng();
        QObject::connect(item, &QAction::triggered, menu, [nameEng] { RunGuarded([nameEng] { DocReportClick(nameEng); }); });
    }
}

void DocReportClick(const QString &nameEng)
{
    // Read at each click, so a changed path works without rebuilding the menu; an empty path or a
    // missing file does nothing, without a message.
    const QString path = GetUserOrGlobalConstStr(nameEng);
    if (!path.isEmpty() && QFileInfo::exists(path))
        OpenInSystemBrowser(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void EditOwnOrganisation()
{
    TDMSession *session = MainSession();
    if (!session)
        return;
    auto *org = static_cast<TpdOrg *>(GetConstObject(session, QStringLiteral("ORG"), &TpdOrg::staticMetaObject));
    const int result = TFormBaseDB::Execute(&TFormOrgDlg::staticMetaObject, org, TParamsEdit::mdEdit, session);
    // Any result other than mrOk, not just a cancel, rolls the session back.
    if (result == TFormBase::mrOk)
        session->Commit();
    else
        session->Rollback();
}
