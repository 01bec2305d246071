// The edit dialogs of the new-model blank documents: the incoming dialog and its variants for
// organisations, outgoing documents, moves, write-offs by number and revaluation.
#pragma once

#include <flow/windows/flow_doc_dialogs.h>

#include <core/base/fw_types.h>

#include <memory>

class QAction;
class QGroupBox;
class QTabWidget;
class TbrxDBButtonEditLabeled;
class TbrxDBDateEditLabeled;
class TbrxDBEditLabeled;
class TFrameBSOObj;
class TPDList;
class TpdBSODocLine;
class TpdBSODocNew;

// "Приход БСО": the lines bring ranges to the target sub-division and person.
class TFormBsoDocDlg : public TFormFlowCxDocCurDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "bso_new_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSODocNew")
public:
    Q_INVOKABLE explicit TFormBsoDocDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBsoDocDlg() override;

    void LoadDetails() override;
    bool ApplyChanges() override;
    // The accounting edits stay editable on a document that is no longer in work.
    bool KeepEditable(const QString &controlName) override;

    TpdBSODocNew *Doc() const;
    // --- the hooks of the variants ----------------------------------------------------------
    // Before saving and before a line is added.
    virtual void CheckTarget();
    // Before a line is posted.
    virtual void CheckLineOverlap(TpdBSODocLine *line);
    // After a line is inserted.
    virtual void ChooseLineStart(TpdBSODocLine *line);
    // First in saving.
    virtual void BeforeDialogSave() {}
    // The type column's button.
    virtual void ChooseLineType(TpdBSODocLine *line);

    // The supplier, the date and the target edits read-only while the document has lines.
    void ApplyHeaderRule();
    // The packs tab filled again.
    void RefreshPacks();
    // "Удалить все".
    void pmDelAllClick();
    // Header lookups: the typed text of an edit looked up in its book; the ellipsis button
    // chooses (edit: opens the record's dialog).
    void HeadEditExit(TbrxDBButtonEditLabeled *edit);
    void HeadEditButton(TbrxDBButtonEditLabeled *edit, bool editRecord);
    // Shows the names of the holders in their edits.
    void ShowHolders();

    QGroupBox *gbDoc = nullptr;
    QGroupBox *gbTarget = nullptr;
    QGroupBox *gbSource = nullptr;
    QGroupBox *gbOrgTgt = nullptr;
    QGroupBox *gbInfo = nullptr;
    QGroupBox *gbWire = nullptr;
    QGroupBox *gbReason = nullptr;
    TbrxDBButtonEditLabeled *edOrgSrc = nullptr;
    TbrxDBButtonEditLabeled *edpPdrTgtName = nullptr;
    TbrxDBButtonEditLabeled *edMolTgtName = nullptr;
    TbrxDBButtonEditLabeled *edpPdrSrcName = nullptr;
    TbrxDBButtonEditLabeled *edMolSrcName = nullptr;
    TbrxDBButtonEditLabeled *edOrgTgt = nullptr;
    TbrxDBButtonEditLabeled *edReason = nullptr;
    TbrxDBEditLabeled *edInfo = nullptr;
    TbrxDBButtonEditLabeled *edBalanceArticleDt = nullptr;
    TbrxDBButtonEditLabeled *edBalanceArticleKt = nullptr;
    TbrxDBButtonEditLabeled *edFinAnalytics = nullptr;
    TbrxDBDateEditLabeled *edDatWire = nullptr;
    QTabWidget *PageControl = nullptr;
    TFrameBSOObj *FrameBSOObj1 = nullptr;
    QAction *pmDelAll = nullptr;

protected:
    void FormShow() override;
    // The line the lines dataset stands on.
    TpdBSODocLine *CurrentLine() const;
    // A field of the head written through its dataset (edit state taken).
    void SetHeadValue(const QString &field, const QVariant &value);
    // A field of the current line written through the lines dataset.
    void SetLineValue(const QString &field, const QVariant &value);
    // The pack chosen in the card of reference book 10003 into the line's BSOObjID.
    bool ChoosePackInto(TpdBSODocLine *line, int listType, const QVariant &listParam);
    // The "Цена" column's caption and the "Цена" (CostOld) column of revaluation.
    void ShowPriceColumns(const QString &costCaption, bool withOld);

private:
    void buildHead();
    void lookupHolder(TbrxDBButtonEditLabeled *edit);
    bool m_applyingRule = false;
    std::unique_ptr<TPDList> m_packs;
};

// "Приход БСО на организацию": the target organisation instead of the sub-division and person.
class TFormBsoDocOrgDlg : public TFormBsoDocDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBsoDocOrgDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CheckTarget() override;
};

// "Выбытие БСО": the lines take packs of the source person; no target or overlap check.
class TFormBsoDocOutDlg : public TFormBsoDocDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBsoDocOutDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CheckTarget() override {}
    void CheckLineOverlap(TpdBSODocLine *) override {}
    void ChooseLineStart(TpdBSODocLine *line) override { ChoosePack(line); }
    void ChooseLineType(TpdBSODocLine *line) override { ChoosePack(line); }
    // By person: the source sub-division and person, list type 2.
    virtual void ChoosePack(TpdBSODocLine *line);
};

// "Перемещение": as outgoing, with the target group shown.
class TFormBsoDocMoveDlg : public TFormBsoDocOutDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBsoDocMoveDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Перемещение на организацию".
class TFormBsoDocMoveOrgDlg : public TFormBsoDocMoveDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBsoDocMoveOrgDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CheckTarget() override;
};

// "Перемещение от организации": packs of the source organisation; the type button skips the
// organisation check.
class TFormBsoDocMoveOrgMolDlg : public TFormBsoDocMoveOrgDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBsoDocMoveOrgMolDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void ChoosePack(TpdBSODocLine *line) override;
    void ChooseLineType(TpdBSODocLine *line) override;
};

// "Списание с организации": packs of the source organisation.
class TFormBsoDocOutOrgDlg : public TFormBsoDocOutDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBsoDocOutOrgDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void ChoosePack(TpdBSODocLine *line) override;
};

// "Перемещение между организациями": the target organisation "Получил".
class TFormBsoDocMoveOrgOrgDlg : public TFormBsoDocOutOrgDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBsoDocMoveOrgOrgDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Выбытие БСО на структурное подразделение".
class TFormBsoDocOutToOrgDlg : public TFormBsoDocOutDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBsoDocOutToOrgDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Списание по номерам": any free pack.
class TFormBsoDocOutWithoutNumDlg : public TFormBsoDocOutDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBsoDocOutWithoutNumDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void ChoosePack(TpdBSODocLine *line) override;
};

// "Переоценка": the pack by person, then the target is the source and the old price the price.
class TFormBsoDocOvervalueDlg : public TFormBsoDocMoveDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBsoDocOvervalueDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void ChoosePack(TpdBSODocLine *line) override;
};

// Registers the eleven dialogs in the flow dialog-form registry (once).
void RegisterBsoDocNewDialogs();
