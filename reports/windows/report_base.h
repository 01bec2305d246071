// The root of every report window: sessions, the period check, the refresh flag and the shared
// template variables and functions.
#pragma once

#include <forms/base/form_base.h>

#include <QVariant>

class TDMSession;
class TREngine;

// What every report form has: the session it reads (its own or the main one), the session its
// queries run on, the mode and extra data an opener started it with, the flag that its data
// must be built again, the last period check, and the variables and functions that all printed
// reports share. The class operations (ShowReport, PrintReport, ExportReportPdf) are those of
// the report registry, implemented per family.
class TFormBaseReportBase : public TFormBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    // The codes of PeriodState.
    enum {
        PeriodUnchecked = -10,
        PeriodNoBegin = -1,
        PeriodNoEnd = -2,
        PeriodReversed = -3,
        PeriodValid = 10
    };

    Q_INVOKABLE explicit TFormBaseReportBase(
        QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseReportBase() override;

    bool NeedsRefresh = false;
    // The report's own session and the session of its queries; none means the main session.
    TDMSession *Session = nullptr;
    TDMSession *DataSession = nullptr;
    // 0: the default list of the report's domain class; other values are the descendant's.
    int ReportMode = 0;
    int PeriodState = PeriodUnchecked;
    QVariant AddData;

    // --- virtual operations, in slot order ---------------------------------------------------
    virtual bool HasPeriod() const;
    virtual TDateTime GetDateBegin() const;
    virtual TDateTime GetDateEnd() const;
    // The owner condition of the form's tree node ("0=0" when the user sees every owner).
    virtual void GetOwnerFilter(QString &text);
    virtual void RequestRefresh();

    TDMSession *GetSession() const;
    TDMSession *GetDataSession() const;

    // False with its message in an error box ("Ошибка") for a missing begin (a negative date),
    // a missing end, or a begin later than the end; PeriodState keeps the code.
    bool CheckPeriod(TDateTime dateBegin, TDateTime dateEnd);

    // The shared variables. Answers whether a rule set the value (a name it does not know
    // leaves the value as it was). Names starting with "CURRENTORG" (any case) ask the own
    // organisation for the parameter named by the rest after the eleventh character; then the
    // exact names of the table (CurrentOrg, CurrentUser, BossName, DatFrom, ...) overwrite.
    bool GetCommonValue(const QString &name, QVariant &value);
    // The shared functions MONTH, ToText, ToTextUSD, IntToText and PSumToPSumName (names
    // without regard to case) on arguments the engine has already evaluated.
    bool CallCommonFunction(const QString &name, const QVariant &p1, const QVariant &p2,
        const QVariant &p3, QVariant &value);

    // Hands the engine's variable and function events to frReportGetValue and
    // frReportUserFunction.
    void ConnectEngine(TREngine *engine);

protected:
    // The template's variable event: the shared variables; descendants call it first and then
    // answer their own names.
    virtual bool frReportGetValue(const QString &name, QVariant &value);
    virtual bool frReportUserFunction(
        const QString &name, const QVariantList &args, QVariant &value);
};
