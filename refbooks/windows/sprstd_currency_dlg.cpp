// The edit window of one currency.
#include "sprstd_currency_dlg.h"

#include "sprstd_dlg_layout.h"
#include "sprstd_list_operations.h"
#include "sprstd_lookups.h"

#include <refbooks/sprstd_currency.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/controls/lookup_edit.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QVBoxLayout>

// Lets the user edit one currency through edits bound by field name to the head dataset, so no
// code here reads or writes single fields. The constructor only builds and binds the edits.
// Loading then fills the choices of the link edit, showing the window decides who sees that edit,
// and applying checks the code before the inherited copy back and stores the object last.
TFormCurrencyDlg::TFormCurrencyDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Валюты-(редактирование)"));
    QWidget *area = ClientArea();
    auto *column = new QVBoxLayout(area);

    auto *head = new QGridLayout;
    column->addLayout(head);
    // The edits are created without a parent. Adding one to a layout that already hangs on the
    // client area makes it the area's child, and the area then owns it. That is why each
    // sub-layout joins the column before it is filled.
    edKodDigital = BindHeadEdit(DatasetHead(), new TbrxDBMaskEdit, "edKodDigital", QStringLiteral("KodDigital"));
    edKodDigital->SetEditMask(QStringLiteral("999;0;_"));
    edKod = BindHeadEdit(DatasetHead(), new TbrxDBMaskEdit, "edKod", QStringLiteral("Kod"));
    edKod->SetEditMask(QStringLiteral(">lll;0;_"));
    edKod->SetIsEnglish(true);
    edName = BindHeadEdit(DatasetHead(), new TbrxDBEdit, "edName", QStringLiteral("Name"));
    AddCaption(head, QStringLiteral("Код цифр."), 0, 0, edKodDigital);
    head->addWidget(edKodDigital, 0, 1);
    AddCaption(head, QStringLiteral("Код(ISO)"), 0, 2, edKod);
    head->addWidget(edKod, 0, 3);
    AddCaption(head, QStringLiteral("Наименование"), 1, 0, edName);
    head->addWidget(edName, 1, 1, 1, 3);

    auto *words = new QGroupBox(QStringLiteral("Прописью"));
    column->addWidget(words);
    auto *wordGrid = new QGridLayout(words);
    AddCaption(wordGrid, QStringLiteral("Ед."), 0, 1);
    AddCaption(wordGrid, QStringLiteral("1/100"), 0, 2);
    static const char *const rows[4] = {"1...", "3...", "5...", "Сумма в..."};
    // Each line here belongs to the caption at the same index in rows, so both tables must be
    // reordered together. The first name is the units field, the second the hundredths field.
    static const char *const fields[4][2] = {{"Inword1", "Inword1_100"},
                                             {"Inword3", "Inword3_100"},
                                             {"Inword5", "Inword5_100"},
                                             {"InwordSum", "InwordSum_100"}};
    // Grid positions are shifted by one because row 0 and column 0 hold captions. For r = 1, c = 1
    // the edit is edInword3_100, bound to Inword3_100 and placed in row 2, column 2.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 2; ++c) {
            const QByteArray name = QByteArray("ed") + fields[r][c];
            edInword[r][c] = BindHeadEdit(DatasetHead(), new TbrxDBEdit, name.constData(), QLatin1String(fields[r][c]));
            edInword[r][c]->setMaxLength(20);
            wordGrid->addWidget(edInword[r][c], r + 1, c + 1);
        }
        // One caption serves both edits of the row, and its buddy is the units edit. The text goes
        // through fromUtf8 because the last caption is Cyrillic, which a Latin-1 conversion would
        // garble.
        AddCaption(wordGrid, QString::fromUtf8(rows[r]), r + 1, 0, edInword[r][0]);
    }

    auto *rounding = new QGridLayout;
    column->addLayout(rounding);
    edRoundTo = BindHeadEdit(DatasetHead(), new TbrxDBMaskEdit, "edRoundTo", QStringLiteral("RoundTo"));
    edRoundTo->SetEditMask(QStringLiteral("99;0;_"));
    AddCaption(rounding, QStringLiteral("Округлять до"), 0, 0, edRoundTo);
    rounding->addWidget(edRoundTo, 0, 1);
    AddCaption(rounding, QStringLiteral("знаков после запятой"), 0, 2);

    auto *steps = new QGroupBox(QStringLiteral("Округлять по сумме"));
    column->addWidget(steps);
    auto *stepGrid = new QGridLayout(steps);
    edRoundD1 = BindHeadEdit(DatasetHead(), new TbrxDBCurrencyEdit, "edRoundD1", QStringLiteral("RoundD1"));
    SetDecimalPlaces(edRoundD1, 6);
    edRoundBound = BindHeadEdit(DatasetHead(), new TbrxDBEdit, "edRoundBound", QStringLiteral("RoundBound"));
    // Without explicit bounds the validator takes any whole number of the int range, negative ones
    // included. The edit is its parent and deletes it.
    edRoundBound->setValidator(new QIntValidator(edRoundBound));
    edRoundD2 = BindHeadEdit(DatasetHead(), new TbrxDBCurrencyEdit, "edRoundD2", QStringLiteral("RoundD2"));
    SetDecimalPlaces(edRoundD2, 6);
    AddCaption(stepGrid, QStringLiteral("до"), 0, 0, edRoundD1);
    stepGrid->addWidget(edRoundD1, 0, 1);
    AddCaption(stepGrid, QStringLiteral("ед. если  меньше"), 0, 2);
    stepGrid->addWidget(edRoundBound, 0, 3);
    AddCaption(stepGrid, QStringLiteral("до"), 1, 0, edRoundD2);
    stepGrid->addWidget(edRoundD2, 1, 1);
    AddCaption(stepGrid, QStringLiteral("ед. если больше"), 1, 2);

    auto *tail = new QGridLayout;
    column->addLayout(tail);
    chToBase = BindHeadEdit(DatasetHead(), new TbrxDBCheckEdit, "chToBase", QStringLiteral("ToBase"));
    chToBase->setText(QStringLiteral("Пересчёт в баз."));
    chIsModel = BindHeadEdit(DatasetHead(), new TbrxDBCheckEdit, "chIsModel", QStringLiteral("IsModel"));
    chIsModel->setText(QStringLiteral("Добавить в шаблон"));
    tail->addWidget(chToBase, 0, 0, 1, 2);
    tail->addWidget(chIsModel, 0, 2, 1, 2);
    edKoef = BindHeadEdit(DatasetHead(), new TbrxDBEdit, "edKoef", QStringLiteral("Koef"));
    edKoef->setValidator(new QIntValidator(edKoef));
    AddCaption(tail, QStringLiteral("Коэффициент"), 1, 0, edKoef);
    tail->addWidget(edKoef, 1, 1);
    edLink = new TbrxDBLookupEdit;
    edLink->setObjectName(QStringLiteral("edLink"));
    edLink->SetDataSource(DatasetHead());
    edLink->SetDataField(QStringLiteral("LinkID"));
    // The caption is kept in a member because FormShow has to hide it together with its edit.
    lbLink = AddCaption(tail, QStringLiteral("Ссылка"), 1, 2, edLink);
    tail->addWidget(edLink, 1, 3);
    column->addStretch();
}

// The inherited load runs first, and only then does the link edit get its currency lookup.
void TFormCurrencyDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    SetLookupCurrency(edLink);
}

// The link to another record is shown only to those who administer the book. For others the edit
// is merely hidden and stays bound to LinkID.
void TFormCurrencyDlg::FormShow()
{
    TFormBaseDB::FormShow();
    const bool admin = AdministersBook(this);
    lbLink->setVisible(admin);
    edLink->setVisible(admin);
}

bool TFormCurrencyDlg::ApplyChanges()
{
    // The cast gives null when there is no working copy or it is of another class, and the check
    // is then skipped. The currency's own id goes along so that its stored row does not count as a
    // duplicate. The call's result is not used, so only an exception can stop the steps below.
    if (auto *currency = qobject_cast<TpdCurrency *>(WorkingCopy()))
        TpdCurrency::CheckKodNotUsed(GetSession(), currency->Kod(), currency->GetID());
    if (!TFormBaseDB::ApplyChanges())
        return false;
    // Storing comes after the copy back, and a refused copy back returns before anything is
    // stored.
    StoreDialogObject(this);
    return true;
}
