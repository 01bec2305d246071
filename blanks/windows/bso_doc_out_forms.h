// The old-model outgoing blank documents: their list ("Выбытие БСО") and the document dialog
// with its five kinds, whose lines are issued from the surrendering side's packs in the pack
// chooser.
#pragma once

#include <flow/windows/flow_doc_lists.h>

#include <forms/lists/dlg_base_details.h>

#include <core/base/fw_types.h>

class QLabel;
class TFWObject;
class QPushButton;
class TbrxButtonEdit;
class TbrxDBButtonEditLabeled;
class TbrxDBDateEditLabeled;
class TbrxDBEditLabeled;
class TbrxEdit;
class TDMSession;
class TBsoSides;
class TpdBSODocOut;
class TpdBSOObj;

// "Выбытие БСО": the outgoing documents of the user's work period.
class TFormBsoDocOut : public TFormFlowDoc2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1")
    Q_CLASSINFO("TreeNum", "10002")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSODocOut")
    Q_CLASSINFO("PDListClass", "TpdBSODocList")
public:
    static constexpr int PeriodListType = 11;
    Q_INVOKABLE explicit TFormBsoDocOut(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
    // "skript": the parents get the creation date of a child created before they were issued.
    void pmSkriptClick();

protected:
    // Never editable in place: the documents change through their dialogs and the document
    // actions, which stay enabled.
    void ApplyGridReadOnly(bool on) override;
};

// "Перемещение БСО на организацию": the head of an outgoing document over the packs it issued.
class TFormOutDetails : public TFormBaseGridDetails
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdBSODocOut")
public:
    Q_INVOKABLE explicit TFormOutDetails(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormOutDetails() override;

    void LoadDetails() override;
    // The kind's header check.
    bool Validate() override;
    bool ApplyChanges() override;

    TpdBSODocOut *Doc() const;
    TBsoSides *Sides() const { return m_sides; }
    TObjectID SourceOrgID() const { return m_sourceOrgId; }

    TbrxEdit *edNumReg = nullptr;
    TbrxEdit *edDatReg = nullptr;
    TbrxButtonEdit *edpOrg = nullptr;
    TbrxButtonEdit *edpOrgSrc = nullptr;
    TbrxButtonEdit *edpReason = nullptr;
    QLabel *lbOrg = nullptr;
    QLabel *lbOrgSrc = nullptr;
    QLabel *lbReason = nullptr;
    QPushButton *btPrint = nullptr;

    void ChooseOrg(bool source);
    void ChooseReason();
    // Adding lines: the pack chooser over the surrendering side's packs.
    void AddLines();
    // Deleting the current line: its parent issued again without it.
    void DeleteLine();
    void btPrintClick();

protected:
    // the lines have no vertical grid
    void FormShow() override;
    void SetKind(int kind);
    int Kind() const { return m_kind; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshLines();
    bool checkAndSave();
    TBsoSides *m_sides = nullptr;
    int m_kind = 0;
    TObjectID m_sourceOrgId;
};

class TFormOutDetailsPdr : public TFormOutDetails
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdBSODocOutPdr")
public:
    Q_INVOKABLE explicit TFormOutDetailsPdr(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

class TFormOutDetailsOrg : public TFormOutDetails
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdBSODocOutOrg")
public:
    Q_INVOKABLE explicit TFormOutDetailsOrg(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

class TFormOutDetailsWOffPdr : public TFormOutDetails
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdBSODocOutWOffPdr")
public:
    Q_INVOKABLE explicit TFormOutDetailsWOffPdr(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

class TFormOutDetailsWOffOrg : public TFormOutDetails
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdBSODocOutWOffOrg")
public:
    Q_INVOKABLE explicit TFormOutDetailsWOffOrg(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

class TFormOutDetailsPdrOrg : public TFormOutDetails
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdBSODocOutPdrOrg")
public:
    Q_INVOKABLE explicit TFormOutDetailsPdrOrg(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Перемещение БСО между организациями": the packs of the surrendering organisation move to the
// receiving one; the head is bound to the document.
class TFormOutDetailsDop : public TFormBaseGridDetailsDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdBSODocOut")
    Q_CLASSINFO("PDListClass", "TpdBsoDocOutList")
public:
    Q_INVOKABLE explicit TFormOutDetailsDop(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormOutDetailsDop() override;

    void LoadDetails() override;
    bool ApplyChanges() override;
    TpdBSODocOut *Doc() const;

    TbrxDBEditLabeled *Num = nullptr;
    TbrxDBDateEditLabeled *Dat = nullptr;
    TbrxDBButtonEditLabeled *OutOrg = nullptr;
    TbrxDBButtonEditLabeled *InOrg = nullptr;
    QPushButton *btPrint = nullptr;

    void AddLines();

protected:
    // the lines have no vertical grid
    void FormShow() override;

private:
    void refreshLines();
};

// Asks "Удалить строку?" and issues the line's parent again for the document without the line
// (the document's other ranges from it stay issued); in a savepoint, so that a refusal changes
// nothing. True when the line went.
bool BsoDeleteIssuedLine(TDMSession *session, TpdBSODoc *doc, TpdBSOObj *line);
// Opens the invoice of the document.
void BsoPrintInvoice(TObjectID docId);

// The ranges this document issued from the parent (read from its issued children), less the
// child left out, in the list format of the range issuing.
QString BsoRangesOfDocFromParent(TFWObject *owner, TObjectID parentId, TObjectID docId, TObjectID leftOut);

// Registers the five dialogs in the flow dialog registry (once).
void RegisterBsoDocOutForms();
