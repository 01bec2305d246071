// The reference books of the blanks (forms, types, write-off reasons), the settings window of the
// five process types and the airline filter frame of the blank reports.
#pragma once

#include <forms/params/form_base_constants.h>
#include <forms/nsi/form_base_cx_grid_nsi.h>
#include <forms/lists/form_base_eqgrid.h>

#include <refbooks/windows/sprstd_org_frames.h>

#include <core/base/fw_types.h>

#include <array>
#include <memory>

class TbrxButtonEdit;
class TpdFlowType;

// "Формы БСО": every blank form, edited in place.
class TFormBsoForm : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "6047")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOForm")
    Q_CLASSINFO("PDListClass", "TpdBSOFormList")
public:
    Q_INVOKABLE explicit TFormBsoForm(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
};

// "Типы БСО". List type 10 (the default) lists the rows of the where text; 11 the types of the
// airline given as the list parameter.
class TFormBsoType : public TFormBaseCxGridNSI
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("RevisionPlain", "1")
    Q_CLASSINFO("TreeNum", "6025")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOType")
    Q_CLASSINFO("PDListClass", "TpdBSOTypeList")
public:
    static constexpr int WhereListType = 10;
    static constexpr int ByOrgListType = 11;

    Q_INVOKABLE explicit TFormBsoType(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
    void LoadList() override;
    // "А/К": an airline from book 6001 ("Авиакомпании"); its "KodDigital" becomes KodAvia and the
    // airline the type's organisation; the type is saved keeping its modified mark.
    void ChooseAirline();
    // "Форма ввода": a blank form from book 6047 into BSOFormID.
    void ChooseForm();
};

// "Причины списания БСО".
class TFormBsoReasonWOff : public TFormBaseCxGridNSI
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "6043")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdReasonWOff")
    Q_CLASSINFO("PDListClass", "TpdReasonWOffList")
public:
    Q_INVOKABLE explicit TFormBsoReasonWOff(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Настройка БСО": the process types of BSO1 to BSO5, each in a button edit over book 1001;
// Delete empties an edit.
class TFormBsoConst : public TFormBaseConstants
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10007")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
public:
    static constexpr int SettingCount = 5;

    Q_INVOKABLE explicit TFormBsoConst(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBsoConst() override;

    void LoadConstants(TDMSession *session) override;
    void SaveConstants(TDMSession *session) override;
    // The process type of the edit (0 to 4) loaded by id (0: none) and shown; the form changed.
    void SetFlowType(int index, TObjectID id, bool changed = true);
    TObjectID FlowTypeID(int index) const;
    void ButtonClick(int index);

    TbrxButtonEdit *brxButtonEdit1 = nullptr;
    TbrxButtonEdit *brxButtonEdit2 = nullptr;
    TbrxButtonEdit *brxButtonEdit3 = nullptr;
    TbrxButtonEdit *brxButtonEdit4 = nullptr;
    TbrxButtonEdit *brxButtonEdit5 = nullptr;

protected:
    void FormShow() override;

private:
    TbrxButtonEdit *edit(int index) const;
    std::array<std::unique_ptr<TpdFlowType>, SettingCount> m_types;
};

// The airlines of a blank report, in a group box "Бланки а/к".
class TFrameBsoAkFilter : public TFrameOrgFilter
{
    Q_OBJECT
public:
    explicit TFrameBsoAkFilter(QWidget *parent = nullptr);
};

// The settings' captions of BSO1 to BSO5, in this order.
QStringList BsoSettingCaptions();
