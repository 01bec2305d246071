// Balance settings: the accounting operations of a business process and their entry templates.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TpdBalanceSettingNewList;
class TpdFinProcessIn;
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_settings.h>)

// An accounting operation of one business process; its templates are applied to every
// document of the process.
class TpdFinTypeCalcNew : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(double Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TObjectID FinProcessInId READ FinProcessInId WRITE SetFinProcessInId)
    Q_PROPERTY(TpdFinProcessIn *FinProcessIn READ FinProcessIn)
    Q_PROPERTY(TpdBalanceSettingNewList *BalanceSettingNewList READ BalanceSettingNewList)
public:
    Q_INVOKABLE explicit TpdFinTypeCalcNew(TFWObject *owner = nullptr) : TPDObject(owner) { }

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    double Kod() const { return m_kod; }
    void SetKod(double v) { SetFloatField(m_kod, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    TObjectID FinProcessInId();
    void SetFinProcessInId(TObjectID v);
    TpdFinProcessIn *FinProcessIn();

    // The templates, read by the operation's id on first use and kept (an unsaved operation's
    // list stays empty and stays the same list after the first save).
    TpdBalanceSettingNewList *BalanceSettingNewList();
    // Takes the source's values (keeping its own id) and copies of the source's templates in
    // place of its own, all saved.
    void CopySettingsFrom(TpdFinTypeCalcNew *source);
    // By key: the copy does not take the source's process; saved keeping its modified mark, then
    // its templates take its id and are saved. The source gets its process back also when the
    // copy fails.
    void CopyFromEx(TPDObject *source, const QMetaObject *typeInfo, bool asNew, bool skipLists, bool byKey) override;

private:
    QString m_name;
    QString m_shortName;
    double m_kod = 0;
    QString m_info;
    TObjectID m_finProcessInId;
    TpdFinProcessIn *m_finProcessIn = nullptr;
    TpdBalanceSettingNewList *m_settings = nullptr;
};

class TpdFinTypeCalcNewList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinTypeCalcNewList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdFinTypeCalcNew *ItemAt(int index) const { return static_cast<TpdFinTypeCalcNew *>(Item(index)); }
};

// One entry template: texts with field references ("[Field]" of the document, "[.Field]" of a
// line) that the entry engine evaluates.
class TpdBalanceSettingNew : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Dat READ Dat WRITE SetDat)
    Q_PROPERTY(QString dt READ dt WRITE Setdt)
    Q_PROPERTY(QString kt READ kt WRITE Setkt)
    Q_PROPERTY(QString Currency READ Currency WRITE SetCurrency)
    Q_PROPERTY(QString Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(QString PsummCurr READ PsummCurr WRITE SetPsummCurr)
    Q_PROPERTY(QString PSumNde READ PSumNde WRITE SetPSumNde)
    Q_PROPERTY(QString Znak READ Znak WRITE SetZnak)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString ad1 READ ad1 WRITE Setad1)
    Q_PROPERTY(QString ad2 READ ad2 WRITE Setad2)
    Q_PROPERTY(QString ad3 READ ad3 WRITE Setad3)
    Q_PROPERTY(QString ad4 READ ad4 WRITE Setad4)
    Q_PROPERTY(QString ad5 READ ad5 WRITE Setad5)
    Q_PROPERTY(QString ak1 READ ak1 WRITE Setak1)
    Q_PROPERTY(QString ak2 READ ak2 WRITE Setak2)
    Q_PROPERTY(QString ak3 READ ak3 WRITE Setak3)
    Q_PROPERTY(QString ak4 READ ak4 WRITE Setak4)
    Q_PROPERTY(QString ak5 READ ak5 WRITE Setak5)
    Q_PROPERTY(QString ConditionColumns READ ConditionColumns WRITE SetConditionColumns)
    Q_PROPERTY(QString ConditionSymbol READ ConditionSymbol WRITE SetConditionSymbol)
    Q_PROPERTY(QString ConditionValues READ ConditionValues WRITE SetConditionValues)
    Q_PROPERTY(TObjectID TypeCalcNewID READ TypeCalcNewID WRITE SetTypeCalcNewID)
    Q_PROPERTY(QString LinesDoc READ LinesDoc WRITE SetLinesDoc)
    Q_PROPERTY(QString FilterSql READ FilterSql WRITE SetFilterSql)
public:
    Q_INVOKABLE explicit TpdBalanceSettingNew(TFWObject *owner = nullptr) : TPDObject(owner) { }

    enum Text {
        tDat, tDt, tKt, tCurrency, tKurs, tPsummCurr, tPSumNde, tZnak, tInfo,
        tAd1, tAd2, tAd3, tAd4, tAd5, tAk1, tAk2, tAk3, tAk4, tAk5,
        tConditionColumns, tConditionSymbol, tConditionValues, tLinesDoc, tFilterSql, TextCount
    };
    QString TextOf(Text t) const { return m_texts[t]; }
    void SetTextOf(Text t, const QString &v) { SetStringField(m_texts[t], v); }

    QString Dat() const { return m_texts[tDat]; }
    void SetDat(const QString &v) { SetTextOf(tDat, v); }
    QString dt() const { return m_texts[tDt]; }
    void Setdt(const QString &v) { SetTextOf(tDt, v); }
    QString kt() const { return m_texts[tKt]; }
    void Setkt(const QString &v) { SetTextOf(tKt, v); }
    QString Currency() const { return m_texts[tCurrency]; }
    void SetCurrency(const QString &v) { SetTextOf(tCurrency, v); }
    QString Kurs() const { return m_texts[tKurs]; }
    void SetKurs(const QString &v) { SetTextOf(tKurs, v); }
    QString PsummCurr() const { return m_texts[tPsummCurr]; }
    void SetPsummCurr(const QString &v) { SetTextOf(tPsummCurr, v); }
    QString PSumNde() const { return m_texts[tPSumNde]; }
    void SetPSumNde(const QString &v) { SetTextOf(tPSumNde, v); }
    QString Znak() const { return m_texts[tZnak]; }
    void SetZnak(const QString &v) { SetTextOf(tZnak, v); }
    QString Info() const { return m_texts[tInfo]; }
    void SetInfo(const QString &v) { SetTextOf(tInfo, v); }
    QString ad1() const { return m_texts[tAd1]; }
    void Setad1(const QString &v) { SetTextOf(tAd1, v); }
    QString ad2() const { return m_texts[tAd2]; }
    void Setad2(const QString &v) { SetTextOf(tAd2, v); }
    QString ad3() const { return m_texts[tAd3]; }
    void Setad3(const QString &v) { SetTextOf(tAd3, v); }
    QString ad4() const { return m_texts[tAd4]; }
    void Setad4(const QString &v) { SetTextOf(tAd4, v); }
    QString ad5() const { return m_texts[tAd5]; }
    void Setad5(const QString &v) { SetTextOf(tAd5, v); }
    QString ak1() const { return m_texts[tAk1]; }
    void Setak1(const QString &v) { SetTextOf(tAk1, v); }
    QString ak2() const { return m_texts[tAk2]; }
    void Setak2(const QString &v) { SetTextOf(tAk2, v); }
    QString ak3() const { return m_texts[tAk3]; }
    void Setak3(const QString &v) { SetTextOf(tAk3, v); }
    QString ak4() const { return m_texts[tAk4]; }
    void Setak4(const QString &v) { SetTextOf(tAk4, v); }
    QString ak5() const { return m_texts[tAk5]; }
    void Setak5(const QString &v) { SetTextOf(tAk5, v); }
    QString ConditionColumns() const { return m_texts[tConditionColumns]; }
    void SetConditionColumns(const QString &v) { SetTextOf(tConditionColumns, v); }
    QString ConditionSymbol() const { return m_texts[tConditionSymbol]; }
    void SetConditionSymbol(const QString &v) { SetTextOf(tConditionSymbol, v); }
    QString ConditionValues() const { return m_texts[tConditionValues]; }
    void SetConditionValues(const QString &v) { SetTextOf(tConditionValues, v); }
    QString LinesDoc() const { return m_texts[tLinesDoc]; }
    void SetLinesDoc(const QString &v) { SetTextOf(tLinesDoc, v); }
    QString FilterSql() const { return m_texts[tFilterSql]; }
    void SetFilterSql(const QString &v) { SetTextOf(tFilterSql, v); }

    // Inside an operation's template list: the operation's id, stored into the template (a
    // difference marks it modified); elsewhere the stored id.
    TObjectID TypeCalcNewID();
    void SetTypeCalcNewID(TObjectID v) { SetIDField(m_typeCalcNewId, v); }

private:
    QString m_texts[TextCount];
    TObjectID m_typeCalcNewId;
};

class TpdBalanceSettingNewList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBalanceSettingNewList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdBalanceSettingNew *ItemAt(int index) const { return static_cast<TpdBalanceSettingNew *>(Item(index)); }
    // The templates of the operation, in a list the operation owns.
    static TpdBalanceSettingNewList *CreateByTypeCalc(TFWObject *owner, TpdFinTypeCalcNew *operation,
                                                      TObjectID operationId);
};

// What the template list asks of the template mapper.
class IdmBalanceSettingNew
{
public:
    virtual ~IdmBalanceSettingNew() = default;
    // The templates of the operation (the id bound as a value).
    virtual void OpenByTypeCalc(TObjectID operationId) = 0;
};
Q_DECLARE_INTERFACE(IdmBalanceSettingNew, "{5C6A3A1E-8E0B-4A57-9C0E-1F3A6E1D2B47}")

class TdmFinTypeCalcNew : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinTypeCalcNew(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_type_calc"); }
    QString IdFieldName() const override { return QStringLiteral("type_calc_id"); }
};

// fin_balance_setting through the template columns; neither owner nor change time.
class TSQLBalanceSettingNew : public TSQLObject3, public IdmBalanceSettingNew
{
    Q_OBJECT
    Q_INTERFACES(IdmBalanceSettingNew)
public:
    Q_INVOKABLE explicit TSQLBalanceSettingNew(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_balance_setting"); }
    QString IdFieldName() const override { return QStringLiteral("balance_setting_id"); }
    void OpenByTypeCalc(TObjectID operationId) override;
};
