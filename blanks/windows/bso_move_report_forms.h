// The old-model blank reports of a period: the movement list, the order registers, the book and
// the card of a person, the two write-off acts, the history of a number, the two summary sheets
// and the pack tree of a number with its repair keys.
#pragma once

#include <reports/windows/form_base_report.h>
#include <reports/windows/form_base_report_period.h>

#include <core/base/fw_types.h>

#include <QLineEdit>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TBsoSelectionList;
class TFrameBaseFilter;
class TFrameBsoAkFilter;
class TFrameMolFilter;
class TFrameOrgFilter;
class TFramePdrFilter;
class TpdBSOObj;

// The period of these reports: both dates must be dates of day 0 or later (strictly later with
// afterDayZero), else "Неверная дата!" with the focus on the begin date; a begin after the end
// gives "Начальная дата больше конечной!". A period other than the last one is remembered and
// marks the report changed.
bool BsoCheckReportPeriod(TReportDateEdit *begin, TReportDateEdit *end, TDateTime &lastBegin, TDateTime &lastEnd,
                          bool &changed, bool afterDayZero = false);

// A person chosen from book 6003 below the form's root, shown by name; Delete clears it.
class TBsoMolEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TBsoMolEdit(QWidget *parent = nullptr);
    TObjectID MolId() const { return m_molId; }
    QString MolName() const { return text(); }
    void SetMol(TObjectID id);
    // The chooser of book 6003 ("Не могу найти справочник МОЛов - 6003" without the node),
    // starting at the chosen person.
    void Choose();
    bool ClearOnDelete = false;
    std::function<void()> OnChanged;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TObjectID m_molId;
};

// "Ведомость движения БСО": the movement of a period by organisations, sub-divisions or persons
// (kind 13), or of one person's day when opened with kind 14 and [person id, date].
class TFormBsoRepMove : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "51016")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOObj")
    Q_CLASSINFO("PDListClass", "TpdBSOObjList")
public:
    Q_INVOKABLE explicit TFormBsoRepMove(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildData() override;
    void BuildReportData() override;
    // The condition of the filter, " and a.org_id in ( 3,9 )" and the like; empty for none.
    QString Condition() const;
    // 1 with "Детализация по МОЛам" on, else 0; 1 for kind 14.
    int MovementMode() const;
    void GetMacroValue(const QString &name, QString &value) override;
    bool frReportGetValue(const QString &name, QVariant &value) override;
    void RgFilterClick();

    TReportDateEdit *DateBegin = nullptr;
    TReportDateEdit *DateEnd = nullptr;
    QButtonGroup *rgFilter = nullptr;
    TBsoSelectionList *lbOrg = nullptr;
    TFramePdrFilter *FramePdr = nullptr;
    TBsoSelectionList *lbMol = nullptr;
    QCheckBox *cbDetail = nullptr;
    TDateTime PeriodBegin() const { return m_begin; }
    TDateTime PeriodEnd() const { return m_end; }

protected:
    void FormShow() override;

private:
    TDateTime m_begin;
    TDateTime m_end;
};

// "Реестр приходных (расходных) ордеров": receipts or issues of the sub-divisions of the
// organisations listed (kinds 15, 16) or of the organisations of the persons listed (17, 18).
class TFormBsoRepOrder : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "51049")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOObj")
    Q_CLASSINFO("PDListClass", "TpdBSOObjList")
public:
    Q_INVOKABLE explicit TFormBsoRepOrder(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildReportData() override;
    void GetMacroValue(const QString &name, QString &value) override;
    // The sub-division mode enables the organisations frame and empties the persons frame, the
    // organisation mode the reverse.
    void RgClick();

    TReportDateEdit *DateBegin = nullptr;
    TReportDateEdit *DateEnd = nullptr;
    QButtonGroup *rgOrderType = nullptr;
    QButtonGroup *rgChoice = nullptr;
    TFrameOrgFilter *FrameOrg = nullptr;
    TFrameMolFilter *FrameMol = nullptr;

protected:
    void FormShow() override;

private:
    TDateTime m_begin;
    TDateTime m_end;
};

// The book of receipts and issues of one person and the card of a person (or all), over the
// blank types listed; template only.
class TFormBsoRepCard : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "51027")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOObj")
    Q_CLASSINFO("PDListClass", "TpdBSOObjList")
public:
    Q_INVOKABLE explicit TFormBsoRepCard(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildReportData() override;
    bool frReportGetValue(const QString &name, QVariant &value) override;
    // "Все." or the type names of the last check.
    QString TypeText() const { return m_typeText; }

    TReportDateEdit *DateBegin = nullptr;
    TReportDateEdit *DateEnd = nullptr;
    TBsoMolEdit *edpMol = nullptr;
    TBsoSelectionList *lbType = nullptr;

protected:
    // The book requires a person.
    virtual bool RequiresMol() const { return false; }
    TDateTime m_begin;
    TDateTime m_end;
    QString m_typeText;
};

class TFormBsoRepBuck : public TFormBsoRepCard
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "51046")
public:
    Q_INVOKABLE explicit TFormBsoRepBuck(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool frReportGetValue(const QString &name, QVariant &value) override;

protected:
    bool RequiresMol() const override { return true; }
};

// "Акт на списание использованных БСО" of a month, by the persons listed.
class TFormBsoRepWOff : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "51089")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOObj")
    Q_CLASSINFO("PDListClass", "TpdBSOObjList")
public:
    Q_INVOKABLE explicit TFormBsoRepWOff(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildReportData() override;
    bool frReportGetValue(const QString &name, QVariant &value) override;
    // Leaving a report date other than day 0 sets the month and the year from it.
    void ADateExit();
    TDateTime PeriodBegin() const { return m_begin; }
    TDateTime PeriodEnd() const { return m_end; }

    TReportDateEdit *aDate = nullptr;
    QComboBox *cbMonth = nullptr;
    QSpinBox *seYear = nullptr;
    TBsoSelectionList *lbMol = nullptr;

protected:
    void FormShow() override;

private:
    TDateTime m_begin;
    TDateTime m_end;
};

// "Акт на списание использованных БСО" of a period by persons (kind 1) or agents (kind 2).
class TFormBsoRepWOff2 : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "10010")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOObj")
    Q_CLASSINFO("PDListClass", "TpdBSOObjList")
public:
    Q_INVOKABLE explicit TFormBsoRepWOff2(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildReportData() override;
    bool frReportGetValue(const QString &name, QVariant &value) override;
    // The box of the mode visible, the other hidden and emptied; the report changed.
    void RgChoiceClick();

    QButtonGroup *rgChoice = nullptr;
    TReportDateEdit *DateBegin = nullptr;
    TReportDateEdit *DateEnd = nullptr;
    TBsoSelectionList *lbMol = nullptr;
    TBsoSelectionList *lbOrg = nullptr;
    TBsoSelectionList *lbType = nullptr;

protected:
    void FormShow() override;

private:
    TDateTime m_begin;
    TDateTime m_end;
};

// "Движение бланка": every pack that held a number of the airline code typed.
class TFormRepNum : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6044")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOObj")
    Q_CLASSINFO("PDListClass", "TpdBSOObjList")
public:
    Q_INVOKABLE explicit TFormRepNum(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildReportData() override;
    bool frReportGetValue(const QString &name, QVariant &value) override;

    QLineEdit *edKodAvia = nullptr;
    QLineEdit *edNum = nullptr;
};

// "Итоговая ведомость движения БСО" (kind 15).
class TFormBsoMoveResult : public TFormBaseReportPeriodDat
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "10008")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBsoObjMoveResult")
    Q_CLASSINFO("PDListClass", "TpdBsoObjMoveResultList")
public:
    Q_INVOKABLE explicit TFormBsoMoveResult(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildReportData() override;
    void GetMacroValue(const QString &name, QString &value) override;
    bool frReportGetValue(const QString &name, QVariant &value) override;

    TFramePdrFilter *FramePdr = nullptr;
    TFrameOrgFilter *FrameOrg = nullptr;
    TFrameBsoAkFilter *FrameAk = nullptr;
    TBsoSelectionList *lbType = nullptr;
};

// "Итоговая ведомость списанных бланков за период" of a month.
class TFormBsoRepOutResult : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "10009")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBsoObjOutResult")
    Q_CLASSINFO("PDListClass", "TpdBsoObjOutResultList")
public:
    Q_INVOKABLE explicit TFormBsoRepOutResult(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildReportData() override;
    bool frReportGetValue(const QString &name, QVariant &value) override;
    // Each check box enables its frame; unchecking empties it.
    void CheckBoxClick();
    TDateTime PeriodBegin() const;
    TDateTime PeriodEnd() const;

    QComboBox *cbMonth = nullptr;
    QSpinBox *seYear = nullptr;
    QCheckBox *cbOrg = nullptr;
    QCheckBox *cbPdr = nullptr;
    QCheckBox *cbMol = nullptr;
    TFrameOrgFilter *FrameOrg = nullptr;
    TFramePdrFilter *FramePdr = nullptr;
    TFrameMolFilter *FrameMol = nullptr;
    TFrameBsoAkFilter *FrameAk = nullptr;
};

// "Перемещения БСО": the tree of the packs split from the root pack holding a number, with the
// keys that repair a pack: Ctrl+D deletes it, Ctrl+Del clears its issue date, Ctrl+Ins sets it
// to its creating document's date.
class TFormBsoRepNumMovement : public TFormBaseReportBase
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "51017")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOObj")
    Q_CLASSINFO("PDListClass", "TpdBSOObjList")
public:
    // The item roles the drawing reads.
    enum { PackIdRole = Qt::UserRole + 1, SelectedRole, WrittenOffRole };
    enum Column { ColRange, ColDatIn, ColId, ColOwner, ColDatOut, ColDocOut };

    Q_INVOKABLE explicit TFormBsoRepNumMovement(QWidget *owner = nullptr, const QString &keySuffix = QString());

    QTabWidget *PageControl() const { return m_pages; }
    QTreeWidget *Tree() const { return m_tree; }
    // Clears the tree and adds the first root pack holding the number with its descendants.
    void BuildTree();
    // The colours of every node as the focus stands.
    void Repaint();
    void DeletePack();
    void ClearDatOut();
    void SetDatOutFromDoc();

    QLineEdit *edKodAvia = nullptr;
    QLineEdit *edNum = nullptr;

protected:
    bool FormKeyDown(QKeyEvent *event) override;

private:
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, TObjectID packId, double number);
    void fillNode(QTreeWidgetItem *node, TpdBSOObj *pack, double number);
    QTabWidget *m_pages = nullptr;
    QTreeWidget *m_tree = nullptr;
};

// Enters the forms in the form registry, and takes them out at the end.
void RegisterBsoMoveReportForms();
void UnregisterBsoMoveReportForms();
