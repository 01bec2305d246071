// The list of numerators.
#pragma once

#include <forms/lists/form_base_eqgrid.h>

// "Нумераторы": the numerators with an id above 0, edited in place. Users who neither administer
// the program nor the form's tree node do not see the id generators of the tables
// ("OBJECTID_…") and can neither add, delete nor copy numerators.
class TFormSequences : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6040")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdSequences")
    Q_CLASSINFO("PDListClass", "TpdSequencesList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormSequences(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override { return true; }
    void GetFilterStr(QString &text) override;
    void LoadList() override;
    // Whether the current user may see every numerator and add, delete and copy them.
    bool HasFullRights() const;

protected:
    void FormShow() override;
};
