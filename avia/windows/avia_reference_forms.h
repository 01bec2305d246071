// The list windows of the aviation reference books: airports, service classes, regions,
// direction and flight types, flights, flight numbers, aircraft types, boards, board
// parameters, performed flights and the correspondence of flight numbers.
#pragma once

#include <forms/lists/form_base_eqgrid.h>
#include <forms/nsi/form_base_nsi.h>

#include <QString>

#include <optional>

// "Аэропорта": rows edited in TFormAviaAirportDlg. List types: 1 the airport of the id, 2 the
// window's where text, 10 the airports of the organisation (all when it has none), 11 those
// without the fallback, 12 the parameter as a where text (empty: no rows), 13 the airports of a
// city id list, 14 an id list, 15 the names or codes like the parameter.
class TFormAirport : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6029")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdAirport")
    Q_CLASSINFO("PDListClass", "TpdAirportList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormAirport(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void GetFilterStr(QString &text) override;
    void CreateListByType() override;
    bool IsInplaceEdit() override;

    // The dialog over the current (or a new) airport; the list is read again on OK.
    void InsertAirport();
    void EditAirport();
    void ViewAirport();
    // The city column's chooser (book 6028) and the region column's (book 7143).
    void ChooseCity();
    void ChooseRegion();

private:
    void openDialog(int mode);
};

// "Класс обслуживания": one Latin capital a class.
class TFormScsClass : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6027")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsClass")
    Q_CLASSINFO("PDListClass", "TpdScsClassList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsClass(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
};

// "Регионы": unique upper-case codes.
class TFormRegions : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7143")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdRegions")
    Q_CLASSINFO("PDListClass", "TpdRegionsList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormRegions(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
};

// "Тип направления": list type 1 takes the parameter as a where text.
class TFormDirectionType : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7009")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdDirectionType")
    Q_CLASSINFO("PDListClass", "TPDList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    // shown without the keyword markers
    Q_CLASSINFO("RevisionPlain", "1")
public:
    Q_INVOKABLE explicit TFormDirectionType(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
    bool IsInplaceEdit() override { return true; }
};

// "Типы рейсов": 1 a where text, 2 the ids of the list text, 3 the ids not in it.
class TFormFlightType : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7008")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdFlightType")
    Q_CLASSINFO("PDListClass", "TpdFlightTypeList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormFlightType(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
    bool IsInplaceEdit() override { return true; }
};

// "Рейсы": 1 the departure city id, 2 the flight number, 3 (city list, carrier list), 4 the
// departure airport id.
class TFormFlight : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6031")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdFlight")
    Q_CLASSINFO("PDListClass", "TpdFlightList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormFlight(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
    bool IsInplaceEdit() override { return true; }
    // The button of a column of the current row (by its field).
    void ColumnButton(const QString &field, int button);
};

// A list whose linked entries only administrators see, with the id and link columns (added by
// AddLinkColumns) shown to them alone; the link column chooses an entry of the same window.
class TFormAviaLinkedList : public TFormBaseEQGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormAviaLinkedList(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void GetFilterStr(QString &text) override;
    bool IsInplaceEdit() override { return true; }

protected:
    void FormShow() override;
    void AddLinkColumns();
};

// "№ рейсов": 1 an id list, 2 the parameter appended to the select; linked entries only for
// administrators.
class TFormRoute : public TFormAviaLinkedList
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7010")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdRoute")
    Q_CLASSINFO("PDListClass", "TpdRouteList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    // shown without the keyword markers
    Q_CLASSINFO("RevisionPlain", "1")
public:
    Q_INVOKABLE explicit TFormRoute(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
};

// "Типы ВС": 1 a where text; linked entries only for administrators.
class TFormTypeVS : public TFormAviaLinkedList
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7001")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdTypeVS")
    Q_CLASSINFO("PDListClass", "TpdTypeVSList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormTypeVS(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
};

// "№ бортов": 1 the boards of an aircraft type id, 2 the window's list without the board of
// the id. A new board leaves on 01.01.3000; a number another board has is asked about.
class TFormNumBort : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7002")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdNumBort")
    Q_CLASSINFO("PDListClass", "TpdNumBortList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormNumBort(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
    bool IsInplaceEdit() override { return true; }
    void ChooseType();
};

// "Типы ВС" of the boards: the parameters of each board.
class TFormOpzParamsVS : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7037")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdOpzParamsVs")
    Q_CLASSINFO("PDListClass", "TpdOpzParamsVsList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormOpzParamsVS(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
};

// "Совершенные рейсы ПДО": the flights performed in the user's work period.
class TFormAviaMadedRoutePDO : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6022")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdRoutePDO")
    Q_CLASSINFO("PDListClass", "TpdRoutePDOList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormAviaMadedRoutePDO(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
    bool IsInplaceEdit() override { return true; }
};

// "Соответствие рейсов": the outbound and return flight numbers of each pair.
class TFormRouteSootv : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7013")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdRouteSootv")
    Q_CLASSINFO("PDListClass", "TpdRouteSootvList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormRouteSootv(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    // The number typed into a band ("To" or "From"): found, it fills the band; unknown, the
    // chooser opens; empty, the band is cleared.
    void ValidateNumber(bool outbound, const QString &text);
    void ChooseNumber(bool outbound);

private:
    // The text typed into a number cell while its editor is open; it reaches ValidateNumber on
    // commit.
    std::optional<QString> m_numberTyped;
    bool m_numberOutbound = true;
};
