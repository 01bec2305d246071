// Numerators: the row, its period, the renewal and the mapper.
#include "sprstd_pd_sequences.h"

#include "sprstd_constants.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_pd_routines.h>

#include <QDate>
#include <memory>

namespace {

const QStringList &typeNames()
{
    static const QStringList names{QStringLiteral("нет"), QStringLiteral("день"), QStringLiteral("месяц"),
                                   QStringLiteral("квартал"), QStringLiteral("год")};
    return names;
}

QDate quarterStart(const QDate &d)
{
    return QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
}

QDate quarterEnd(const QDate &d)
{
    return quarterStart(d).addMonths(3).addDays(-1);
}

TDateTime dayStart(const QDate &d)
{
    return TDateTime::fromDate(d);
}

// 23:59:59.999 of the day.
TDateTime dayLastMoment(const QDate &d)
{
    return TDateTime(TDateTime::fromDate(d).value + 86399999.0 / 86400000.0);
}

} // namespace

TpdSequences::TpdSequences(TFWObject *owner)
    : TPDObject(owner)
{
}

TPickObject *TpdSequences::TypeObject()
{
    if (!m_type) {
        m_type = new TPickObject(this, typeNames());
        m_type->OnChange() = [this](TFWObject *) { TypeChanged(); };
    }
    return m_type;
}

int TpdSequences::typeIndex()
{
    return TypeObject()->ValueIndex();
}

void TpdSequences::SetDatBeg(TDateTime v)
{
    if (SetDateTimeField(m_datBeg, v) && IsIdle())
        UpdateDatEnd();
}

void TpdSequences::UpdateDatEnd()
{
    const QDate beg = m_datBeg.toDate();
    switch (typeIndex()) {
    case TypeDay:
        SetDatEnd(m_datBeg);
        break;
    case TypeMonth:
        SetDatEnd(dayStart(QDate(beg.year(), beg.month(), beg.daysInMonth())));
        break;
    case TypeQuarter:
        SetDatEnd(dayStart(quarterEnd(beg)));
        break;
    case TypeYear:
        SetDatEnd(dayStart(QDate(beg.year(), 12, 31)));
        break;
    default:
        break;
    }
}

void TpdSequences::TypeChanged()
{
    if (!IsIdle())
        return;
    if (m_datBeg.value > 0)
        UpdateDatEnd();
    else
        SetDatBeg(GetDateWork(GetSession()));
}

QString TpdSequences::Period()
{
    const QDate beg = m_datBeg.toDate();
    switch (typeIndex()) {
    case TypeDay:
        return beg.toString(QStringLiteral("dd.MM.yyyy"));
    case TypeMonth:
        return MonthNames().value(beg.month());
    case TypeQuarter:
        return MonthQuarterNames().value(beg.month());
    case TypeYear:
        return QString::number(beg.year()) + QStringLiteral(" год");
    default:
        return QString();
    }
}

QVariant TpdSequences::GetKodValue() const
{
    return m_name;
}

bool TpdSequences::LoadByKodValue(const QVariant &key)
{
    auto *dm = static_cast<TdmSequences *>(GetDMObjectOf(GetSession(), this));
    dm->OpenByName(key.toString());
    return dm->FetchNext(this);
}

void TpdSequences::Save()
{
    // The session's id sequences share the table: a numerator under such a name would move
    // (or reset) an id generator.
    if (GetModified() && m_name.trimmed().startsWith(QLatin1String("OBJECTID"), Qt::CaseInsensitive))
        throw EFWError(QStringLiteral("Нумератор не может называться \"%1\": имена, начинающиеся с OBJECTID, "
                                      "принадлежат счётчикам идентификаторов объектов.")
                           .arg(m_name));
    TPDObject::Save();
    m_valSet = false;
}

bool TpdSequences::stillDue(const TDateTime &work)
{
    if (!GetDMObjectOf(GetSession(), this)->FetchByID(this))
        return false;
    m_valSet = false;
    return typeIndex() > 0 && m_datEnd.value < work.value;
}

bool TpdSequences::lockForRenewal(const TDateTime &work)
{
    const int state = Lock();
    if (state == 1 || state == 2)
        return false;
    return stillDue(work);
}

void TpdSequences::UpdateSequence(TDMSession *session)
{
    const TDateTime work = GetDateWork(session);
    const QDate w = work.toDate();
    std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(&TpdSequencesList::staticMetaObject, session,
                                                           &TpdSequences::staticMetaObject, QVariant::fromValue(work),
                                                           QStringLiteral("Dat"), QStringLiteral("UpdateSequence")));
    // Every question is asked before any row is locked: while the user thinks, other desks
    // draw their numbers and renew as they please. A numerator another desk renewed before its
    // question comes is not asked about.
    struct Renewal
    {
        TpdSequences *seq;
        bool restart;
    };
    QList<Renewal> renewals;
    for (int i = 0; i < list->Count(); ++i) {
        auto *seq = static_cast<TpdSequences *>(list->Item(i));
        if (!seq->stillDue(work))
            continue;
        bool restart = true;
        if (seq->typeIndex() != TypeDay) {
            const QString question = QStringLiteral("Начать нумерацию ") + seq->Name() + QStringLiteral(" (Тип - ")
                + seq->TypeObject()->Name() + QStringLiteral(") с 1 / продолжить нумерацию?");
            restart = AskYesNo(question, TQuestionKind::Confirmation);
        }
        renewals.append({seq, restart});
    }
    // Then each row is locked and read again; one renewed meanwhile by another desk keeps its
    // counter and period, so that its numbers are not given a second time.
    for (const Renewal &r : std::as_const(renewals)) {
        TpdSequences *seq = r.seq;
        if (!seq->lockForRenewal(work))
            continue;
        const int type = seq->typeIndex();
        if (type == TypeDay) {
            seq->SetVal(0);
            seq->SetDatBeg(work);
            seq->SetDatEnd(work);
        } else if (r.restart) {
            seq->SetVal(0);
        }
        // The whole calendar period of the work date, so that Period names it.
        if (type == TypeMonth) {
            seq->SetDatBeg(dayStart(QDate(w.year(), w.month(), 1)));
            seq->SetDatEnd(dayLastMoment(QDate(w.year(), w.month(), w.daysInMonth())));
        } else if (type == TypeQuarter) {
            seq->SetDatBeg(dayStart(quarterStart(w)));
            seq->SetDatEnd(dayLastMoment(quarterEnd(w)));
        } else if (type == TypeYear) {
            seq->SetDatBeg(dayStart(QDate(w.year(), 1, 1)));
            seq->SetDatEnd(dayLastMoment(QDate(w.year(), 12, 31)));
        }
        seq->Save();
    }
    const bool any = list->Count() > 0;
    list.reset();
    if (any)
        session->Commit();
}

TpdSequencesList::TpdSequencesList(TFWObject *owner)
    : TPDList(owner)
{
}

TdmSequences::TdmSequences(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdSequences::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 250);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 250);
    AddField(c, QStringLiteral("TypeObject.ValueIndex"), QStringLiteral("ftype"), QString(), 2);
    AddField(c, QStringLiteral("Val"), QStringLiteral("fvalue"), QString(), 18);
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
}

void TdmSequences::OpenByName(const QString &name)
{
    // Bound through the declared parameter of the column, rewritten from the object before
    // every insert or update.
    Params().FindParam(QStringLiteral("name"))->Value = name.toUpper();
    ExecSQL(SelectSQL() + QStringLiteral(" where upper(name) = :name"), nullptr);
}

void TdmSequences::Update(TPDObject *object)
{
    auto *seq = qobject_cast<TpdSequences *>(object);
    m_writeVal = !seq || seq->ValSet();
    // Numbers are drawn under the lock of this row: a counter written back holds it too, so
    // that a draw waits for the new value instead of being overwritten by it.
    if (m_writeVal && seq)
        CheckLockState(seq->Lock());
    TSQLObject3::Update(object);
}

QString TdmSequences::UpdateSQL()
{
    if (m_writeVal)
        return TSQLObject3::UpdateSQL();
    if (m_updateWithoutVal.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < Params().Count(); ++i) {
            const QString &name = Params().Item(i)->Name;
            if (name != QLatin1String("fvalue"))
                sets << name + QStringLiteral("=:") + name;
        }
        m_updateWithoutVal = QStringLiteral("UPDATE sequences SET ") + sets.join(QLatin1Char(','))
            + QStringLiteral(" WHERE id=:ID");
    }
    return m_updateWithoutVal;
}
