// The passenger and the additional data of the ticket dialogs.
#include "scs_report_details_base5.h"

#include <sales/model/scs_sale.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>

#include <core/base/fw_messages.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

// Extends the base dialog with a passenger edit, a declared fare, an original fare and a group of
// ten further ticket fields, bound by name to fields of the head dataset. The constructor creates
// the controls and places the name and the group in the body grid. What depends on the sale waits:
// decimals are set in ApplyCurrencyFormats, the fare row and Tab order each time FormShow runs.
// The two button edits let the user pick a text, write it to the sale directly and then redraw the
// edit. Overrides call the base version first, since they build on its result.
TFormReportDetailsBase5::TFormReportDetailsBase5(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase3(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBase5"));
    QWidget *body = pcTax->parentWidget();
    edFioPass = textEdit(body, "edFioPass", "FioPass", QStringLiteral("Ф.И.О."));
    edFioPass->setToolTip(QStringLiteral("NAME OF PASSENGER"));
    edPsumFareDecl = currencyEdit(grFareDecl, "edPsumFareDecl", "PsumFareDecl", QStringLiteral("Сумма"));
    // the original fare stands before the fare when shown
    edPsumFareReadonly = currencyEdit(grFare, "edPsumFareReadonly", "PsumFareReadonly", QStringLiteral("Тариф ориг."));
    // Hidden until LayoutFare finds an exchange payment on the sale; at construction no such
    // decision is made.
    edPsumFareReadonly->hide();

    grOther = new QGroupBox(QStringLiteral("Прочее"), body);
    grOther->setObjectName(QStringLiteral("grOther"));
    auto *other = new QGridLayout(grOther);
    edOrDest = textEdit(grOther, "edOrDest", "OrDest", QStringLiteral("Or/Dest"));
    edOrDest->setToolTip(QStringLiteral("ORIGIN/DESTINATION"));
    edNumBrone = textEdit(grOther, "edNumBrone", "NumBrone", QStringLiteral("Бронь"));
    edNumBrone->setToolTip(QStringLiteral("Airline Data"));
    edKodOper = textEdit(grOther, "edKodOper", "KodOper", QStringLiteral("Код"));
    edKodOper->setToolTip(QStringLiteral("Airline Data"));
    edExchIssue = textEdit(grOther, "edExchIssue", "ExchIssue", QStringLiteral("Выписан взамен"));
    edExchIssue->setToolTip(QStringLiteral("ISSUED IN EXCHANGE FOR"));
    edConjTicket = textEdit(grOther, "edConjTicket", "ConjTicket", QStringLiteral("Присоединенный бланк"));
    edConjTicket->setToolTip(QStringLiteral("CONJACTION TICKETS"));
    edOriginalIssue = textEdit(grOther, "edOriginalIssue", "OriginalIssue", QStringLiteral("Оригинальный билет"));
    edTourCode = textButtonEdit(grOther, "edTourCode", "TourCode", QStringLiteral("Тур код"));
    edTourCode->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edTourCodeButtonClick(); }); };
    edRem2 = textButtonEdit(grOther, "edRem2", "Rem2", QStringLiteral("Дополнительное примечание"));
    edRem2->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edRem2ButtonClick(); }); };
    edROE = textEdit(grOther, "edROE", "ROE", QStringLiteral("ROE"));
    edTotalFC = textEdit(grOther, "edTotalFC", "TotalFC", QStringLiteral("NUC"));
    edTotalFC->setToolTip(QStringLiteral("TOTAL FARE CALC."));
    const QList<QWidget *> cells {edOrDest, edNumBrone, edKodOper, edExchIssue, edConjTicket, edOriginalIssue,
                                  edTourCode, edRem2, edROE, edTotalFC};
    // Fills two rows of five in list order, so the order of the list is the order on screen.
    // edRem2 has index 7 and lands in row 7 / 5 = 1, column 7 % 5 = 2. An eleventh entry would
    // open a third row and need more height than is reserved below.
    for (int i = 0; i < cells.size(); ++i)
        other->addWidget(cells.at(i), i / 5, i % 5);

    edFioPass->setMinimumHeight(40);
    grOther->setMinimumHeight(120);
    // The 150 is added to the minimum the base constructor has set, not put in its place, and the
    // window grows by the same amount so the new rows don't squeeze the existing ones.
    PanelHead()->setMinimumHeight(PanelHead()->minimumHeight() + 150);
    resize(width() + 40, height() + 150);
    QGridLayout *grid = BodyLayout();
    grid->addWidget(edFioPass, 7, 0, 1, 4);
    grid->addWidget(grOther, 8, 0, 1, 4);
}

TFormReportDetailsBase5::~TFormReportDetailsBase5()
{
    // Hiding here takes the focus out of the edits while this class's part of the object still
    // exists; the base destructors run only after this body.
    hide();
}

// Creates a button edit bound to a field of the head dataset, with its caption above. It neither
// places the edit in a layout nor sets OnButtonClick; the caller does both. The parent widget owns
// the result.
TbrxDBButtonEditLabeled *TFormReportDetailsBase5::textButtonEdit(QWidget *parent, const char *name, const char *field,
                                                                  const QString &caption)
{
    auto *edit = new TbrxDBButtonEditLabeled(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(DatasetHead());
    edit->SetDataField(QLatin1String(field));
    edit->EditLabel()->setText(caption);
    edit->SetLabelPosition(TEditLabelLink::lpAbove);
    return edit;
}

void TFormReportDetailsBase5::ApplyCurrencyFormats()
{
    TFormReportDetailsBase3::ApplyCurrencyFormats();
    // The declared fare has a currency of its own, so its decimals are worked out apart from the
    // other sums. Without a sale the digits are asked for a null currency.
    edPsumFareDecl->SetDecimalPlaces(CurrencyDigits(Sale() ? Sale()->CurFareDecl() : nullptr));
}

void TFormReportDetailsBase5::LayoutFare()
{
    TpdSale *sale = Sale();
    const bool exchange = sale && sale->HasExchangePayment();
    // The cast is unchecked: grFare must keep a QHBoxLayout as its layout.
    auto *row = static_cast<QHBoxLayout *>(grFare->layout());
    // Both edits are taken out and added again, so the order comes out right however often this
    // runs and whichever state it starts from. Removing a widget that is not in the layout does
    // nothing.
    row->removeWidget(edPsumFareReadonly);
    row->removeWidget(edPSumFare);
    if (exchange)
        row->addWidget(edPsumFareReadonly);
    row->addWidget(edPSumFare);
    edPsumFareReadonly->setVisible(exchange);
}

void TFormReportDetailsBase5::FormShow()
{
    TFormReportDetailsBase3::FormShow();
    TpdSale *sale = Sale();
    // a ticket of a report: these come from the report and are passed over by Tab
    const bool ofReport = sale && !sale->GetReportID().isNull();
    for (QWidget *edit : std::initializer_list<QWidget *> {edNumBrone, edKodOper, edROE, edTotalFC, edExchIssue, edOriginalIssue,
                                                          edRem2, edTourCode}) {
        // ClickFocus leaves the edit reachable by mouse but out of the Tab chain; StrongFocus
        // allows both. The policy is set in either case, so a dialog shown again for another sale
        // doesn't keep the earlier one.
        const Qt::FocusPolicy policy = ofReport ? Qt::ClickFocus : Qt::StrongFocus;
        edit->setFocusPolicy(policy);
        // The labelled edits may hold a line edit inside, which takes part in the Tab chain by
        // itself and so needs the same policy.
        for (QLineEdit *line : edit->findChildren<QLineEdit *>())
            line->setFocusPolicy(policy);
    }
    LayoutFare();
}

void TFormReportDetailsBase5::edTourCodeButtonClick()
{
    QString text;
    if (!PickAirlineText(QStringLiteral("SCS_TOURCODE"), QStringLiteral("TOUR CODE"), text))
        return;
    Sale()->SetTourCode(text);
    // The text went to the sale and not through the edit, so the edit has to be told to show the
    // new value.
    TbrxDBSupport::Of(edTourCode)->ShowValue();
}

void TFormReportDetailsBase5::edRem2ButtonClick()
{
    QString text;
    // When nothing is picked the remark and the edit stay as they were.
    if (!PickAirlineText(QStringLiteral("SCS_ADDITIONAL_ENDORSMENTS"),
                         QStringLiteral("ADDITIONAL ENDORSMENTS/RESTRICTIONS(CARBON)"), text))
        return;
    Sale()->SetRem2(text);
    TbrxDBSupport::Of(edRem2)->ShowValue();
}

void TFormReportDetailsBase5::Localize()
{
    TFormReportDetailsBase3::Localize();
    // Outside English the Russian captions given in the constructor stay. The Or/Dest, ROE and NUC
    // captions are in Latin letters already and are not replaced below.
    if (!IsEnglish())
        return;
    edFioPass->EditLabel()->setText(ResourceText("sScsTicketFioPass", "Passenger"));
    edPsumFareDecl->EditLabel()->setText(ResourceText("sScsTicketFareDecl", "Sum"));
    edPsumFareReadonly->EditLabel()->setText(ResourceText("sScsTicketFareOrig", "Orig. fare"));
    grOther->setTitle(ResourceText("sScsTicketOther", "Other"));
    edNumBrone->EditLabel()->setText(ResourceText("sScsTicketNumBrone", "Booking"));
    edKodOper->EditLabel()->setText(ResourceText("sScsTicketKodOper", "Code"));
    edExchIssue->EditLabel()->setText(ResourceText("sScsTicketExchIssue", "Issued in exchange for"));
    edConjTicket->EditLabel()->setText(ResourceText("sScsTicketConjTicket", "Conjunction tickets"));
    edOriginalIssue->EditLabel()->setText(ResourceText("sScsTicketOriginalIssue", "Original issue"));
    edTourCode->EditLabel()->setText(ResourceText("sScsTicketTourCode", "Tour code"));
    edRem2->EditLabel()->setText(ResourceText("sScsTicketRem2", "Additional endorsements"));
}
