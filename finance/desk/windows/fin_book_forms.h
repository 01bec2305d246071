// The finance desk's reference books: services, articles, the charts of accounts, the bank/cash
// task services, own organisations, goods and materials, the analytic dictionaries and the
// balance with an organisation.
#pragma once

#include <forms/lists/form_base_cx_grid.h>
#include <forms/lists/form_base_eqgrid.h>
#include <forms/lists/frame_base_cx_grid.h>
#include <forms/nsi/form_base_cx_grid_nsi.h>
#include <forms/nsi/form_base_nsi.h>
#include <forms/nsi/form_base_spr.h>

#include <core/base/fw_types.h>

#include <memory>

class TSDQueryModel;

// The tree books whose new rows are numbered under their folder: the root folder made on first
// opening takes the code 1, a new row the folder's next child code.
class TFormFinCodedTree : public TFormBaseSpr
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormFinCodedTree(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool RootNeedsKey() override { return true; }
    bool IsInplaceEdit() override { return true; }

protected:
    // The folder's own values a new row takes besides its code (the article's sign).
    virtual void TakeFolderValues(TPDObject *row, TPDObject *folder);
};

// "Полученные услуги".
class TFormFinRaboty : public TFormFinCodedTree
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12063")
    Q_CLASSINFO("ModuleName", "sprstd_fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdRaboty")
    Q_CLASSINFO("PDListClass", "TpdRabotyList")
public:
    Q_INVOKABLE explicit TFormFinRaboty(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Финансовые статьи". List kinds: 2 the articles no budget service uses; 3 the income articles
// under the tree's current folder; 4 the one article of the id given; 5 "CreateLikeName".
class TFormFinArticle : public TFormFinCodedTree
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "4")
    Q_CLASSINFO("TreeNum", "12015")
    Q_CLASSINFO("ModuleName", "sprstd_fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdArticle")
    Q_CLASSINFO("PDListClass", "TpdArticleList")
public:
    Q_INVOKABLE explicit TFormFinArticle(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
    TObjectID CreateByName(const QString &name) override;

protected:
    void TakeFolderValues(TPDObject *row, TPDObject *folder) override;
};

// "Оказанные услуги".
class TFormFinUslugi : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12034")
    Q_CLASSINFO("ModuleName", "sprstd_fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinUslugi")
    Q_CLASSINFO("PDListClass", "TpdFinUslugiList")
public:
    Q_INVOKABLE explicit TFormFinUslugi(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
};

// "Услуги" of the ticket office. List kinds 1 "CreateForProforma", 8 "CreateLikeName", 9
// "CreateLikeKod"; a row is checked before it is posted.
class TFormScsSpUslugi : public TFormBaseCxGridNSI
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1.0")
    Q_CLASSINFO("TreeNum", "11001")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpUslugi")
    Q_CLASSINFO("PDListClass", "TpdScsSpUslugiList")
public:
    Q_INVOKABLE explicit TFormScsSpUslugi(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
    bool IsInplaceEdit() override { return true; }
};

// "Дополнительные аналитики": Backspace or Delete in "Фин. аналитика" of an edited row clears it.
class TFormFinAnalytics : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12039")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinAnalytics")
    Q_CLASSINFO("PDListClass", "TpdFinAnalyticsList")
public:
    Q_INVOKABLE explicit TFormFinAnalytics(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }

protected:
    bool FormKeyDown(QKeyEvent *event) override;
};

// "План счетов": the revaluation columns take the focus only on currency accounts; seven list
// kinds; the duplicate-code question and the general-ledger rule before a post; a delete that
// offers to give the dependent accounts their own codes.
class TFormBalanceArticle : public TFormBaseSpr
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1.0")
    Q_CLASSINFO("TreeNum", "12004")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdBalanceArticle")
    Q_CLASSINFO("PDListClass", "TpdBalanceArticleList")
public:
    Q_INVOKABLE explicit TFormBalanceArticle(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool RootNeedsKey() override { return true; }
    bool IsInplaceEdit() override { return true; }
    void CreateListByType() override;
    void GetFilterStr(QString &text) override;
    // The list kinds whose parameter is a where text: the text must come from the opener's code,
    // which hands it over here before opening the list (a typed text is never taken).
    static void SetWhereForKind(TFormBaseDBGrid *form, const QString &where);
    // Whether the revaluation columns take the focus on the current row.
    void UpdateTabStops();
    void DeleteAccount();

protected:
    void FormShow() override;

private:
    std::function<void()> m_treeDelete;
};

// "План счетов для проводок": five analytics chosen from book 1249 (kind 1), cleared by Backspace or
// Delete while the row is edited.
class TFormWireBalanceArticle : public TFormBalanceArticle
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12002")
    Q_CLASSINFO("ModuleName", "sprstd_fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdWireBalanceArticle")
    Q_CLASSINFO("PDListClass", "TpdBalanceArticleList")
public:
    Q_INVOKABLE explicit TFormWireBalanceArticle(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool RootNeedsKey() override { return false; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;
};

// "Разноска по кредитным чекам": the bank/cash task services, with four refusals before a post.
class TFormBankService : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1244")
    Q_CLASSINFO("ModuleName", "sprstd_fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdBankServ")
    Q_CLASSINFO("PDListClass", "TpdBankServList")
public:
    Q_INVOKABLE explicit TFormBankService(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    // The services have no owner: the list is never narrowed to the user's own rows.
    void GetFilterStr(QString &text) override { text.clear(); }
    // "Р/с": the type becomes "Касса", book 6046 opens in kind 3; a chosen account makes it "Банк".
    void ChooseBankAccount();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;
};

// "Собственные организации".
class TFormMainOrg : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12086")
    Q_CLASSINFO("ModuleName", "sprstd_fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdMainOrg")
    Q_CLASSINFO("PDListClass", "TpdMainOrgList")
public:
    Q_INVOKABLE explicit TFormMainOrg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    // A price list of book 6040 by name into NumPrice or NumPriceOpt.
    void ChoosePrice(const QString &field);
};

// "ТМЦ": "Среднее" takes the focus only where the average-cost switch allows it.
class TFormTmc : public TFormBaseSpr
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "6045")
    Q_CLASSINFO("ModuleName", "sprstd_fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdTmc")
    Q_CLASSINFO("PDListClass", "TpdTmcList")
public:
    Q_INVOKABLE explicit TFormTmc(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    // The goods have no owner: the list is never narrowed to the user's own rows.
    void GetFilterStr(QString &text) override { text.clear(); }
    void UpdateTabStops();

protected:
    void FormShow() override;
};

// "Справочник аналитик бухгалтерского учета": five named list kinds, every list passed
// "ParentTableName"; no owner filter.
class TFormWireNSIDict : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1249")
    Q_CLASSINFO("ModuleName", "sprstd_fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdWireNsi")
    Q_CLASSINFO("PDListClass", "TpdWireNsiList")
public:
    Q_INVOKABLE explicit TFormWireNSIDict(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    void CreateListByType() override;
    void GetFilterStr(QString &text) override;
    void AddMacros(QStringList &pairs) override;
    // The parent table the list was built for (the kind-2 parameter's second element).
    QString ParentTableName() const;

protected:
    void FormShow() override;
};

// The balance of one organisation on one account, read-only, under "Баланс с организацией".
class TFrameSprstdFinBalance : public TFrameBasecxGrid
{
    Q_OBJECT
public:
    explicit TFrameSprstdFinBalance(QWidget *parent = nullptr);
    ~TFrameSprstdFinBalance() override;
    void SetFilter(TObjectID orgId, TObjectID balArtId);
    // Runs "GetBalanceByOrg" into the frame's own dataset (made once).
    void RefreshBalance(TDMSession *session);
    TSDQueryModel *Model() const { return m_model.get(); }
    TObjectID OrgId() const { return m_orgId; }
    TObjectID BalArtId() const { return m_balArtId; }

private:
    std::unique_ptr<TSDQueryModel> m_model;
    TObjectID m_orgId;
    TObjectID m_balArtId;
};

// "Баланс с организацией": the debt records with the balance frame under them.
class TFormMoneyControl : public TFormBaseCxGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12071")
    Q_CLASSINFO("ModuleName", "sprstd_fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdMoneyControl")
    Q_CLASSINFO("PDListClass", "TpdMoneyControlList")
public:
    Q_INVOKABLE explicit TFormMoneyControl(QWidget *owner = nullptr, const QString &keySuffix = QString());
    TFrameSprstdFinBalance *BalanceFrame() const { return m_frame; }
    void RefreshList() override;
    // Edit and view: the document of the current record through the document operations.
    void OpenDocument(bool edit);

protected:
    void FormShow() override;

private:
    TFrameSprstdFinBalance *m_frame = nullptr;
};
