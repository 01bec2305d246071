// "Периоды": the entry periods, edited in place; a saved row carries the balances into its
// period.
#pragma once

#include <forms/lists/form_base_db_grid.h>

// The start "С" is typed, the end "По" follows from the neighbours at once. After a posted row
// the list is refreshed, the balances carried into the row's period and the session committed;
// after a deleted row the session commits and the list is refreshed. A failed carry or delete
// rolls everything of the row back.
class TFormWirePeriod : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "1246")
    Q_CLASSINFO("ModuleName", "wire_.bpl")
    Q_CLASSINFO("PDClass", "TpdWirePeriod")
    Q_CLASSINFO("PDListClass", "TpdWirePeriodList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormWirePeriod(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override { return true; }
    void DoAfterPost() override;

protected:
    void FormShow() override;

private:
    void deleteRows();
    // Reads the list from the database again after the running step (a rollback leaves rows in
    // the list that are no longer stored).
    void reloadLater();
};
