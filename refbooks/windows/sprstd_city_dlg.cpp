// The edit dialog of one city.
#include "sprstd_city_dlg.h"

#include "sprstd_dlg_layout.h"
#include "sprstd_list_operations.h"
#include "sprstd_lookups.h"

#include <refbooks/sprstd_city.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/controls/lookup_edit.h>
#include <forms/base/params_edit.h>

#include <core/model/pd_list_dataset.h>

#include <QGridLayout>
#include <QLabel>

namespace {

// The navigation-tree number of the city book, from which a linked city is chosen.
constexpr int CityBookNumber = 6028;

} // namespace

// Creates each control and ties it to its field of DatasetHead(), then places captions and edits
// in a two-column grid. No city is read here: LoadDetails prepares the record, and FormShow
// decides whether the ID and Link ID rows are visible, which is why their captions are kept as
// members.
TFormCityDlg::TFormCityDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Город"));
    auto *grid = new QGridLayout(ClientArea());
    edName = BindHeadEdit(DatasetHead(), new TbrxDBEdit, "edName", QStringLiteral("Name"));
    edCodeSim = BindHeadEdit(DatasetHead(), new TbrxDBEdit, "edCodeSim", QStringLiteral("CodeSim"));
    edCodeSim->setMaxLength(3);
    edCodeSim->SetIsEnglish(true);
    edCodeSim->setToolTip(QStringLiteral("Вводятся только латинские прописные символы"));
    // typed letters appear in upper case at once; the city stores its code in upper case too
    connect(edCodeSim, &QLineEdit::textEdited, edCodeSim, [this](const QString &text) {
        // textEdited fires for typing only, so the setText below does not call this lambda again.
        // setText moves the cursor to the end, so the position is saved and put back: after a b
        // typed between A and C, the text AbC becomes ABC and the cursor stays at 2.
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = edCodeSim->cursorPosition();
            edCodeSim->setText(upper);
            edCodeSim->setCursorPosition(pos);
        }
    });
    edNameLat = BindHeadEdit(DatasetHead(), new TbrxDBEdit, "edNameLat", QStringLiteral("NameLat"));
    edCountry = new TbrxDBLookupEdit;
    edCountry->setObjectName(QStringLiteral("edCountry"));
    edCountry->SetDataSource(DatasetHead());
    edCountry->SetDataField(QStringLiteral("CountryID"));
    edCountry->DataFieldName = QStringLiteral("CountryName");
    edID = BindHeadEdit(DatasetHead(), new TbrxDBEdit, "edID", QStringLiteral("ID"));
    edID->SetReadOnly(true);
    edLinkID = BindHeadEdit(DatasetHead(), new TbrxDBButtonEdit, "edLinkID", QStringLiteral("LinkID"));
    edLinkID->SetSelectFieldID(QStringLiteral("LinkID"));
    edLinkID->SelectTreeNum = CityBookNumber;

    AddCaption(grid, QStringLiteral("Название"), 0, 0, edName);
    grid->addWidget(edName, 0, 1);
    AddCaption(grid, QStringLiteral("Код симв.*"), 1, 0, edCodeSim);
    grid->addWidget(edCodeSim, 1, 1);
    AddCaption(grid, QStringLiteral("Межународное название"), 2, 0, edNameLat);
    grid->addWidget(edNameLat, 2, 1);
    AddCaption(grid, QStringLiteral("Страна"), 3, 0, edCountry);
    grid->addWidget(edCountry, 3, 1);
    lbID = AddCaption(grid, QStringLiteral("ID"), 4, 0, edID);
    grid->addWidget(edID, 4, 1);
    lbLinkID = AddCaption(grid, QStringLiteral("Link ID"), 5, 0, edLinkID);
    grid->addWidget(edLinkID, 5, 1);
    grid->setRowStretch(6, 1);
    grid->setColumnMinimumWidth(1, 260);
}

void TFormCityDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    const TParamsEdit *params = EditParams();
    auto *city = qobject_cast<TpdCity *>(WorkingCopy());
    // Only an insert takes the opening value; a city being edited keeps its own country. An empty
    // or non-numeric value reads as 0 and leaves the new city's country alone.
    if (params && city && GetEditMode() == TParamsEdit::mdInsert) {
        const qint64 countryId = params->Value.toLongLong();
        if (countryId != 0) {
            city->SetCountryID(TObjectID::fromInt(countryId));
            // The country was set on the object directly, not through an edit, so the dataset is
            // reopened to pick it up.
            DatasetHead()->ReopenForEdit();
        }
    }
    SetLookupCountry(edCountry);
}

void TFormCityDlg::FormShow()
{
    TFormBaseDB::FormShow();
    // The captions go together with their edits, so a user who does not administer the book sees
    // no orphaned labels.
    const bool admin = AdministersBook(this);
    for (QWidget *w : {static_cast<QWidget *>(lbID), static_cast<QWidget *>(edID), static_cast<QWidget *>(lbLinkID),
                       static_cast<QWidget *>(edLinkID)})
        w->setVisible(admin);
}

bool TFormCityDlg::ApplyChanges()
{
    // When the inherited apply refuses, the city is not stored and the caller gets false.
    if (!TFormBaseDB::ApplyChanges())
        return false;
    StoreDialogObject(this);
    return true;
}
