// Ticket printing of the loaded-tickets window.
#include "scs_sp_sale_sabre_print.h"

#include <sales/office/scs_office_print_confirm.h>

#include <flow/exchange/flow_print.h>
#include <forms/base/localization_res.h>
#include <refbooks/sprstd_constants.h>
#include <reports/windows/form_base_report_pattern_int.h>
#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw.h>
#include <core/system/sys_common.h>

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

// Names the per-user constant that carries the preview button's chosen action from FormClose to
// the next FormShow.
const char *const SabrePreviewTagKey = "ScsSpSaleSabre_Preview_Tag";

struct TPreviewActionText
{
    const char *name;
    const char *russian;
    const char *english;
};

// The index in this table is the action's tag: it is stored for the user and compared by number in
// previewRows. Reordering the rows would give saved choices another meaning, so a new action
// belongs at the end, with the loop bound in the constructor raised to match.
const TPreviewActionText PreviewActionTexts[] = {
    {"pmView", "Просмотр", "Preview"},
    {"pmEtktToPdf", "Сохранить в PDF", "Save as PDF"},
    {"pmEtktToEmail", "Отправить по почте", "Sent by email"},
    {"pmEtktTpPayed", "В напечатанные", "Sent to printed"},
};

// The output kinds of the print of print forms: printer, PDF file, e-mail.
constexpr int OutputPrinter = 0, OutputPdf = 1, OutputMail = 3;

// Locale 1033 alone gives the English captions; every other locale falls back to the Russian ones.
bool sabrePrintInEnglish()
{
    return CurrentLocale() == 1033;
}

// Holds the printer name while a TFormPrinterScope lives and is empty otherwise; FormPrinter hands
// it out.
QString &sabreFormPrinter()
{
    static QString name;
    return name;
}

// The print forms of one call go to the named printer: the report engine's print without a
// dialog names it on the printer it makes (after the set-up it had, which tests use to print
// into a file). Only this call is affected; nothing system-wide changes.
class TFormPrinterScope
{
public:
    // The earlier set-up is captured by value, because a lambda that looked it up through
    // DefaultPrinterSetup() when run would find itself and recurse. At print time the name is set
    // first and the earlier set-up runs second, so whatever that one changes has the last word.
    explicit TFormPrinterScope(const QString &name)
        : m_previous(TFormBaseReportPatternInt::DefaultPrinterSetup())
    {
        sabreFormPrinter() = name;
        const auto previous = m_previous;
        TFormBaseReportPatternInt::DefaultPrinterSetup() = [name, previous](QPrinter &printer) {
            printer.setPrinterName(name);
            if (previous)
                previous(printer);
        };
    }
    // The set-up is put back but the name is simply cleared, so the code counts on one scope at a
    // time.
    ~TFormPrinterScope()
    {
        TFormBaseReportPatternInt::DefaultPrinterSetup() = m_previous;
        sabreFormPrinter().clear();
    }
    // A copy would put the set-up back a second time, possibly over a newer one.
    TFormPrinterScope(const TFormPrinterScope &) = delete;
    TFormPrinterScope &operator=(const TFormPrinterScope &) = delete;

private:
    TFormBaseReportPatternInt::TPrinterSetup m_previous;
};

// Sets a flag for a scope.
class TPrintingFlagScope
{
public:
    explicit TPrintingFlagScope(bool &flag) : m_flag(flag) { m_flag = true; }
    // The flag drops to false whatever it was before, so an inner scope on the same flag would end
    // the outer one's effect early.
    ~TPrintingFlagScope() { m_flag = false; }
    TPrintingFlagScope(const TPrintingFlagScope &) = delete;
    TPrintingFlagScope &operator=(const TPrintingFlagScope &) = delete;

private:
    bool &m_flag;
};

// The caller owns the result. The static_cast checks nothing at run time and relies on the class
// requested here, TpdSaleSP, being a TpdSale.
std::unique_ptr<TpdSale> loadSabreSale(TDMSession *session, TObjectID id)
{
    std::unique_ptr<TPDObject> object(TPDObject::CreateById(&TpdSaleSP::staticMetaObject, session, id));
    return std::unique_ptr<TpdSale>(static_cast<TpdSale *>(object.release()));
}

QString sabrePrintedQuestion(TpdSale *sale)
{
    return sale->ETicket() != 0 ? QStringLiteral("Вы напечатали Маршрут/квитанцию E-TKT?")
                                : QStringLiteral("Вы напечатали бланк билета?");
}

QString sabreTicketPrinter(TDMSession *session, TpdSale *sale)
{
    return sale->ETicket() != 0 ? GetScsSabreEtktPrinter(session) : GetScsTicketPrinter(session);
}

// Turns a stored margin into a count from 0 to 1000: 2.5 gives 3, -4 gives 0 and 5000 gives 1000.
// The limit is applied while the value is still a long long, before it is narrowed to int.
int sabreMarginSetting(double value)
{
    const long long rounded = std::llround(value);
    return rounded > 0 ? int(std::min<long long>(rounded, 1000)) : 0;
}

} // namespace

// The selection and refresh callbacks are kept and called for each command, so a command sees the
// rows chosen at that moment. A click goes through runOnRows, which fixes the ids, disables both
// buttons and runs the step; finishCommand then refreshes the list and enables them again. The
// owner is also the parent of the questions asked.
TScsSpSaleSabrePrinting::TScsSpSaleSabrePrinting(TDMSession *session, QWidget *owner, TSelectionSource selection,
                                                 std::function<void()> refresh)
    : QObject(owner)
    , m_session(session)
    , m_owner(owner)
    , m_selection(std::move(selection))
    , m_refresh(std::move(refresh))
{
    m_print = new QToolButton(owner);
    m_print->setObjectName(QStringLiteral("btPrint"));
    m_print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_print, &QToolButton::clicked, this, [this] { RunGuarded([this] { btPrintClick(); }); });

    m_preview = new QToolButton(owner);
    m_preview->setObjectName(QStringLiteral("btPreview"));
    m_preview->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button itself repeats the current action, while its arrow opens the menu to choose
    // another.
    m_preview->setPopupMode(QToolButton::MenuButtonPopup);
    connect(m_preview, &QToolButton::clicked, this, [this] { RunGuarded([this] { btPreviewClick(); }); });

    m_etkt = new QMenu(owner);
    m_etkt->setObjectName(QStringLiteral("pmEtkt"));
    for (int tag = 0; tag < 4; ++tag) {
        QAction *action = m_etkt->addAction(QString());
        action->setObjectName(QLatin1String(PreviewActionTexts[tag].name));
        // The tag is captured by value, since the loop variable is gone when the item is
        // triggered. Choosing an item makes it the button's action and runs it at once.
        connect(action, &QAction::triggered, this, [this, tag] {
            SetPreviewTag(tag);
            RunGuarded([this] { btPreviewClick(); });
        });
        m_actions << action;
    }
    // "В напечатанные" is reached only through the saved number
    m_actions[3]->setVisible(false);
    m_actions[3]->setEnabled(false);
    // Stays out of m_actions, so it has no tag and can't become the button's action.
    m_printReport = m_etkt->addAction(QStringLiteral("Печать"));
    m_printReport->setObjectName(QStringLiteral("btPrintReport"));
    m_printReport->setVisible(false);
    connect(m_printReport, &QAction::triggered, this, [this] { RunGuarded([this] { btPrintReportClick(); }); });
    m_preview->setMenu(m_etkt);
    // Has to follow the loop above, because it reads the caption of m_actions[m_previewTag].
    Localize();
}

TScsSpSaleSabrePrinting::~TScsSpSaleSabrePrinting() = default;

// Returns a reference, so the source of printer names can be replaced for the whole process. An
// empty function counts as no printers, and CheckPrinter then refuses every name.
std::function<QStringList()> &TScsSpSaleSabrePrinting::PrinterNames()
{
    static std::function<QStringList()> names = [] { return QPrinterInfo::availablePrinterNames(); };
    return names;
}

// Matches without regard to case and returns the name as the printer list spells it: "office"
// finds "Office". An empty name never matches and ends in the same exception as an unknown one.
QString TScsSpSaleSabrePrinting::CheckPrinter(const QString &name)
{
    const QStringList names = PrinterNames() ? PrinterNames()() : QStringList();
    for (const QString &known : names)
        if (!name.isEmpty() && known.compare(name, Qt::CaseInsensitive) == 0)
            return known;
    throw EFWError(QStringLiteral("Ошибка печати. Не найден принтер ") + name);
}

QString TScsSpSaleSabrePrinting::FormPrinter()
{
    return sabreFormPrinter();
}

void TScsSpSaleSabrePrinting::InstallButtons(QBoxLayout *layout)
{
    layout->addWidget(m_print);
    layout->addWidget(m_preview);
}

void TScsSpSaleSabrePrinting::InstallButtons(QToolBar *bar)
{
    bar->addWidget(m_print);
    bar->addWidget(m_preview);
}

// Gives null for a tag outside the list.
QAction *TScsSpSaleSabrePrinting::PreviewAction(int tag) const
{
    return tag >= 0 && tag < m_actions.size() ? m_actions[tag] : nullptr;
}

void TScsSpSaleSabrePrinting::Localize()
{
    const bool en = sabrePrintInEnglish();
    m_print->setText(en ? QStringLiteral("Print") : QStringLiteral("Печать"));
    m_print->setToolTip(en ? QStringLiteral("Send to printer") : QStringLiteral("Печать на принтер"));
    m_preview->setToolTip(en ? QStringLiteral("Preview printform/Itinerary receipt ")
                             : QStringLiteral("Просмотр печатной формы/Операции с маршрут-квитанцией"));
    for (int tag = 0; tag < m_actions.size(); ++tag)
        m_actions[tag]->setText(QString::fromUtf8(en ? PreviewActionTexts[tag].english : PreviewActionTexts[tag].russian));
    m_preview->setText(m_actions[m_previewTag]->text());
}

// A tag outside the list, such as -1 or 4, becomes 0, so m_previewTag can index m_actions without
// a further check.
void TScsSpSaleSabrePrinting::SetPreviewTag(int tag)
{
    m_previewTag = tag >= 0 && tag < m_actions.size() ? tag : 0;
    m_preview->setText(m_actions[m_previewTag]->text());
}

// A missing or non-numeric constant selects tag 0; a number out of range is brought to 0 by
// SetPreviewTag.
void TScsSpSaleSabrePrinting::FormShow()
{
    bool ok = false;
    const int tag = GetUserConstValue(m_session, QLatin1String(SabrePreviewTagKey), ConstantsCurrentUserID()).trimmed().toInt(&ok);
    SetPreviewTag(ok ? tag : 0);
}

void TScsSpSaleSabrePrinting::FormClose()
{
    SetUserConstValue(m_session, QLatin1String(SabrePreviewTagKey), QString::number(m_previewTag), ConstantsCurrentUserID());
    // This commits the session the window was given, not one of its own.
    m_session->Commit();
}

void TScsSpSaleSabrePrinting::setButtonsEnabled(bool on)
{
    m_print->setEnabled(on);
    m_preview->setEnabled(on);
}

// Selected rows take precedence over the current one, which counts only when nothing is selected.
// With neither, the list is empty and runOnRows does nothing.
QList<TObjectID> TScsSpSaleSabrePrinting::actedIds() const
{
    const TSelection selection = m_selection ? m_selection() : TSelection();
    if (!selection.Selected.isEmpty())
        return selection.Selected;
    if (selection.Current.isNull())
        return {};
    return {selection.Current};
}

// Called from the destructor of TFinish, where an escaping exception could end the program; a
// FocusGrid handler therefore must not throw. The focus moves last, after the refresh and the
// enabling of the buttons.
void TScsSpSaleSabrePrinting::finishCommand()
{
    RunGuarded([this] {
        if (m_refresh)
            m_refresh();
    });
    setButtonsEnabled(true);
    if (FocusGrid)
        FocusGrid();
}

void TScsSpSaleSabrePrinting::runOnRows(const std::function<void(const QList<TObjectID> &ids)> &step)
{
    // The ids are taken once, so a selection that changes during the command doesn't alter the
    // rows it works on. An empty list returns before the buttons are touched, and no refresh
    // follows.
    const QList<TObjectID> ids = actedIds();
    if (ids.isEmpty())
        return;
    setButtonsEnabled(false);
    // the list is refreshed and the buttons come back however the command ends
    struct TFinish
    {
        TScsSpSaleSabrePrinting *self;
        ~TFinish() { self->finishCommand(); }
    } finish {this};
    step(ids);
}

// One yesToAll serves the whole run: with five forms to print, "Yes to all" at the second leaves
// the last three without a question. An exception on one ticket stops those after it.
void TScsSpSaleSabrePrinting::btPrintClick()
{
    runOnRows([this](const QList<TObjectID> &ids) {
        bool yesToAll = false;
        for (const TObjectID &id : ids) {
            std::unique_ptr<TpdSale> sale = loadSabreSale(m_session, id);
            Print(sale.get(), yesToAll);
        }
    });
}

void TScsSpSaleSabrePrinting::printFormOn(TpdSale *sale, const QString &printer, bool preview)
{
    // Checked before the scope is made, so an unknown printer throws with the report set-up
    // untouched.
    const QString name = CheckPrinter(printer);
    TFormPrinterScope scope(name);
    PrintFlowDoc(sale, false, !preview, QVariant(), TObjectID(), OutputPrinter);
}

// A ticket is recorded as printed only after its output succeeded and, for a form, the cashier
// confirmed it or had answered "Yes to all". Any other answer leaves this ticket unrecorded, and
// btPrintClick goes on to the next.
void TScsSpSaleSabrePrinting::Print(TpdSale *sale, bool &yesToAll)
{
    if (!sale || !sale->HasID())
        return;
    TPrintingFlagScope printing(m_printing);
    try {
        // Only a paper ticket with a stored image goes to the else branch, which prints the text
        // and records it without a question.
        if (sale->ETicket() != 0 || sale->FileSabre().isEmpty()) {
            printFormOn(sale, sabreTicketPrinter(m_session, sale), false);
            if (!yesToAll) {
                QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), sabrePrintedQuestion(sale),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll, m_owner);
                const int answer = box.exec();
                if (answer == QMessageBox::YesToAll)
                    yesToAll = true;
                else if (answer != QMessageBox::Yes)
                    return;
            }
        } else {
            PrintTicketImage(sale->FileSabre());
        }
        ScsRecordTicketPrinted(m_session, sale, TScsPrintRecord());
    } catch (...) {
        // Within runOnRows the finish step would enable the buttons anyway; this serves a call
        // made outside it.
        setButtonsEnabled(true);
        throw;
    }
}

// The call inside needs its leading "::", as the plain name would find this method instead of the
// free function.
void TScsSpSaleSabrePrinting::PrintConfirm(TpdSale *sale, int ownerKind)
{
    try {
        ::PrintConfirm(m_session, sale, ownerKind, m_explicitTransactions);
    } catch (...) {
        setButtonsEnabled(true);
        throw;
    }
}

void TScsSpSaleSabrePrinting::btPreviewClick()
{
    runOnRows([this](const QList<TObjectID> &ids) { previewRows(ids); });
}

void TScsSpSaleSabrePrinting::previewRows(const QList<TObjectID> &ids)
{
    // btPrintReportClick returns at once unless this flag is set, so tag 0 depends on it.
    TPrintingFlagScope printing(m_printing);
    const int tag = m_previewTag;
    if (tag == 0) {
        // The preview covers the current ticket only, even when several rows are selected.
        btPrintReportClick();
        return;
    }
    // Only electronic tickets have itinerary receipts: a paper ticket among the rows refuses the
    // action before anything is output.
    QStringList joined;
    for (const TObjectID &id : ids)
        joined << IDToStr(id);
    // Any row returned means a refusal. The ids go in as one text, for instance "11, 12, 13".
    if (ScsNamedQueryHasRows(m_session, &TpdSale::staticMetaObject, QStringLiteral("CheckIsETicket"),
                             {joined.join(QStringLiteral(", "))}, {QStringLiteral("ScsFilterID")}))
        throw EFWError(QStringLiteral("Данная операция доступна только для эл. билетов"));
    if (tag == 1 || tag == 2) {
        const TSelection selection = m_selection ? m_selection() : TSelection();
        // The current ticket is the one the document is started from; without a current row the
        // first acted id takes its place.
        std::unique_ptr<TpdSale> current = loadSabreSale(m_session, selection.Current.isNull() ? ids.first() : selection.Current);
        const int kind = tag == 1 ? OutputPdf : OutputMail;
        // Several tickets go out in a single call that carries all their ids, while one ticket
        // needs no list.
        if (ids.size() > 1) {
            QVariantList list;
            for (const TObjectID &id : ids)
                list << QVariant::fromValue(id);
            PrintFlowDocWithParams(current.get(), false, true, list, kind);
        } else {
            PrintFlowDoc(current.get(), false, true, QVariant(), TObjectID(), kind);
        }
    }
    // Tag 3 comes straight here with nothing output, so for it the question and the confirmation
    // are the whole action. Any answer but Yes leaves all the tickets unconfirmed.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"),
                    QStringLiteral("Вы сохранили/отправили Маршрут/квитанцию E-TKT?"), QMessageBox::Yes | QMessageBox::No,
                    m_owner);
    if (box.exec() != QMessageBox::Yes)
        return;
    for (const TObjectID &id : ids) {
        std::unique_ptr<TpdSale> sale = loadSabreSale(m_session, id);
        PrintConfirm(sale.get(), 0);
    }
}

// Works on the current row alone and asks about printing after the preview call returns.
void TScsSpSaleSabrePrinting::btPrintReportClick()
{
    if (!m_printing)
        return;
    const TSelection selection = m_selection ? m_selection() : TSelection();
    if (selection.Current.isNull())
        return;
    try {
        std::unique_ptr<TpdSale> sale = loadSabreSale(m_session, selection.Current);
        if (!sale->HasID())
            return;
        // a paper ticket with an image is printed by "Печать" only
        if (sale->ETicket() == 0 && !sale->FileSabre().isEmpty())
            return;
        printFormOn(sale.get(), sabreTicketPrinter(m_session, sale.get()), true);
        QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"), sabrePrintedQuestion(sale.get()),
                        QMessageBox::Yes | QMessageBox::No, m_owner);
        // Looking at a preview doesn't mean it was printed, so Enter alone must not record the
        // ticket.
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
        TScsPrintRecord how;
        // Unlike Print, which passes the default record, this path turns BoundStatus off.
        how.BoundStatus = false;
        ScsRecordTicketPrinted(m_session, sale.get(), how);
    } catch (...) {
        setButtonsEnabled(true);
        throw;
    }
}

// Prints without asking or recording anything; that is left to the caller. False means nothing was
// printed: no sale, a sale without an id, or a paper ticket that has an image.
bool TScsSpSaleSabrePrinting::PrintTicketForm(TpdSale *sale)
{
    if (!sale || !sale->HasID() || (sale->ETicket() == 0 && !sale->FileSabre().isEmpty()))
        return false;
    printFormOn(sale, sabreTicketPrinter(m_session, sale), false);
    return true;
}

// The left setting becomes spaces before each line and the right one empty lines above the text:
// with 3 and 2, two blank lines come first and every ticket line starts three columns in.
void TScsSpSaleSabrePrinting::PrintTicketImage(const QString &text)
{
    const QString printer = CheckPrinter(GetScsSabrePrinter(m_session));
    const QString margin(sabreMarginSetting(GetScsLeftSabre(m_session)), QLatin1Char(' '));
    QStringList lines;
    for (int i = sabreMarginSetting(GetScsRightSabre(m_session)); i > 0; --i)
        lines << QString();
    // The pair has to stand first in the pattern: otherwise "A\r\nB" would split at both
    // characters and print an extra line between A and B.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : text.split(breaks))
        lines << margin + line;
    PrintTextOnPrinter(printer, lines.join(QLatin1Char('\n')));
}
