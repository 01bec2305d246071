// The edit dialog of one airport.
#include "avia_airport_dlg.h"

#include "avia_list_support.h"

#include <avia/avia_airport.h>

#include <refbooks/sprstd_city.h>

#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QGridLayout>
#include <QLabel>

using namespace zelmar::operations;

namespace {


// Builds the dialog for one airport, checks what was entered and stores it. The constructor ties
// each edit to a field of the head dataset through bound, which also gives it the object name. The
// choosers write a city, region or link picked from a reference book into the airport, directly or
// through that dataset. ApplyChanges first commits what is still being typed, then checks the
// working copy, lets the base class apply it, and only after that saves and commits the edited
// object.
template <typename Edit>
Edit *bound(TPDListDataset *head, const char *name, const QString &field)
{
    auto *edit = new Edit;
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(head);
    edit->SetDataField(field);
    return edit;
}

// An id field shows nothing while it names no record (0), not "0".
void showNoIdAsEmpty(TbrxDBSupport *db, QLineEdit *edit)
{
    // Replaces the way the control displays its value. Text that reads as the number zero becomes
    // empty, while 4001 or text that is no number is shown unchanged.
    db->show = [edit](const QVariant &v) {
        const QString text = v.toString();
        bool number = false;
        const double value = text.toDouble(&number);
        edit->setText(number && value == 0 ? QString() : text);
    };
}

} // namespace

// Tests for А to Я by code point, U+0410 to U+042F. Capitals are enough for the code field, which
// is put in upper case while it is typed.
bool ContainsCyrillicCapital(const QString &text)
{
    for (const QChar ch : text)
        if (ch.unicode() >= 0x0410 && ch.unicode() <= 0x042F)
            return true;
    return false;
}

TFormAviaAirportDlg::TFormAviaAirportDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Аэропорта"));
    TPDListDataset *head = DatasetHead();
    edCodeSim = bound<TbrxDBEdit>(head, "edCodeSim", QStringLiteral("CodeSim"));
    edCodeSim->setMaxLength(3);
    edCodeRus = bound<TbrxDBEdit>(head, "edCodeRus", QStringLiteral("CodeRus"));
    edCodeRus->setMaxLength(3);
    // This edit and edCityName below show the same field. Here the button opens the choice of a
    // city, while the other one is read-only.
    edCity = bound<TbrxDBButtonEdit>(head, "edCity", QStringLiteral("CityName"));
    // ChooseCity can throw EFWError; RunGuarded keeps it from passing through the control's event
    // handling.
    edCity->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChooseCity(); }); };
    edCityName = bound<TbrxDBEdit>(head, "edCityName", QStringLiteral("CityName"));
    edCityName->SetReadOnly(true);
    edCountry = bound<TbrxDBEdit>(head, "edCountry", QStringLiteral("CountryName"));
    edCountry->SetReadOnly(true);
    edName = bound<TbrxDBEdit>(head, "edName", QStringLiteral("Name"));
    edNameLat = bound<TbrxDBEdit>(head, "edNameLat", QStringLiteral("NameLat"));
    edRegion = bound<TbrxDBButtonEdit>(head, "edRegion", QStringLiteral("OpzRegions.Kod"));
    edRegion->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChooseRegion(); }); };
    edLink = bound<TbrxDBButtonEdit>(head, "edLink", QStringLiteral("LinkID"));
    edLink->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChooseLink(); }); };
    edRem = bound<TbrxDBEdit>(head, "edRem", QStringLiteral("Rem"));
    edID = bound<TbrxDBEdit>(head, "edID", QStringLiteral("ID"));
    edID->SetReadOnly(true);
    showNoIdAsEmpty(edID->DBSupport(), edID);
    showNoIdAsEmpty(edLink->DBSupport(), edLink->lineEdit());
    for (QLineEdit *e : {static_cast<QLineEdit *>(edCodeSim), static_cast<QLineEdit *>(edCodeRus),
                         static_cast<QLineEdit *>(edName), static_cast<QLineEdit *>(edNameLat),
                         static_cast<QLineEdit *>(edRem)})
        UpperCaseWhileTyping(e);

    auto *grid = new QGridLayout(ClientArea());
    int row = 0;
    // Adds a caption and its edit as the next grid row. The counter is captured by reference and
    // moves on only after both are placed, and the label is returned so that lbID can be hidden
    // later.
    auto line = [&](const QString &caption, QWidget *edit) {
        auto *label = new QLabel(caption);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
        return label;
    };
    line(QStringLiteral("*Код ИАТА"), edCodeSim);
    line(QStringLiteral("Код рус."), edCodeRus);
    line(QStringLiteral("Город"), edCity);
    line(QStringLiteral("Название города"), edCityName);
    line(QStringLiteral("Страна"), edCountry);
    line(QStringLiteral("Название"), edName);
    line(QStringLiteral("Международное название"), edNameLat);
    line(QStringLiteral("Регион"), edRegion);
    line(QStringLiteral("Ссылка"), edLink);
    line(QStringLiteral("Примечание"), edRem);
    lbID = line(QStringLiteral("ID"), edID);
    // The counter now points past the last line, so the spare height goes to an empty row and the
    // edits stay together at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnMinimumWidth(1, 280);
}

void TFormAviaAirportDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    // Read after the inherited load. A view, an edit or an insert without an extra value leaves
    // the names as loaded.
    auto *airport = qobject_cast<TpdAirport *>(WorkingCopy());
    const QString extra = GetExtraValue().toString();
    if (airport && GetEditMode() == TParamsEdit::mdInsert && !extra.isEmpty()) {
        // the two names are upper-case fields: the prefilled text is too
        airport->SetName(extra.toUpper());
        airport->SetNameLat(extra.toUpper());
        // The names were set on the object, past the dataset, so the dataset is reopened for the
        // edits to show them.
        DatasetHead()->ReopenForEdit();
    }
}

void TFormAviaAirportDlg::FormShow()
{
    TFormBaseDB::FormShow();
    // The ID line is for administrators; its label and edit are hidden together so that no lone
    // caption remains.
    const bool admin = IsAdministrator();
    lbID->setVisible(admin);
    edID->setVisible(admin);
}

bool TFormAviaAirportDlg::ApplyChanges()
{
    // Has to come first, or the checks below would see the airport without the text still in the
    // focused edit.
    commitPendingEdits();
    auto *airport = qobject_cast<TpdAirport *>(WorkingCopy());
    if (airport && GetEditMode() != TParamsEdit::mdView) {
        const QString code = airport->CodeSim();
        if (code.isEmpty())
            throw EFWError(QStringLiteral("Код ИАТА не заполнен!"));
        if (ContainsCyrillicCapital(code))
            throw EFWError(QStringLiteral("Код ИАТА должен содержать только латинские буквы!"));
        // The airport's own id is passed along so that it can be told from other records. A
        // duplicate is not forbidden: the user may confirm it, and a refusal ends in Abort before
        // the inherited apply.
        if (TpdAirport::ExistsDuplicate(GetSession(), code, airport->CodeRus(), airport->Name(), airport->GetID())
            && !AskYesNo(QStringLiteral("Данная запись уже содержится в справочнике. Сохранить её?"),
                         TQuestionKind::Confirmation))
            Abort();
    }
    if (!TFormBaseDB::ApplyChanges())
        return false;
    // The checks ran on the working copy, but the save goes to the object the dialog was opened
    // with, so it must follow a successful inherited apply. View mode writes nothing.
    if (TParamsEdit *params = EditParams(); params && params->PDObject && GetEditMode() != TParamsEdit::mdView) {
        params->PDObject->Save();
        GetSession()->Commit();
    }
    return true;
}

// The current city goes into the selection as its starting value, and the same variable brings the
// choice back. If the dialog is cancelled the airport stays as it was. The reopening at the end
// refreshes the city and country names, which follow from the id.
void TFormAviaAirportDlg::ChooseCity()
{
    auto *airport = qobject_cast<TpdAirport *>(WorkingCopy());
    if (!airport || GetEditMode() == TParamsEdit::mdView)
        return;
    if (!FindTreeNodeByNum(avia_books::City, QString()))
        throw EFWError(QStringLiteral("Не могу найти справочник городов - 6028"));
    QVariant value = IdValue(airport->CityID());
    if (!SelectFromNsi(QStringLiteral("id"), value, avia_books::City))
        return;
    airport->SetCityID(StrToID(FirstChosen(value).toString()));
    DatasetHead()->ReopenForEdit();
}

// The choice is written to the id field OpzRegionsId, while the edit shows the region's code. It
// goes through the dataset, so no reopening follows as in ChooseCity.
void TFormAviaAirportDlg::ChooseRegion()
{
    if (GetEditMode() != TParamsEdit::mdView)
        SelectNsiIntoField(DatasetHead(), avia_books::Region, QStringLiteral("OpzRegionsId"), false, QString(), QString(),
                           -100, QStringLiteral("1"));
}

// Picks another airport from the same reference book and puts its id into LinkID; in view mode the
// button does nothing.
void TFormAviaAirportDlg::ChooseLink()
{
    if (GetEditMode() != TParamsEdit::mdView)
        SelectNsiIntoField(DatasetHead(), avia_books::Airport, QStringLiteral("LinkID"), false, QString(), QString(), -100,
                           QStringLiteral("1"));
}
