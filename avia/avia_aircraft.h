// Aircraft types, boards and their parameters, flight numbers, their correspondence and the
// log of performed flights, with their lists and mappers.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

#include <QPointer>

// Declares the records for aircraft and flight numbers in sets of three: an object with its
// fields, a typed list, and a mapper that knows table and key column. Fields are published as Qt
// properties because the mappers address them by name. A reference to another record is kept as an
// id with a cached object, and both are handed together to the base class helpers. Setters pass
// through base class helpers too, so code that changes a record should use them and not the
// members. Types and flight numbers may also stand for another entry through a link.
class TPickObject;
class TpdAirport;
// Needed ahead of its definition because boards and board parameters refer to each other.
class TpdOpzParamsVs;
// The property TypeObject has the type TPickObject*, which is just forward-declared here. This
// makes the code generated by moc include the full definition, so other users of the header do not
// have to.
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)
Q_MOC_INCLUDE(<avia/avia_airport.h>)

// An aircraft type; its key is the name. An entry whose LinkID names another type stands for
// it: fetched by id it reads that type and is never written back.
class TpdTypeVS : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Типы ВС")
    Q_PROPERTY(QString CodeSim READ CodeSim WRITE SetCodeSim)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TObjectID LinkID READ LinkID WRITE SetLinkID)
    Q_PROPERTY(double Speed READ Speed WRITE SetSpeed)
    Q_PROPERTY(TPickObject *TypeObject READ TypeObject)
public:
    // Q_INVOKABLE lets Qt create the object from its meta-object alone, which is what registration
    // and list filling pass around. Without it QMetaObject::newInstance would not find the
    // constructor.
    Q_INVOKABLE explicit TpdTypeVS(TFWObject *owner = nullptr) : TPDObject(owner) {}

    QString CodeSim() const { return m_codeSim; }
    void SetCodeSim(const QString &v) { SetStringField(m_codeSim, v); }
    QString Name() const { return m_name; }
    // The extra true is passed for the text fields that serve as keys, here and in SetNumBort and
    // SetNumRoute; the other text setters in this header leave it out.
    void SetName(const QString &v) { SetStringField(m_name, v, true); }
    TObjectID LinkID() const { return m_linkId; }
    // A plain id without a cached object, unlike TypeVSId of a board, so SetIDField is enough and
    // there is nothing else to reset.
    void SetLinkID(TObjectID v) { SetIDField(m_linkId, v); }
    double Speed() const { return m_speed; }
    void SetSpeed(double v) { SetFloatField(m_speed, v); }
    // One of "K-0" … "K-3"; the column holds the value index.
    TPickObject *TypeObject();

    // Save() returns without writing while this is true. It is neither a property nor a mapped
    // field, so it lasts just as long as the object in memory.
    bool LinkFollowed = false;

    // The first type of that name (case ignored).
    bool LoadByName(const QString &name);
    // GetKodValue and LoadByKodValue form a pair: the value one returns must find the same record
    // through the other. Changing the key field means changing both.
    QVariant GetKodValue() const override { return m_name; }
    bool LoadByKodValue(const QVariant &key) override { return LoadByName(key.toString()); }
    // Does nothing for an object that was read through its link.
    void Save() override;

private:
    QString m_codeSim;
    QString m_name;
    TObjectID m_linkId;
    double m_speed = 0;
    // Null until TypeObject() is first called, so code inside the class should use the getter too.
    TPickObject *m_typeObject = nullptr;
};

// A list that returns its items with their own type.
class TpdTypeVSList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTypeVSList(TFWObject *owner = nullptr) : TPDList(owner) {}
    // Narrows the return type so callers need no cast. The cast is unchecked, so the list may hold
    // TpdTypeVS objects and nothing else; the other lists here follow the same rule.
    TpdTypeVS *GetItem(int index) override { return static_cast<TpdTypeVS *>(TPDList::GetItem(index)); }
};

// The mapper for type_vs. It overrides the fetch by id to follow links; the search by name opens a
// query that the caller must then fetch from.
class TSQLPDTypeVS : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLPDTypeVS(TDMSession *session);
    QString TableName() const override { return QStringLiteral("type_vs"); }
    QString IdFieldName() const override { return QStringLiteral("type_vs_id"); }
    bool FetchByID(TPDObject *object) override;
    void OpenByName(const QString &name);
};

// A board (one aircraft) by its number; its key is the number.
class TpdNumBort : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "№ бортов")
    Q_PROPERTY(QString NumBort READ NumBort WRITE SetNumBort)
    Q_PROPERTY(TObjectID TypeVSId READ TypeVSId WRITE SetTypeVSId)
    Q_PROPERTY(TDate DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDate DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(TpdTypeVS *TypeVS READ TypeVS)
    Q_PROPERTY(QString TypeVSName READ TypeVSName)
    Q_PROPERTY(TpdOpzParamsVs *OpzParamsVS READ OpzParamsVS)
    Q_PROPERTY(double KolichestvoKresel READ KolichestvoKresel)
    Q_PROPERTY(double VzletMassaMax READ VzletMassaMax)
public:
    Q_INVOKABLE explicit TpdNumBort(TFWObject *owner = nullptr) : TPDObject(owner) {}

    QString NumBort() const { return m_numBort; }
    void SetNumBort(const QString &v) { SetStringField(m_numBort, v, true); }
    // Id and cached object are handled as a pair in the getter, the setter and TypeVS(). Assigning
    // m_typeVsId on its own could leave the previous type in m_typeVs.
    TObjectID TypeVSId() { return ReferenceID(m_typeVsId, m_typeVs); }
    void SetTypeVSId(TObjectID v) { SetReferenceID(m_typeVsId, m_typeVs, v); }
    TDate DatBeg() const { return m_datBeg; }
    void SetDatBeg(TDate v) { SetDateField(m_datBeg, v); }
    TDate DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDate v) { SetDateField(m_datEnd, v); }
    TpdTypeVS *TypeVS();
    QString TypeVSName();
    // The board's parameters, read on first use under the session (empty when none).
    TpdOpzParamsVs *OpzParamsVS();
    // This value and VzletMassaMax belong to the parameters object and are read-only here; to
    // change them, set them on the object from OpzParamsVS().
    double KolichestvoKresel();
    double VzletMassaMax();

    // Returns false when no board has the number, in which case the fields must not be relied on.
    bool LoadByNum(const QString &num);
    QVariant GetKodValue() const override { return m_numBort; }
    bool LoadByKodValue(const QVariant &key) override { return LoadByNum(key.toString()); }
    // Whether another board has the number (case ignored).
    static bool ExistsDuplicate(TDMSession *session, const QString &num, TObjectID ownId);

private:
    QString m_numBort;
    TObjectID m_typeVsId;
    // Held as the base type because the reference helpers work on TPDObject pointers; TypeVS()
    // casts it back.
    TPDObject *m_typeVs = nullptr;
    TDate m_datBeg;
    TDate m_datEnd;
    // A QPointer turns null when the object it watches is destroyed. The parameters are created
    // under the session and not under the board, so they can go first; the next OpzParamsVS() call
    // then reads them again.
    QPointer<TpdOpzParamsVs> m_params;
};

class TpdNumBortList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdNumBortList(TFWObject *owner = nullptr) : TPDList(owner) {}
    // The owner is handed to the new list, which also supplies the session for the query.
    static TpdNumBortList *CreateByType(TFWObject *owner, TObjectID typeId);
    TpdNumBort *GetItem(int index) override { return static_cast<TpdNumBort *>(TPDList::GetItem(index)); }
};

// The mapper for num_bort. The two open methods leave rows to be fetched, while ExistsNum answers
// at once.
class TSQLpdNumBort : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdNumBort(TDMSession *session);
    QString TableName() const override { return QStringLiteral("num_bort"); }
    QString IdFieldName() const override { return QStringLiteral("num_bort_id"); }
    // Pass the board's own id so that its stored row is left out of the search.
    bool ExistsNum(const QString &num, TObjectID ownId);
    void OpenByNum(const QString &num);
    void OpenByType(TObjectID typeId);
};

// The technical parameters of one board.
class TpdOpzParamsVs : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Типы ВС")
    Q_PROPERTY(double Massa READ Massa WRITE SetMassa)
    Q_PROPERTY(double Ekonom READ Ekonom WRITE SetEkonom)
    Q_PROPERTY(double Centr READ Centr WRITE SetCentr)
    Q_PROPERTY(double VzletMassaNorm READ VzletMassaNorm WRITE SetVzletMassaNorm)
    Q_PROPERTY(double VzletMassaMax READ VzletMassaMax WRITE SetVzletMassaMax)
    Q_PROPERTY(double MassaPosadMax READ MassaPosadMax WRITE SetMassaPosadMax)
    Q_PROPERTY(double Ru READ Ru WRITE SetRu)
    Q_PROPERTY(TObjectID NumBortId READ NumBortId WRITE SetNumBortId)
    Q_PROPERTY(double KolichestvoKresel READ KolichestvoKresel WRITE SetKolichestvoKresel)
    Q_PROPERTY(double NarabotkaNach READ NarabotkaNach WRITE SetNarabotkaNach)
    Q_PROPERTY(TpdNumBort *NumBort READ NumBort WRITE SetNumBort)
    Q_PROPERTY(QString NumBortName READ NumBortName WRITE SetNumBortName)
    Q_PROPERTY(QString TypeVsName READ TypeVsName)
public:
    Q_INVOKABLE explicit TpdOpzParamsVs(TFWObject *owner = nullptr) : TPDObject(owner) {}

// Produces a plain getter and a setter that goes through SetFloatField. The Q_PROPERTY lines above
// refer to the generated names, so a new value needs a line in both places, a member, and a field
// in the mapper. The macro is undefined right after use so that it does not reach files including
// this header.
#define ZELMAR_PARAMS_FLOAT(getter, setter, field)                                                       \
    double getter() const { return field; }                                                             \
    void setter(double v) { SetFloatField(field, v); }
    ZELMAR_PARAMS_FLOAT(Massa, SetMassa, m_massa)
    ZELMAR_PARAMS_FLOAT(Ekonom, SetEkonom, m_ekonom)
    ZELMAR_PARAMS_FLOAT(Centr, SetCentr, m_centr)
    ZELMAR_PARAMS_FLOAT(VzletMassaNorm, SetVzletMassaNorm, m_vzletMassaNorm)
    ZELMAR_PARAMS_FLOAT(VzletMassaMax, SetVzletMassaMax, m_vzletMassaMax)
    ZELMAR_PARAMS_FLOAT(MassaPosadMax, SetMassaPosadMax, m_massaPosadMax)
    ZELMAR_PARAMS_FLOAT(Ru, SetRu, m_ru)
    ZELMAR_PARAMS_FLOAT(KolichestvoKresel, SetKolichestvoKresel, m_kolichestvoKresel)
    ZELMAR_PARAMS_FLOAT(NarabotkaNach, SetNarabotkaNach, m_narabotkaNach)
#undef ZELMAR_PARAMS_FLOAT
    TObjectID NumBortId() { return ReferenceID(m_numBortId, m_numBort); }
    // The name setter and SetNumBort both end here, so this is the one place where the board
    // reference changes.
    void SetNumBortId(TObjectID v) { SetReferenceID(m_numBortId, m_numBort, v); }
    TpdNumBort *NumBort();
    // Stores the board's id, or 0 for none.
    void SetNumBort(TpdNumBort *board) { SetNumBortId(board ? board->GetID() : TObjectID()); }
    QString NumBortName();
    // Empty sets no board; another number must name a board (else a silent abort).
    void SetNumBortName(const QString &v);
    // Takes two steps, from the parameters to the board and from the board to its type, so it
    // follows the current NumBortId.
    QString TypeVsName();

    // The parameters of the board; empty (ID 0) when it has none.
    static TpdOpzParamsVs *CreateByBoard(TFWObject *owner, TObjectID boardId);

private:
    // The zero defaults are also what a board without a parameter row reports. A 0 can thus mean
    // "stored as zero" or "no row"; the ID of the object tells them apart.
    double m_massa = 0;
    double m_ekonom = 0;
    double m_centr = 0;
    double m_vzletMassaNorm = 0;
    double m_vzletMassaMax = 0;
    double m_massaPosadMax = 0;
    double m_ru = 0;
    double m_kolichestvoKresel = 0;
    double m_narabotkaNach = 0;
    // The parameters know their board by id alone. CreateByBoard is not given the board object, so
    // NumBort() resolves it separately.
    TObjectID m_numBortId;
    TPDObject *m_numBort = nullptr;
};

class TpdOpzParamsVsList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdOpzParamsVsList(TFWObject *owner = nullptr) : TPDList(owner) {}
    TpdOpzParamsVs *GetItem(int index) override { return static_cast<TpdOpzParamsVs *>(TPDList::GetItem(index)); }
};

class TdmOpzParamsVs : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmOpzParamsVs(TDMSession *session);
    QString TableName() const override { return QStringLiteral("opz_params_vs"); }
    // The key column does not repeat the full table name, as it does for the other tables in this
    // header.
    QString IdFieldName() const override { return QStringLiteral("params_vs_id"); }
    // Opens the rows of one board; CreateByBoard fetches the first of them.
    void OpenByBoard(TObjectID boardId);
};

// A flight number; its key is the number. Linked entries read the entry they stand for.
class TpdRoute : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "№ рейсов")
    Q_PROPERTY(QString NumRoute READ NumRoute WRITE SetNumRoute)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TDate DatClose READ DatClose WRITE SetDatClose)
    Q_PROPERTY(TObjectID LinkID READ LinkID WRITE SetLinkID)
public:
    Q_INVOKABLE explicit TpdRoute(TFWObject *owner = nullptr) : TPDObject(owner) {}

    QString NumRoute() const { return m_numRoute; }
    void SetNumRoute(const QString &v) { SetStringField(m_numRoute, v, true); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    TDate DatClose() const { return m_datClose; }
    // The closing date is just stored. Neither LoadByNum nor CheckUnique looks at it, so a closed
    // number is still found and still blocks a second entry with the same number.
    void SetDatClose(TDate v) { SetDateField(m_datClose, v); }
    TObjectID LinkID() const { return m_linkId; }
    void SetLinkID(TObjectID v) { SetIDField(m_linkId, v); }

    // Has the same effect on Save() as the flag in TpdTypeVS.
    bool LinkFollowed = false;

    // Fails with "Запись не уникальна." when another flight number has the number (case ignored).
    void CheckUnique();
    // Searches without regard to case and returns false when there is no such number.
    bool LoadByNum(const QString &num);
    // Returns a route even if the number is unknown, and the caller must check its ID.
    static TpdRoute *CreateByNum(TFWObject *owner, const QString &num);
    QVariant GetKodValue() const override { return m_numRoute; }
    bool LoadByKodValue(const QVariant &key) override { return LoadByNum(key.toString()); }
    void Save() override;

private:
    QString m_numRoute;
    QString m_info;
    TDate m_datClose;
    TObjectID m_linkId;
};

class TpdRouteList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdRouteList(TFWObject *owner = nullptr) : TPDList(owner) {}
    // The select of all flight numbers followed by the text, which program code writes.
    static TpdRouteList *CreateWithText(TFWObject *owner, const QString &text);
    TpdRoute *GetItem(int index) override { return static_cast<TpdRoute *>(TPDList::GetItem(index)); }
};

// The mapper for route. As with aircraft types, the fetch by id follows links.
class TSQLRoute : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLRoute(TDMSession *session);
    QString TableName() const override { return QStringLiteral("route"); }
    QString IdFieldName() const override { return QStringLiteral("route_id"); }
    bool FetchByID(TPDObject *object) override;
    void OpenByNum(const QString &num);
    // Runs the select with the text added behind it. It binds no values, so anything the text
    // compares with must already be written into it.
    void OpenSelectWith(const QString &text);
    // Compares in upper case and skips the row with ownId, so "ab 12" clashes with "AB 12" of
    // another route but not with its own row.
    bool ExistsNum(const QString &num, TObjectID ownId);
};

// An outbound flight number and the return one that belongs to it.
class TpdRouteSootv : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Соответствие рейсов")
    Q_PROPERTY(TObjectID RouteToID READ RouteToID WRITE SetRouteToID)
    Q_PROPERTY(TObjectID RouteFromID READ RouteFromID WRITE SetRouteFromID)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString Filters READ Filters WRITE SetFilters)
    Q_PROPERTY(TpdRoute *RouteTo READ RouteTo)
    Q_PROPERTY(TpdRoute *RouteFrom READ RouteFrom)
    Q_PROPERTY(QString RouteToName READ RouteToName WRITE SetRouteToName)
    Q_PROPERTY(QString RouteFromName READ RouteFromName WRITE SetRouteFromName)
    Q_PROPERTY(QString RouteToInfo READ RouteToInfo)
    Q_PROPERTY(QString RouteFromInfo READ RouteFromInfo)
public:
    Q_INVOKABLE explicit TpdRouteSootv(TFWObject *owner = nullptr) : TPDObject(owner) {}
    TObjectID RouteToID() { return ReferenceID(m_routeToId, m_routeTo); }
    // Changes the id together with the cached route, so RouteToName and RouteToInfo follow the new
    // value.
    void SetRouteToID(TObjectID v) { SetReferenceID(m_routeToId, m_routeTo, v); }
    TObjectID RouteFromID() { return ReferenceID(m_routeFromId, m_routeFrom); }
    void SetRouteFromID(TObjectID v) { SetReferenceID(m_routeFromId, m_routeFrom, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    QString Filters() const { return m_filters; }
    // Kept as plain text; this class does not interpret it.
    void SetFilters(const QString &v) { SetStringField(m_filters, v); }
    TpdRoute *RouteTo();
    TpdRoute *RouteFrom();
    // The four name and info getters read the referenced routes and have no columns of their own
    // in route_sootv.
    QString RouteToName();
    QString RouteFromName();
    // The list form writes the names; the ids decide.
    void SetRouteToName(const QString &) {}
    void SetRouteFromName(const QString &) {}
    QString RouteToInfo();
    QString RouteFromInfo();

private:
    // Both references lead to the same table, so the order of the pairs is all that tells the two
    // directions apart.
    TObjectID m_routeToId;
    TPDObject *m_routeTo = nullptr;
    TObjectID m_routeFromId;
    TPDObject *m_routeFrom = nullptr;
    QString m_info;
    QString m_filters;
};

class TpdRouteSootvList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdRouteSootvList(TFWObject *owner = nullptr) : TPDList(owner) {}
    TpdRouteSootv *GetItem(int index) override { return static_cast<TpdRouteSootv *>(TPDList::GetItem(index)); }
};

// The mapper for route_sootv; it adds the field bindings and no searches of its own.
class TSQLERouteSootv : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLERouteSootv(TDMSession *session);
    QString TableName() const override { return QStringLiteral("route_sootv"); }
    QString IdFieldName() const override { return QStringLiteral("route_sootv_id"); }
};

// A performed flight: flight number, airports, aircraft type and board, times.
class TpdRoutePDO : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Совершенные рейсы ПДО")
    Q_PROPERTY(TObjectID RouteId READ RouteId WRITE SetRouteId)
    Q_PROPERTY(TObjectID AirportOutId READ AirportOutId WRITE SetAirportOutId)
    Q_PROPERTY(TObjectID AirportInId READ AirportInId WRITE SetAirportInId)
    Q_PROPERTY(TObjectID TypeVsId READ TypeVsId WRITE SetTypeVsId)
    Q_PROPERTY(TObjectID NumBortId READ NumBortId WRITE SetNumBortId)
    Q_PROPERTY(TDateTime DatOut READ DatOut WRITE SetDatOut)
    Q_PROPERTY(TDateTime DatIn READ DatIn WRITE SetDatIn)
    Q_PROPERTY(QString RouteNum READ RouteNum)
    Q_PROPERTY(QString AirportOutName READ AirportOutName)
    Q_PROPERTY(QString AirportInName READ AirportInName)
    Q_PROPERTY(QString TypeVsName READ TypeVsName)
    Q_PROPERTY(QString BortNum READ BortNum)
public:
    Q_INVOKABLE explicit TpdRoutePDO(TFWObject *owner = nullptr) : TPDObject(owner) {}

// Produces the getter and setter of one reference. Both receive the id and its cached object, so
// the two members named in a line must belong together; a wrong pair would still compile, as all
// have the same types.
#define ZELMAR_PDO_REFERENCE(getter, setter, id, object)                                                 \
    TObjectID getter() { return ReferenceID(id, object); }                                              \
    void setter(TObjectID v) { SetReferenceID(id, object, v); }
    ZELMAR_PDO_REFERENCE(RouteId, SetRouteId, m_routeId, m_route)
    ZELMAR_PDO_REFERENCE(AirportOutId, SetAirportOutId, m_airportOutId, m_airportOut)
    ZELMAR_PDO_REFERENCE(AirportInId, SetAirportInId, m_airportInId, m_airportIn)
    ZELMAR_PDO_REFERENCE(TypeVsId, SetTypeVsId, m_typeVsId, m_typeVs)
    ZELMAR_PDO_REFERENCE(NumBortId, SetNumBortId, m_numBortId, m_numBort)
#undef ZELMAR_PDO_REFERENCE
    TDateTime DatOut() const { return m_datOut; }
    // Holds the time of day as well as the date, unlike the TDate fields of boards and routes. The
    // period search therefore has to round to whole days.
    void SetDatOut(TDateTime v) { SetDateTimeField(m_datOut, v); }
    TDateTime DatIn() const { return m_datIn; }
    void SetDatIn(TDateTime v) { SetDateTimeField(m_datIn, v); }
    // This and the four getters below resolve a referenced record when called. A list that shows
    // all five columns asks for up to five records per flight.
    QString RouteNum();
    QString AirportOutName();
    QString AirportInName();
    QString TypeVsName();
    QString BortNum();

private:
    TObjectID m_routeId;
    TPDObject *m_route = nullptr;
    TObjectID m_airportOutId;
    TPDObject *m_airportOut = nullptr;
    TObjectID m_airportInId;
    TPDObject *m_airportIn = nullptr;
    // Type and board are stored separately on the flight, and nothing in this class compares them.
    TObjectID m_typeVsId;
    TPDObject *m_typeVs = nullptr;
    TObjectID m_numBortId;
    TPDObject *m_numBort = nullptr;
    TDateTime m_datOut;
    // Plays no part in the period search: a flight that departs on the last day and lands on the
    // next one still belongs to the period.
    TDateTime m_datIn;
};

class TpdRoutePDOList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdRoutePDOList(TFWObject *owner = nullptr) : TPDList(owner) {}
    // The flights that departed on the days from the first to the last date, both included.
    static TpdRoutePDOList *CreateByPeriod(TFWObject *owner, TDateTime from, TDateTime till);
    TpdRoutePDO *GetItem(int index) override { return static_cast<TpdRoutePDO *>(TPDList::GetItem(index)); }
};

class TdmRoutePdo : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmRoutePdo(TDMSession *session);
    QString TableName() const override { return QStringLiteral("route_pdo"); }
    QString IdFieldName() const override { return QStringLiteral("route_pdo_id"); }
    // Accepts any time of day and selects by departure. From 10.25 to 12.5 becomes dat_out >= 10
    // and dat_out < 13, which is three whole days.
    void OpenByPeriod(TDateTime from, TDateTime till);
};
