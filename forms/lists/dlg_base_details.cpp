// The property-sheet detail dialog and the look-only bases.
#include "dlg_base_details.h"

#include <forms/controls/button_edit_keys.h>

#include "brx_db_grid.h"

#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A fixed-size dialog with the help button only, as the detail dialogs are designed.
void shapeDetailsDialog(QDialog *dialog, const QString &caption, int width, int height)
{
    dialog->setWindowTitle(caption);
    // The flags replace the whole set, so a hint that is not listed, such as the close button, is
    // not requested.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowContextHelpButtonHint);
    dialog->resize(width, height);
}

// A resizable document dialog with system menu, minimise, maximise and help.
void shapeGridDetailsDialog(QDialog *dialog, const QString &caption, int width, int height)
{
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                           | Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
    dialog->resize(width, height);
}

} // namespace

TdlgBaseDetails::TdlgBaseDetails(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgBaseDetails"));
    shapeDetailsDialog(this, QStringLiteral("Base Details"), 577, 423);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(14);
    setFont(font);

    auto *layout = new QVBoxLayout(this);
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    tabMain = new QWidget(pgcMain);
    tabMain->setObjectName(QStringLiteral("tabMain"));
    auto *page = new QHBoxLayout(tabMain);
    imgMain = new QLabel(tabMain);
    imgMain->setObjectName(QStringLiteral("imgMain"));
    lblMain = new QLabel(QStringLiteral("Главное"), tabMain);
    lblMain->setObjectName(QStringLiteral("lblMain"));
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(23);
    lblMain->setFont(big);
    lblMain->setAlignment(Qt::AlignRight | Qt::AlignTop);
    page->addWidget(imgMain, 0, Qt::AlignTop);
    page->addWidget(lblMain, 1, Qt::AlignTop);
    pgcMain->addTab(tabMain, QStringLiteral("Главное"));
    layout->addWidget(pgcMain, 1);

    PanelForBtn = new QFrame(this);
    PanelForBtn->setObjectName(QStringLiteral("PanelForBtn"));
    auto *buttons = new QHBoxLayout(PanelForBtn);
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), PanelForBtn);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter in a control that does not use the key itself clicks the default button, so btnOKClick
    // also runs when the focus is elsewhere.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), PanelForBtn);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnApply = new QPushButton(QStringLiteral("&Применить"), PanelForBtn);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    for (QPushButton *b : {btnOK, btnCancel, btnApply})
        buttons->addWidget(b);
    layout->addWidget(PanelForBtn);
    connect(btnOK, &QPushButton::clicked, this, &TdlgBaseDetails::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TdlgBaseDetails::btnCancelClick);
    connect(btnApply, &QPushButton::clicked, this, &TdlgBaseDetails::btnApplyClick);
    // an unmodified dialog starts with Apply off and "Закрыть", as SetModified(false) leaves it
    showModifiedState();
    // Keys go to the focused control and not to the dialog, so the filter sits on the application.
    // It then sees the events of other windows too, which eventFilter has to sort out.
    qApp->installEventFilter(this);
}

// The filter comes off before the QWidget destructor deletes the controls, whose last events would
// otherwise still pass through it.
TdlgBaseDetails::~TdlgBaseDetails()
{
    qApp->removeEventFilter(this);
}

void TdlgBaseDetails::showModifiedState()
{
    btnApply->setEnabled(Modified);
    btnOK->setText(Modified ? QStringLiteral("&OK") : QStringLiteral("Закрыть"));
}

// Modified starts as false, so SetModified(false) on a new dialog returns at the comparison. That
// is why the constructor calls showModifiedState directly.
void TdlgBaseDetails::SetModified(bool modified)
{
    if (modified == Modified)
        return;
    Modified = modified;
    showModifiedState();
}

// When SaveDetails returns false the flag stays set, Apply stays enabled and nothing is committed.
// The dialog remains open in either case.
void TdlgBaseDetails::btnApplyClick()
{
    if (Modified && SaveDetails()) {
        SetModified(false);
        if (CommitOnSave)
            MainSession()->Commit();
    }
}

void TdlgBaseDetails::btnOKClick()
{
    if (!btnOK->hasFocus()) {
        focusNextChild();
        return;
    }
    if (Modified) {
        // A failed save leaves the dialog open and still modified, so the entered values are kept
        // for another try.
        if (!SaveDetails())
            return;
        SetModified(false);
        if (CommitOnSave)
            MainSession()->Commit();
    } else {
        MainSession()->Rollback();
    }
    done(QDialog::Accepted);
}

void TdlgBaseDetails::btnCancelClick()
{
    MainSession()->Rollback();
    // The result 2 is neither QDialog::Accepted (1) nor QDialog::Rejected (0), so a caller has to
    // test for "not Accepted" to notice this button.
    done(2);
}

// Two things must hold: a button edit of this dialog has the focus, and the key is that edit's own
// shortcut. Otherwise false lets the key travel on to the control.
bool TdlgBaseDetails::FormKeyDown(QKeyEvent *event)
{
    IButtonEditKeys *edit = FocusedButtonEdit(QApplication::focusWidget(), this);
    if (!edit || !IsButtonEditShortcut(edit, event))
        return false;
    edit->PressEditButton();
    return true;
}

// The application filter also receives events for objects that are no widgets, so isWidgetType
// must be tested before the cast. Comparing window() with this leaves out the keys of other
// windows, including dialogs opened on top of this one.
bool TdlgBaseDetails::eventFilter(QObject *watched, QEvent *event)
{
    // key preview: the dialog sees the keys of its controls first
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this && FormKeyDown(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

TdlgBaseDetails2::TdlgBaseDetails2(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    shapeDetailsDialog(this, QStringLiteral("Base Details"), 473, 335);
}

TdlgBaseDetailsDB::TdlgBaseDetailsDB(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("dlgBaseDetailsDB"));
}

TFormBaseGridDetails::TFormBaseGridDetails(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGridDlg(owner, keySuffix)
{
    shapeGridDetailsDialog(this, QStringLiteral("FormBaseGridDetails"), 650, 469);
}

TFormBaseGridDetails::~TFormBaseGridDetails()
{
    // the detail list belongs to the head object, which may go before the form
    Dataset()->Close();
    Dataset()->SetPDList(nullptr);
}

void TFormBaseGridDetails::SetDetailList(TPDList *list)
{
    // The pointer is stored before LoadList runs, because LoadList chooses between this list and
    // the form's own loading by it.
    m_detail = list;
    if (!list) {
        // Unbinding leaves the grid closed. Calling LoadList here instead would start the base
        // form's loading, as m_detail is now null.
        Dataset()->Close();
        Dataset()->SetPDList(nullptr);
        return;
    }
    LoadList();
}

TPDList *TFormBaseGridDetails::DetailList() const
{
    return m_detail.data();
}

void TFormBaseGridDetails::LoadList()
{
    // The QPointer turns null when the list is destroyed, so a reload after the head object has
    // gone takes the base form's path and touches no dead list.
    if (!m_detail) {
        TFormBaseDBGridDlg::LoadList();
        return;
    }
    TPDListDataset *lines = Dataset();
    // The dataset is closed while its list is exchanged and opened again at the end, so a reload
    // with the same list also reads its rows anew.
    lines->Close();
    lines->SetPDList(m_detail.data());
    if (DBGrid()->dataset() != lines)
        DBGrid()->setDataset(lines);
    lines->Open();
}

TFormBaseGridDetailsDB::TFormBaseGridDetailsDB(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGridDlg(owner, keySuffix)
{
    shapeGridDetailsDialog(this, QStringLiteral("FormBaseGridDetailsDB"), 558, 424);
}
