// The sales reports on report patterns: flights, total, financial and summary reports, the
// registers of tickets and the inspector's reports. Their settings pages hand the parameters
// to the report's query scripts as named variables; typed texts are bound by the scripts as
// ":NAME" parameters, id lists enter the text as numbers only.
#pragma once

#include <reports/windows/form_base_report_pattern_int.h>

#include <core/base/fw_types.h>

#include <QLineEdit>

class QAction;
class QGridLayout;
class QVBoxLayout;
class QCheckBox;
class TFrameBaseFilter;
class TFrameBsoType;
class TFrameMolFilter;
class TReportDateEdit;

// A text field with a chooser button ("..."); the button's action is ChooseAction.
class TScsChooseEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TScsChooseEdit(QWidget *parent = nullptr);
    QAction *ChooseAction = nullptr;
    // The normal window colour, or the information colour of a value taken from a report.
    void SetInfoColour(bool info);
    bool InfoColour() const;

private:
    bool m_info = false;
};

// The type-operation filter frame of the ticket office, made through the table of its widgets;
// fails with "TScsOfficeWidgets.TypeOperationFilter: no frame assigned!" while nobody filled it.
TFrameBaseFilter *CreateScsTypeOperationFilter(QWidget *parent);

// "Отчет по рейсам": the period, the type-operation and cashier filters and four flights
// with their routes; DatBeg, DatEnd, TypeOperation, Mol, ROUTE1-4, NUM_FLIGHT1-4.
class TFormRepScsTolvaneInt : public TFormBaseReportPatternInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11126")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
public:
    Q_INVOKABLE explicit TFormRepScsTolvaneInt(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool HasPeriod() const override;
    TDateTime GetDateBegin() const override;
    TDateTime GetDateEnd() const override;

    TReportDateEdit *EdDatBeg = nullptr;
    TReportDateEdit *EdDatEnd = nullptr;
    TFrameBaseFilter *FrameTypeOperation = nullptr;
    TFrameMolFilter *FrameMol = nullptr;
    TScsChooseEdit *EdFlight[4] = {};
    QLineEdit *EdRoute[4] = {};

    // "Рейс n": the flight of book 6031; the route shows the destination's code, "-", the origin's.
    void ChooseFlight(int index);
    // The route's text, empty while it holds no letter.
    QString RouteText(int index) const;

protected:
    void AddScriptVariables() override;
};

// What the total and register families share: the airline report, register, period, airline,
// organisation and cashier. The choosers keep their ids (ScsReportId, ReestrID, OrgID, MolID);
// the fields the texts.
class TFormScsSalesPatternInt : public TFormBaseReportPatternInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
public:
    Q_INVOKABLE explicit TFormScsSalesPatternInt(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool HasPeriod() const override;
    TDateTime GetDateBegin() const override;
    TDateTime GetDateEnd() const override;

    TScsChooseEdit *EdReport = nullptr;
    TScsChooseEdit *EdReestr = nullptr;
    TReportDateEdit *EdDatBeg = nullptr;
    TReportDateEdit *EdDatEnd = nullptr;
    TScsChooseEdit *EdKodAvia = nullptr;
    TScsChooseEdit *EdOrg = nullptr;
    TScsChooseEdit *EdMol = nullptr;
    // "По отчетам" (the cashier forms only).
    TScsChooseEdit *EdByReport = nullptr;

    TObjectID ScsReportId;
    TObjectID ReestrID;
    TObjectID OrgID;
    TObjectID MolID;
    TObjectID ByReportID;

    // The choosers as the buttons run them.
    void ChooseReport();
    void ChooseReestr();
    void ChooseKodAvia();
    void ChooseOrg();
    void ChooseMol();
    void ChooseByReport();

protected:
    // Whom the choosers open: the report list (with its label), the register list (with its
    // label), the cashier's label, and "По отчетам".
    struct TChoosers
    {
        int ReportNum = 10102;
        QString ReportLabel;
        int ReestrNum = 10005;
        QString ReestrLabel;
        QString MolLabel;
        bool ByReport = false;
    };
    // Builds the settings rows; descendants add theirs to SettingsLayout.
    void BuildSalesSettings(const TChoosers &choosers);
    void SetReportChooser(int reportNum, const QString &label);
    void SetReestrChooser(int reestrNum, const QString &label);
    void AddByReportField();
    QVBoxLayout *SettingsLayout = nullptr;
    // The register family resets ReestrID when its field is emptied.
    bool ResetReestr = false;
    // The variables of both families.
    void AddSalesVariables();
    void AddScriptVariables() override;

private:
    TChoosers m_choosers;
    QGridLayout *m_rows = nullptr;
};

// "Итоговый отчет".
class TFormScsReportTotalInt : public TFormScsSalesPatternInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10105")
public:
    Q_INVOKABLE explicit TFormScsReportTotalInt(QWidget *owner = nullptr, const QString &keySuffix = QString());

protected:
    // Leaving the settings page marks the parameters changed; the period check follows.
    bool PageControlChanging(bool byUser) override;
    // After the base's: PARAM_DatBeg and PARAM_DatEnd.
    void SetReportVariables() override;
};

// "Финансовый отчет": "Только строки с неравными суммами"; ShowEqualSums.
class TFormScsReportFinInt : public TFormScsReportTotalInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11128")
public:
    Q_INVOKABLE explicit TFormScsReportFinInt(QWidget *owner = nullptr, const QString &keySuffix = QString());
    QCheckBox *CbNotEqual = nullptr;

protected:
    void AddScriptVariables() override;
};

// "Финансовый отчет кассира": the cashier reports (11004) and "По отчетам", kept as ByReportID.
class TFormScsReportFinKassirInt : public TFormScsReportFinInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11130")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_PROPERTY(qlonglong ByReportID READ StoredByReportID WRITE SetStoredByReportID)
public:
    Q_INVOKABLE explicit TFormScsReportFinKassirInt(QWidget *owner = nullptr, const QString &keySuffix = QString());
    qlonglong StoredByReportID() const;
    // The node of the saved settings, its name shown in "По отчетам".
    void SetStoredByReportID(qlonglong id);
};

// "Сводный отчет": "Группировка по реестру"; GroupByReestr.
class TFormScsReportSummaryInt : public TFormScsReportTotalInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11129")
public:
    Q_INVOKABLE explicit TFormScsReportSummaryInt(QWidget *owner = nullptr, const QString &keySuffix = QString());
    QCheckBox *CbGroupByReestr = nullptr;

protected:
    void AddScriptVariables() override;
};

// "Сводный отчет  проверяющего": the inspector reports (10110) and registers (10111).
class TFormScsReportSummaryProvInt : public TFormScsReportSummaryInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11130")
public:
    Q_INVOKABLE explicit TFormScsReportSummaryProvInt(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Реестр билетов": as the total report, with the type-operation and blank-type filters and
// "Только строки с неравными суммами"; an emptied register field resets ReestrID.
class TFormReportScsReestrAudInt : public TFormScsSalesPatternInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11123")
public:
    Q_INVOKABLE explicit TFormReportScsReestrAudInt(QWidget *owner = nullptr, const QString &keySuffix = QString());
    TFrameBaseFilter *FrameTypeOperation = nullptr;
    TFrameBsoType *FrameTypeBso = nullptr;
    QCheckBox *CbNotEqual = nullptr;

protected:
    void AddScriptVariables() override;
};

// "Реестр билетов кассира": the cashier reports, "По отчетам" and the inspector registers.
class TFormReportScsReestrKassirInt : public TFormReportScsReestrAudInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11125")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
public:
    Q_INVOKABLE explicit TFormReportScsReestrKassirInt(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Отчет проверяющего": the inspector reports and registers.
class TFormReportScsReestrProvInt : public TFormReportScsReestrAudInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11124")
public:
    Q_INVOKABLE explicit TFormReportScsReestrProvInt(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Отчет ТКП".
class TFormReportScsTKPInt : public TFormReportScsReestrAudInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11127")
public:
    Q_INVOKABLE explicit TFormReportScsTKPInt(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

void RegisterScsPatternReports();
void UnregisterScsPatternReports();
