// The finance desk's settings form, the balance table, the contracts with their dialog and
// frame, the bank/cash rests, the registers of exported documents and the small books.
#pragma once

#include <flow/windows/flow_doc_lists.h>

#include <forms/base/form_base_db.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/form_base_cx_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/form_base_eqgrid.h>
#include <forms/params/filter_frames.h>
#include <forms/params/form_base_constants.h>

#include <core/base/fw_types.h>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TbrxButtonEdit;

// "Константы финансового учёта": every setting of the finance desk read and written through the
// finance accessors; nothing is stored before "Сохранить", and then only the keys whose value
// changed (a stored flag text such as "1" stays as it was when the flag is left alone).
class TFormFinConstants : public TFormBaseConstants
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12050")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
public:
    // The object editors by position.
    enum Editor {
        MoneyDocIn, MoneyDocOut, MoneyDocSalary, PDDocTypeLine, ArticleNdsIn, BalanceNdsIn, ArticleNds, BalanceNds,
        BankKom, BankArticle, EditorCount
    };
    Q_INVOKABLE explicit TFormFinConstants(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormFinConstants() override;
    void LoadConstants(TDMSession *session) override;
    void SaveConstants(TDMSession *session) override;
    TbrxButtonEdit *ObjectEdit(Editor editor) const { return m_edits[editor]; }
    TObjectID ObjectId(Editor editor) const { return m_ids[editor]; }
    // Chooses the object of an editor from its book.
    void ChooseObject(Editor editor);
    QCheckBox *chDog = nullptr;
    QCheckBox *chPril = nullptr;
    QCheckBox *chOstByStatus = nullptr;
    QCheckBox *chUseDifNum = nullptr;
    QCheckBox *chAutoDistrib = nullptr;
    QDateEdit *edpKassirDate = nullptr;
    QComboBox *cbKassirPeriod = nullptr;
    QCheckBox *cbKassirUseMol = nullptr;
    QCheckBox *cbKassirUseAcc = nullptr;
    QCheckBox *cbBankByOrg = nullptr;
    QLineEdit *edPatternNum = nullptr;
    QLineEdit *edTaxCirculating = nullptr;
    QWidget *GroupBox1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setObject(Editor editor, TObjectID id, bool changed);
    TbrxButtonEdit *m_edits[EditorCount] = {};
    TObjectID m_ids[EditorCount];
    bool m_loading = false;
};

// "Таблица баланса": the debt records, read-only, in the list variants 1-5, 7 and 8.
class TFormFinDebt : public TFormBaseCxGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12032")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdMoneyControl")
    Q_CLASSINFO("PDListClass", "TpdMoneyControlList")
public:
    Q_INVOKABLE explicit TFormFinDebt(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
    bool HasInsertRight() override { return false; }

protected:
    void FormShow() override;
};

// The discount types: variants 2 "CreateByOrgID", 3 "CreateByRaboty", 4 by kind; a type without
// a kind is not posted.
class TFormFinDiscountType : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "19137")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinDiscountType")
    Q_CLASSINFO("PDListClass", "TpdFinDiscountTypeList")
public:
    Q_INVOKABLE explicit TFormFinDiscountType(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    void CreateListByType() override;

protected:
    void FormShow() override;
};

// The enterprise contracts: variant 1 by the where text, 2 "CreateParentByOrgID".
class TFormFinEntContract : public TFormFlowcxDoc2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "18004")
    Q_CLASSINFO("ModuleName", "fin_ent_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinEntContract")
    Q_CLASSINFO("PDListClass", "TpdFinEntContractList")
public:
    Q_INVOKABLE explicit TFormFinEntContract(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
};

// "Основания".
class TFormFinFoundation : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12014")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinFoundation")
    Q_CLASSINFO("PDListClass", "TpdFinFoundationList")
public:
    Q_INVOKABLE explicit TFormFinFoundation(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
};

// "Дополнительные аналитики" of the reports.
class TFormFinAnalitica : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12037")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinAnalitica")
    Q_CLASSINFO("PDListClass", "TpdFinAnaliticaList")
public:
    Q_INVOKABLE explicit TFormFinAnalitica(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
};

// "Экспорт финансовых документов": the registers, with their close command.
class TFormFinDocReestr : public TFormFlowDocNumDat
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12026")
    Q_CLASSINFO("ModuleName", "fin_optional_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinDocReestr")
    Q_CLASSINFO("PDListClass", "TpdFinDocReestrList")
public:
    Q_INVOKABLE explicit TFormFinDocReestr(QWidget *owner = nullptr, const QString &keySuffix = QString());
    // With the wait window: the list's close, the register reloaded; when it is no longer in
    // work the export queue runs and it is reloaded again; the list refreshes.
    void CloseRegister();
};

// The register's dialog: the month and year of its period.
class TFormFinDocReestrDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormFinDocReestrDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    static QStringList MonthNames();
    void LoadDetails() override;
    bool Validate() override;
    bool ApplyChanges() override;
    QComboBox *cbMonth = nullptr;
    QSpinBox *edYear = nullptr;
    QDateEdit *edDat = nullptr;
};

// "Формула": a formula text with the variables inserted at the caret.
class TFormFormulaSum : public QDialog
{
    Q_OBJECT
public:
    explicit TFormFormulaSum(QWidget *parent = nullptr);
    static QStringList Variables();
    void SetFormula(const QString &text);
    QString Formula() const { return m_formula; }
    // The variable inserted at the caret; the caret goes behind it.
    void InsertVariable(const QString &name);
    QLineEdit *edFormula = nullptr;
    QComboBox *cbVariables = nullptr;

private:
    QString m_formula;
};

// "Основания": the contracts with their enclosures; the list kinds 2, 3, 4, 5, 13 and 14 filter
// by bound values.
class TFormFinContractParented : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12003")
    Q_CLASSINFO("ModuleName", "sprstd_fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdContract")
    Q_CLASSINFO("PDListClass", "TPDList")
public:
    Q_INVOKABLE explicit TFormFinContractParented(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByFilter() override;
    void CreateListByType() override;
    // The parent value of the hierarchy from the list parameter.
    QVariant ParentValue() const;
    // The dialog's extra value: the list parameter for kinds 2 and 16, else the pair (0, empty).
    QVariant DialogExtraValue() const;
    void OpenDialog(int mode);
};

// "Основание": the contract dialog.
class TFormFinContractParentedDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormFinContractParentedDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    static QStringList ClientKinds();
    void LoadDetails() override;
    bool Validate() override;
    bool ApplyChanges() override;
    QLineEdit *edName = nullptr;
    QLineEdit *edNumContract = nullptr;
    QComboBox *cbFormulaOrg = nullptr;
    TbrxButtonEdit *edOrgKontr = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The contracts as a filter frame (book 12003, key "contract_id").
class TFinFrameContract : public TFrameBaseFilter
{
    Q_OBJECT
public:
    explicit TFinFrameContract(QWidget *parent = nullptr);
    TPDClass ListClass() const override;
    TPDClass RecordClass() const override;
    int NodeNum() const override { return 12003; }
    QString IdColumn() const override { return QStringLiteral("contract_id"); }
    QString DisplayText(TPDObject *record) const override;
};

// "Настройка Банк/Касса": the money-turnover rests computed at a date or the latest deleted.
class TFormConstBankKassa : public TFormBaseFMdi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12042")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
public:
    Q_INVOKABLE explicit TFormConstBankKassa(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void UpdateState();
    void CalcClick();
    void DeleteClick();
    QDateEdit *edDate = nullptr;
    QLabel *lbLast = nullptr;
    QPushButton *btnCalc = nullptr;
    QPushButton *btnDelete = nullptr;

protected:
    void FormShow() override;

private:
    TDMSession *session() const;
};
