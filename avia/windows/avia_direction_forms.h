// The direction list (ten airport positions a row) and the dialog of the countries a direction
// crosses, with the distance flown over each.
#pragma once

#include "avia_reference_forms.h"

#include <forms/lists/dlg_base_details.h>
#include <forms/lists/frame_base_grid.h>

#include <memory>

class QGroupBox;
class TpdCountryList;
class TpdNaprRoute;

// "Направления": 1 the directions of a flight-number id (all when it has none), 2 the
// descriptions like the parameter, 3 the directions of a report row's id. Before a row is posted
// the airports must fill the positions without gaps, a direction with the same airports is asked
// about, and the description is rebuilt.
class TFormNaprRoute : public TFormAviaLinkedList
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7035")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdNaprRoute")
    Q_CLASSINFO("PDListClass", "TpdNaprRouteList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormNaprRoute(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;

    // The airport book as a chooser for the position (0 departure, 1 to 9 the following ones).
    void ChooseAirport(int position);
    // Empties the position of the current row.
    void ClearAirport(int position);
    // The countries dialog over the current row.
    void EditCountries();
    // The position an airport column stands for; -1 for any other column.
    static int AirportPosition(const QString &field);

protected:
    bool FormKeyDown(QKeyEvent *event) override;

private:
    void putAirport(int position, TObjectID id);
};

// A grid of countries: IATA and digital codes, name, currency and the distance the country
// carries in memory.
class TFrameCountry : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameCountry(QWidget *owner = nullptr, const QString &name = QString());
    // Shows the list (not owned); none shows nothing.
    void SetCountries(TPDList *list);
    TPDList *Countries() const { return m_list; }
    void Reopen();

private:
    TPDList *m_list = nullptr;
};

// "Страны": the countries outside the direction on the left, those it crosses on the right, in
// their order; rows move between the two by menu, double click or drag and drop. On OK the
// direction's country rows and its Country text are written anew from the right grid.
class TFormCountryRoute : public TdlgBaseDetails2
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdNaprRoute")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormCountryRoute(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormCountryRoute() override;

    void LoadDetails() override;
    bool ApplyChanges() override;

    // Moves the selected rows (all rows) of one grid to the other.
    void MoveSelected(bool toRight);
    void MoveAll(bool toRight);

    TFrameCountry *LeftFrame = nullptr;
    TFrameCountry *RightFrame = nullptr;
    QGroupBox *LeftGroup = nullptr;
    QGroupBox *RightGroup = nullptr;

protected:
    void FormShow() override;

private:
    TpdNaprRoute *direction() const;
    void moveRows(TFrameCountry *from, TFrameCountry *to, bool all);

    std::unique_ptr<TpdCountryList> m_outside;
    std::unique_ptr<TpdCountryList> m_inside;
};
