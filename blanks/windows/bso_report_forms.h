// The old-model blank reports of the stock at a date and the receipt-and-issue invoice.
#pragma once

#include <reports/windows/form_base_report.h>

#include <core/base/fw_types.h>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QDialog;
class QGroupBox;
class TBsoSelectionList;
class TFramePdrFilter;
class TRPreview;
class TReportDateEdit;
class TpdBSODoc;

// "Приходно-расходная накладная": the packs of one document (DocIds), template only. The
// document dialogs open it with ShowModalReport, report kind 1.
class TFormRepInvoice : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "51017")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOObj")
    Q_CLASSINFO("PDListClass", "TpdBSOObjList")
public:
    Q_INVOKABLE explicit TFormRepInvoice(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormRepInvoice() override;

    bool CheckParams() override;
    int GetPageFlags() const override;
    // An arrival (kind above 0) is loaded as an incoming document with its lines rebuilt, any
    // other kind as an outgoing one; the visible packs are copied into the report list.
    void BuildReportData() override;
    // The document loaded by the last build.
    TpdBSODoc *Document() const { return m_doc.get(); }
    // Org1, Org2, Num1 and Dat1 by the document's kind, after the shared variables.
    bool frReportGetValue(const QString &name, QVariant &value) override;

private:
    std::unique_ptr<TpdBSODoc> m_doc;
};

// "Акт проверки наличия БСО": the stock at a date by sub-divisions (kind 13, by persons) or by
// outside organisations (kind 14), template only, previewed in a window of its own.
class TFormRepActPresence : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "51002")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOObj")
    Q_CLASSINFO("PDListClass", "TpdBSOObjList")
public:
    Q_INVOKABLE explicit TFormRepActPresence(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormRepActPresence() override;

    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildReportData() override;
    // The stock condition of the last check: " and a.org_id in (…) and a.pdr_id is null" or
    // " and a.mol_id in (…) and a.pdr_id is not null" (the id list left out when empty).
    QString Condition() const;
    bool frReportGetValue(const QString &name, QVariant &value) override;
    // The radio group's click: the box of the mode enabled, the other disabled and emptied.
    void RgChoiceClick();
    // The template page's print: the report prepared and shown in a preview window of its own.
    void ToolButton9Click();
    QDialog *PreviewWindow() const { return m_previewWindow; }
    TRPreview *OwnPreview() const { return m_ownPreview; }

    TReportDateEdit *DateAt = nullptr;
    QButtonGroup *rgChoice = nullptr;
    TBsoSelectionList *lbMol = nullptr;
    TBsoSelectionList *lbOrg = nullptr;

private:
    TDateTime m_date;
    QDialog *m_previewWindow = nullptr;
    TRPreview *m_ownPreview = nullptr;
};

// "Ведомость наличия БСО": the stock at a date of organisations, sub-divisions or persons, in
// the grid (kind 10); the grid layout is kept per report kind.
class TFormRepVedPresence : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "3")
    Q_CLASSINFO("TreeNum", "51015")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOObj")
    Q_CLASSINFO("PDListClass", "TpdBSOObjList")
public:
    Q_INVOKABLE explicit TFormRepVedPresence(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildReportData() override;
    QString Condition() const;
    // "Дата": the date used; "Тип": the organisations and persons listed.
    void GetMacroValue(const QString &name, QString &value) override;
    // Only the box of the chosen filter is enabled.
    void RgFilterClick();

    TReportDateEdit *DateAt = nullptr;
    QButtonGroup *rgFilter = nullptr;
    TBsoSelectionList *lbOrg = nullptr;
    TFramePdrFilter *FramePdr = nullptr;
    TBsoSelectionList *lbMol = nullptr;

protected:
    void FormShow() override;

private:
    TDateTime m_date;
};

// "Инвентаризационная опись": the stock at a date by sub-divisions (kind 13) or outside
// organisations (kind 14) of the persons and types listed, template only; with the check box on
// the actual presence columns are filled from the books.
class TFormInventarizationOpis : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0")
    Q_CLASSINFO("TreeNum", "51024")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOObj")
    Q_CLASSINFO("PDListClass", "TpdBSOObjList")
public:
    Q_INVOKABLE explicit TFormInventarizationOpis(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool CheckParams() override;
    int GetPageFlags() const override;
    // The rows, with the holder's sub-division, person and post among the fields.
    void BuildData() override;
    void BuildReportData() override;
    QString Condition() const;
    // NumFrom, NumTo, Seria, Nominal, Kol and Sum of the template's current row.
    bool frReportGetValue(const QString &name, QVariant &value) override;
    // The same for a row of the report list.
    bool RowValue(int row, const QString &name, QVariant &value);

    TReportDateEdit *DateAt = nullptr;
    QButtonGroup *rgChoice = nullptr;
    TBsoSelectionList *lbMol = nullptr;
    TBsoSelectionList *lbType = nullptr;
    QCheckBox *cbFact = nullptr;

protected:
    void FormShow() override;

private:
    TDateTime m_date;
};
