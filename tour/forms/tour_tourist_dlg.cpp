// "Карточка туриста".
#include "tour_tourist_dlg.h"

#include <tour/model/tour_pd_tourist.h>

#include <refbooks/windows/sprstd_dlg_layout.h>
#include <refbooks/windows/sprstd_lookups.h>

#include <forms/base/params_edit.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/lookup_edit.h>

#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Builds the tourist card, fills it from the working copy and keeps Cyrillic letters out of the
// Latin fields. The constructor binds the editors to the head dataset, while LoadDetails() sets
// what depends on the opened tourist and on the voucher passed as the extra value. On saving,
// ApplyChanges() commits the pending edits, has CheckLatin() mark the failing fields and collect
// their messages, and goes on to the base class just when there are none.
void setTextColour(QWidget *edit, bool failed)
{
    QPalette palette = edit->palette();
    // A colour is set in both cases, so a field corrected since the last attempt loses its red.
    palette.setColor(QPalette::Text,
        failed ? QColor(Qt::red) : edit->style()->standardPalette().color(QPalette::Text));
    edit->setPalette(palette);
}

} // namespace

// Creates and binds the editors first and places them afterwards. Whatever needs the tourist
// itself, such as the filter of the head-of-family chooser, is left to LoadDetails(), as no record
// is read here.
TFormTourTouristDlg::TFormTourTouristDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Турист"));
    auto *grid = new QGridLayout(ClientArea());
    TPDListDataset *head = DatasetHead();
    edNameLast = BindHeadEdit(head, new TbrxDBEdit, "edNameLast", QStringLiteral("NameLast"));
    edNameFirst = BindHeadEdit(head, new TbrxDBEdit, "edNameFirst", QStringLiteral("NameFirst"));
    edNameLastEng
        = BindHeadEdit(head, new TbrxDBEdit, "edNameLastEng", QStringLiteral("NameLastEng"));
    edNameFirstEng
        = BindHeadEdit(head, new TbrxDBEdit, "edNameFirstEng", QStringLiteral("NameFirstEng"));
    edPasportNum = BindHeadEdit(head, new TbrxDBEdit, "edPasportNum", QStringLiteral("PasportNum"));
    // the Latin names and the passport number are typed in upper case
    for (TbrxDBEdit *upper : {edNameLastEng, edNameFirstEng, edPasportNum})
        connect(upper, &QLineEdit::textEdited, upper, [upper](const QString &text) {
            // textEdited comes from the user's typing and not from setText(), so the correction
            // below doesn't call this handler again.
            const QString u = text.toUpper();
            if (u != text) {
                // setText() moves the cursor to the end. With b typed between A and C the cursor
                // stands at 2, and it is put back there after the text becomes ABC.
                const int pos = upper->cursorPosition();
                upper->setText(u);
                upper->setCursorPosition(pos);
            }
        });
    edPasportDeliveryBy = BindHeadEdit(
        head, new TbrxDBEdit, "edPasportDeliveryBy", QStringLiteral("PasportDeliveryBy"));
    edPostIndex = BindHeadEdit(head, new TbrxDBEdit, "edPostIndex", QStringLiteral("PostIndex"));
    edPostStreet = BindHeadEdit(head, new TbrxDBEdit, "edPostStreet", QStringLiteral("PostStreet"));
    edPostBuild = BindHeadEdit(head, new TbrxDBEdit, "edPostBuild", QStringLiteral("PostBuild"));
    edPostFlat = BindHeadEdit(head, new TbrxDBEdit, "edPostFlat", QStringLiteral("PostFlat"));
    edPhone = BindHeadEdit(head, new TbrxDBEdit, "edPhone", QStringLiteral("Phone"));
    edPhoneCell = BindHeadEdit(head, new TbrxDBEdit, "edPhoneCell", QStringLiteral("PhoneCell"));
    edDopInfo = BindHeadEdit(head, new TbrxDBEdit, "edDopInfo", QStringLiteral("DopInfo"));
    edComment = BindHeadEdit(head, new TbrxDBEdit, "edComment", QStringLiteral("Comment"));
    edComment->setMaxLength(250);
    cbSex = new QComboBox;
    cbSex->setObjectName(QStringLiteral("cbSex"));
    // The position in this list is used as the value index both here and in LoadDetails(), so the
    // items must keep the order of SexNames().
    cbSex->addItems(TpdTourTourist::SexNames());
    connect(cbSex, &QComboBox::activated, this, [this](int index) {
        if (auto *t = qobject_cast<TpdTourTourist *>(WorkingCopy()))
            t->Sex()->SetValueIndex(index);
    });
    edCountry = new TbrxDBLookupEdit;
    edCountry->setObjectName(QStringLiteral("edCountry"));
    edCountry->SetDataSource(head);
    edCountry->SetDataField(QStringLiteral("CountryID"));
    // The lookup stores the id in CountryID and shows the text of this second field; the city and
    // the head of family work alike.
    edCountry->DataFieldName = QStringLiteral("Country.Name");
    edCity = new TbrxDBLookupEdit;
    edCity->setObjectName(QStringLiteral("edCity"));
    edCity->SetDataSource(head);
    edCity->SetDataField(QStringLiteral("CityID"));
    edCity->DataFieldName = QStringLiteral("City.Name");
    SetLookupCity(edCity, QVariant());
    edParent = new TbrxDBLookupEdit;
    edParent->setObjectName(QStringLiteral("edParent"));
    edParent->SetDataSource(head);
    edParent->SetDataField(QStringLiteral("ParentID"));
    edParent->DataFieldName = QStringLiteral("NameFullParent");
    edParent->setToolTip(QStringLiteral("Выберите главу семьи (Del- очистить)"));
    chkMain = new QCheckBox(QStringLiteral("Главный"));
    chkMain->setObjectName(QStringLiteral("chkMain"));
    // Stays hidden until LoadDetails() finds a voucher, because being the main tourist has a
    // meaning only within one.
    chkMain->setVisible(false);
    // clicked is used rather than toggled: LoadDetails() sets the box with setChecked(), which
    // must not be taken for a change by the user.
    connect(chkMain, &QCheckBox::clicked, this, [this](bool checked) {
        auto *t = qobject_cast<TpdTourTourist *>(WorkingCopy());
        if (!t)
            return;
        TpdTourTourist::ChangeMainTourist(t, checked ? 1 : 0, VariantToObjectID(GetExtraValue()));
        // Marks the tourist changed explicitly, so that IsModified() reports the click and leaving
        // the card asks about saving.
        t->SetModified(true);
    });

    int row = 0;
    // Puts a caption and its editor on the next row and returns the label. CheckLatin() needs
    // three of these labels later, so those are kept in members.
    const auto add = [&](const QString &caption, QWidget *edit) {
        QLabel *label = AddCaption(grid, caption, row, 0, edit);
        grid->addWidget(edit, row++, 1);
        return label;
    };
    add(QStringLiteral("Фамилия"), edNameLast);
    add(QStringLiteral("Имя - Отчество"), edNameFirst);
    lbNameLastEng = add(QStringLiteral("Last Name"), edNameLastEng);
    lbNameFirstEng = add(QStringLiteral("First Name"), edNameFirstEng);
    add(QStringLiteral("Пол"), cbSex);
    add(QStringLiteral("Гражданство"), edCountry);
    add(QStringLiteral("Индекс"), edPostIndex);
    add(QStringLiteral("Город"), edCity);
    add(QStringLiteral("Улица (проспект, переулок и т.д.) "), edPostStreet);
    add(QStringLiteral("Квартира"), edPostFlat);
    add(QStringLiteral("Дом/корпус"), edPostBuild);
    lbPasportNum = add(QStringLiteral("Номер"), edPasportNum);
    add(QStringLiteral("Кем выдан"), edPasportDeliveryBy);
    add(QStringLiteral("Телефон  домашний"), edPhone);
    add(QStringLiteral("Телефон мобильный"), edPhoneCell);
    add(QStringLiteral("e-mail"), edDopInfo);
    add(QStringLiteral("Комментарий"), edComment);
    add(QStringLiteral("Гл. семьи"), edParent);
    grid->addWidget(chkMain, row++, 1);
    lbErrors = new QLabel;
    lbErrors->setObjectName(QStringLiteral("lbErrors"));
    lbErrors->setStyleSheet(QStringLiteral("color: red"));
    grid->addWidget(lbErrors, row++, 0, 1, 2);
    // By now row is one past the last used: 18 captioned rows take 0 to 17, the box 18 and the
    // errors 19, so the empty row 20 takes up the spare height.
    grid->setRowStretch(row, 1);
    grid->setColumnMinimumWidth(1, 280);
}

// Sets the parts of the card that the bound editors don't cover. The id in the chooser's filter is
// written in fixed notation without decimals, giving " tour_tourist_id<>9601"; the default format
// would turn a long id into an exponent.
void TFormTourTouristDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    auto *t = qobject_cast<TpdTourTourist *>(WorkingCopy());
    if (!t)
        return;
    cbSex->setCurrentIndex(t->Sex()->ValueIndex());
    // the head of family is never the tourist itself
    SetLookupTourist(edParent, QVariant(),
        QStringLiteral(" tour_tourist_id<>") + QString::number(t->GetID().toDouble(), 'f', 0));
    const QString voucher = GetExtraValue().toString();
    // An empty extra value means the card was opened outside a voucher, and the box stays out of
    // sight.
    chkMain->setVisible(!voucher.isEmpty());
    if (!voucher.isEmpty())
        chkMain->setChecked(
            TpdTourTourist::CheckIsMainTourist(t, VariantToObjectID(GetExtraValue())));
}

// Looks for the letters А to я, U+0410 to U+044F. Ё (U+0401) and ё (U+0451) lie outside that block
// and pass, as do digits, signs and an empty text.
bool TFormTourTouristDlg::HasCyrillic(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x0410 && c.unicode() <= 0x044F)
            return true;
    return false;
}

// Checks the three fields from the record, not from the editors, so pending edits have to be
// committed beforehand. It goes through all of them before returning, so the user sees every
// failing field at once. Returns true if none failed.
bool TFormTourTouristDlg::CheckLatin(TpdTourTourist *tourist)
{
    // Pairs each text with the widgets that show its failure, so that one loop can serve the three
    // fields.
    struct Field
    {
        QString text;
        QWidget *edit;
        QLabel *label;
        const char *star;
        const char *message;
    };
    const Field fields[] = {
        {tourist->NameLastEng(), edNameLastEng, lbNameLastEng, "Last Name*",
            "Поле Last Name должно содержать только латинские буквы "},
        {tourist->NameFirstEng(), edNameFirstEng, lbNameFirstEng, "First Name*",
            "Поле First Name должно содержать только латинские буквы"},
        {tourist->PasportNum(), edPasportNum, lbPasportNum, "Номер*",
            "Поле Номер паспорта должно содержать только латинские буквы"},
    };
    QStringList messages;
    for (const Field &f : fields) {
        const bool failed = HasCyrillic(f.text);
        setTextColour(f.edit, failed);
        if (!failed)
            continue;
        messages << QString::fromUtf8(f.message);
        f.label->setText(QString::fromUtf8(f.star));
    }
    // Runs on success too: joining an empty list gives an empty text, which clears the messages of
    // an earlier attempt.
    lbErrors->setText(messages.join(u'\n'));
    return messages.isEmpty();
}

QString TFormTourTouristDlg::ErrorText() const
{
    return lbErrors->text();
}

// Returning false stops the saving and leaves the card open with its marks.
bool TFormTourTouristDlg::ApplyChanges()
{
    // Comes first, because both IsModified() and CheckLatin() look at the record, and text still
    // waiting in an editor would escape them.
    commitPendingEdits();
    auto *t = qobject_cast<TpdTourTourist *>(WorkingCopy());
    // An unchanged card skips the check, so a tourist stored earlier with Cyrillic letters in
    // these fields can still be opened and closed with OK.
    if (t && IsModified() && !CheckLatin(t))
        return false;
    return TFormBaseDB::ApplyChanges();
}
