// The payment lines' list "Линии оплаты по инвойсу" and the bookmark tabs of the agent invoice
// list.
#pragma once

#include <flow/windows/flow_doc_bookmark.h>
#include <forms/lists/form_base_db_grid.h>

// "Линии оплаты по инвойсу": read-only, without tool buttons. In list type 1 the list parameter's
// elements 0, 2 and 3 are the currency, the pay type and the day of the named list
// "CreateForListCheck" (the lines a cleared-cheque list may take).
class TFormScsSpAccountLineOplata : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10202")
    Q_CLASSINFO("ModuleName", "scs_agent_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAgentSpAccountLineOplata")
    Q_CLASSINFO("PDListClass", "TpdScsAgentSpAccountLineOplataList")
public:
    static constexpr int ForListCheck = 1;

    Q_INVOKABLE explicit TFormScsSpAccountLineOplata(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
    void LoadList() override;
};

// "В обработке", "Обработанные", "Все" (shown first): in work, exported or imported, or not fully
// paid; the others; everything.
class TSabreSpAccountBookmark : public TFlowDocBookmark
{
public:
    int GetObjectTab(TPDObject *object) override;
    void GetTabCondition(QString &text) override;
    // The tab a changed invoice belongs to: processed when nothing is due and it is neither in
    // work nor exported.
    static int TabOf(int status, double psumRent);
    static QString TabCondition(int tab);
};

// The list of payment lines, the agent payment list dialog and the printed agent invoice in their
// registries, and out.
void RegisterScsSpAccountAgentForms();
void UnregisterScsSpAccountAgentForms();
