// The root of every report window.
#include "report_base.h"

#include <reports/engine/rpt_engine.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/script/fw_functions.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>

#include <QDate>
#include <QMessageBox>

#include <cmath>
#include <memory>

namespace {

// Holds what report windows share: session choice, the period check, and answers to the print
// engine's questions. ConnectEngine routes the engine's variable and function events to the
// virtual frReportGetValue and frReportUserFunction, whose versions here pass them on to
// GetCommonValue and CallCommonFunction. Both answer true when they know the name and otherwise
// leave the value alone, so a descendant can try its own names next. The period is read through
// the virtual date getters, so a descendant's dates reach the templates.
QString dateText(TDateTime value)
{
    return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// A date as the engine hands it over: a date, a date and time, a day number or a text.
QDate dateOf(const QVariant &value)
{
    // Typed dates are taken first, before the looser conversions to number and text below.
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.canConvert<TDateTime>() && value.metaType() == QMetaType::fromType<TDateTime>())
        return value.value<TDateTime>().toDate();
    bool number = false;
    const double days = value.toDouble(&number);
    // A text such as "45000" also converts to a number. The type test keeps texts out of the
    // day-number branch, so they are parsed only as written dates.
    if (number && value.metaType().id() != QMetaType::QString)
        return TDateTime(days).toDate();
    const QString text = value.toString().trimmed();
    // Accepts 05.03.2024 first, then 2024-03-05. Anything else returns an invalid date, which the
    // caller must test.
    QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, Qt::ISODate);
    return date;
}

QString employeeName(TpdMol *mol)
{
    // No employee, or one without an id, prints as an empty text.
    return mol && mol->HasID() ? mol->GetName() : QString();
}

} // namespace

TFormBaseReportBase::TFormBaseReportBase(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
{
    ReportMode = 0;
}

TFormBaseReportBase::~TFormBaseReportBase() = default;

bool TFormBaseReportBase::HasPeriod() const
{
    return false;
}

TDateTime TFormBaseReportBase::GetDateBegin() const
{
    return TDateTime();
}

TDateTime TFormBaseReportBase::GetDateEnd() const
{
    return TDateTime();
}

void TFormBaseReportBase::GetOwnerFilter(QString &text)
{
    text = OwnerFilter(TreeNode());
}

void TFormBaseReportBase::RequestRefresh()
{
    NeedsRefresh = true;
}

TDMSession *TFormBaseReportBase::GetSession() const
{
    // Session is a plain pointer that this class does not free, so whoever sets it must keep it
    // alive while the form uses it.
    return Session ? Session : MainSession();
}

TDMSession *TFormBaseReportBase::GetDataSession() const
{
    // Without a DataSession the queries go to the main session, even when the form has its own
    // Session.
    return DataSession ? DataSession : MainSession();
}

bool TFormBaseReportBase::CheckPeriod(TDateTime dateBegin, TDateTime dateEnd)
{
    PeriodState = PeriodUnchecked;
    QString error;
    // The begin date is tested first, so with both dates missing only the begin is reported. Equal
    // dates pass: 05.03.2024 to 05.03.2024 is a valid one-day period.
    if (dateBegin.value < 0) {
        error = QStringLiteral("Не введена начальная дата");
        PeriodState = PeriodNoBegin;
    } else if (dateEnd.value < 0) {
        error = QStringLiteral("Не введена конечная дата");
        PeriodState = PeriodNoEnd;
    } else if (dateBegin > dateEnd) {
        error = QStringLiteral("Начальная дата должна быть меньше конечной");
        PeriodState = PeriodReversed;
    }
    // PeriodState already holds its code when the modal box opens, so code that runs meanwhile
    // sees the failure.
    if (!error.isEmpty()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), error);
        return false;
    }
    PeriodState = PeriodValid;
    return true;
}

bool TFormBaseReportBase::GetCommonValue(const QString &name, QVariant &value)
{
    TDMSession *session = GetSession();
    bool known = false;
    // For "CurrentOrg.OKPO" the first ten characters match, the eleventh is skipped whatever it
    // is, and "OKPO" is asked for. Plain "CurrentOrg" matches here too, with an empty parameter
    // name, and the table below then replaces the value with the whole name.
    if (name.left(10).toUpper() == QLatin1String("CURRENTORG")) {
        value = GetCurrentOrg(session)->GetParamValue(name.mid(11));
        known = true;
    }
    using Getter = QVariant (*)(TFormBaseReportBase *, TDMSession *);
    // The lambdas capture nothing, which lets them be stored as plain function pointers; form and
    // session therefore come as arguments. A getter runs only when its name is asked for, so an
    // entry costs no lookup until then.
    static const std::pair<const char *, Getter> table[] = {
        {"CurrentOrg",
            [](TFormBaseReportBase *, TDMSession *s) -> QVariant {
                return GetCurrentOrg(s)->WholeName();
            }},
        {"CurrentUser",
            [](TFormBaseReportBase *, TDMSession *) -> QVariant { return ActiveUserName(); }},
        {"CurrentMol",
            [](TFormBaseReportBase *, TDMSession *s) -> QVariant {
                return employeeName(GetCurrentMol(s));
            }},
        {"CurrentMail",
            [](TFormBaseReportBase *, TDMSession *s) -> QVariant {
                return GetCurrentOrg(s)->GetParamValue(QStringLiteral("MailAddress"));
            }},
        {"CurrentPhone",
            [](TFormBaseReportBase *, TDMSession *s) -> QVariant {
                return GetCurrentOrg(s)->GetParamValue(QStringLiteral("PhoneFax"));
            }},
        {"CurrentEMail",
            [](TFormBaseReportBase *, TDMSession *s) -> QVariant {
                return GetCurrentOrg(s)->GetParamValue(QStringLiteral("EMail"));
            }},
        {"CurrentUNN",
            [](TFormBaseReportBase *, TDMSession *s) -> QVariant {
                return GetCurrentOrg(s)->UNN();
            }},
        {"CurrentOKPO",
            [](TFormBaseReportBase *, TDMSession *s) -> QVariant {
                return GetCurrentOrg(s)->GetParamValue(QStringLiteral("OKPO"));
            }},
        {"CurrentIATA",
            [](TFormBaseReportBase *, TDMSession *s) -> QVariant {
                return GetCurrentOrg(s)->GetParamValue(QStringLiteral("KodAgent"));
            }},
        {"BossName",
            [](TFormBaseReportBase *, TDMSession *s) -> QVariant {
                return employeeName(GetBoss(s));
            }},
        {"BossPost",
            [](TFormBaseReportBase *, TDMSession *s) -> QVariant {
                TpdMol *boss = GetBoss(s);
                return boss && boss->HasID() ? boss->GetPostName() : QString();
            }},
        {"BookKeeperName",
            [](TFormBaseReportBase *, TDMSession *s) -> QVariant {
                return employeeName(GetBookKeeper(s));
            }},
        {"DatFrom",
            [](TFormBaseReportBase *f, TDMSession *) -> QVariant {
                return dateText(f->GetDateBegin());
            }},
        {"DatTo",
            [](TFormBaseReportBase *f, TDMSession *) -> QVariant {
                return dateText(f->GetDateEnd());
            }},
        {"DateWork",
            [](TFormBaseReportBase *, TDMSession *s) -> QVariant {
                return dateText(GetDateWork(s));
            }},
        {"AddDataReport",
            [](TFormBaseReportBase *f, TDMSession *) -> QVariant { return f->AddData; }},
    };
    for (const auto &[entry, getter] : table) {
        // This comparison minds case: "datfrom" is unknown here, although "currentorg" still gets
        // an answer from the prefix rule above.
        if (name == QLatin1String(entry)) {
            value = getter(this, session);
            known = true;
        }
    }
    return known;
}

bool TFormBaseReportBase::CallCommonFunction(
    const QString &name, const QVariant &p1, const QVariant &p2, const QVariant &, QVariant &value)
{
    const QString upper = name.toUpper();
    if (upper == QLatin1String("MONTH")) {
        // The value is emptied first, so a known function with a bad date prints nothing instead
        // of keeping an earlier value.
        value = QString();
        const QDate date = dateOf(p1);
        if (date.isValid())
            value = GetMonth(date.month(), true).toLower();
        return true;
    }
    const bool toText = upper == QLatin1String("TOTEXT");
    const bool toTextUsd = upper == QLatin1String("TOTEXTUSD");
    const bool intToText = upper == QLatin1String("INTTOTEXT");
    const bool withUnit = upper == QLatin1String("PSUMTOPSUMNAME");
    // Unknown names leave before the value is touched and before a currency object is made.
    if (!toText && !toTextUsd && !intToText && !withUnit)
        return false;
    // the currency of the second argument, in the report's session, freed in every case
    auto currency = std::make_unique<TpdCurrency>(GetSession());
    const TObjectID id = VariantToObjectID(p2);
    if (!id.isNull())
        currency->Load(id);
    value = QString();
    // Without a currency all four functions give an empty text, IntToText included, though its
    // words do not use the currency. The answer is still true because the name was recognised.
    if (!currency->HasID())
        return true;
    const double sum = p1.toDouble();
    if (toText || toTextUsd) {
        value = currency->SumToText(true, toTextUsd, sum, QStringLiteral(" "), false);
    } else if (intToText) {
        // Cuts towards zero and spells the sign separately: -12.7 becomes -12, then "минус " and
        // the words for 12. For -0.5 the whole part is zero, which is not below 0, so no minus is
        // written.
        const double whole = std::trunc(sum);
        const QString words = SumToWords(false, qint64(std::fabs(whole)));
        value = whole < 0 ? QStringLiteral("минус ") + words : words;
    } else {
        value = currency->NumberWithUnit(sum);
    }
    return true;
}

bool TFormBaseReportBase::frReportGetValue(const QString &name, QVariant &value)
{
    return GetCommonValue(name, value);
}

bool TFormBaseReportBase::frReportUserFunction(
    const QString &name, const QVariantList &args, QVariant &value)
{
    // value(i) yields an invalid QVariant past the end of the list, so a template may pass fewer
    // than three arguments; further ones are ignored.
    return CallCommonFunction(name, args.value(0), args.value(1), args.value(2), value);
}

void TFormBaseReportBase::ConnectEngine(TREngine *engine)
{
    // Both handlers hold a bare pointer to the form, so the engine must not raise events after the
    // form is gone. Calling the virtual methods lets a descendant's override answer.
    engine->setVariableHandler(
        [this](const QString &name, QVariant &value) { return frReportGetValue(name, value); });
    engine->setFunctionHandler(
        [this](const QString &name, const QVariantList &args, QVariant &value) {
            return frReportUserFunction(name, args, value);
        });
}
