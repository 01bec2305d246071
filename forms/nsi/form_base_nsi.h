// The coded reference-book list of the first grid family: unique codes that default to the id,
// records in a deleted state hidden, the node's states for new and copied records, the state of
// the selected records changed in one step, links to main records and the merge run.
#pragma once

#include <forms/lists/form_base_db_grid.h>

#include <memory>

class TNsiFormLogic;

class TFormBaseNSI : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormBaseNSI(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseNSI() override;

    TNsiFormLogic *Nsi() const;
    // "Показать все": flips the switch and reloads the list.
    void pmShowAllRecordsClick();
    void brxConditionChangeClick();
    void pmExecuteLinkClick();
    void DBGridLinkButtonClick();

    void GetFilterStr(QString &text) override;
    void DoAfterPost() override;

protected:
    void FormShow() override;

private:
    std::unique_ptr<TNsiFormLogic> m_nsi;
};
