// The coded reference-book list of the first grid family.
#include "form_base_nsi.h"

#include "nsi_form_logic.h"

#include <QAction>

// Joins a list form of the first grid family to TNsiFormLogic: the constructor lets the logic add
// its columns and chain its actions, the clicks are passed to it, and the overrides run the base
// step before the logic's.
TFormBaseNSI::TFormBaseNSI(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
    , m_nsi(std::make_unique<TNsiFormLogic>(this, TNsiFormLogic::Family::First))
{
    m_nsi->AddDesignedColumns();
    m_nsi->ChainActions();
}

// Defined here, where TNsiFormLogic is complete; the header only forward-declares it.
TFormBaseNSI::~TFormBaseNSI() = default;

TNsiFormLogic *TFormBaseNSI::Nsi() const { return m_nsi.get(); }

void TFormBaseNSI::pmShowAllRecordsClick() { m_nsi->ShowAllRecords()->trigger(); }
void TFormBaseNSI::brxConditionChangeClick() { m_nsi->ChangeState(); }
void TFormBaseNSI::pmExecuteLinkClick() { m_nsi->RunMerge(); }
void TFormBaseNSI::DBGridLinkButtonClick() { m_nsi->ChooseLink(); }

void TFormBaseNSI::GetFilterStr(QString &text)
{
    TFormBaseDBGrid::GetFilterStr(text);
    m_nsi->AppendFilter(text);
}

void TFormBaseNSI::DoAfterPost()
{
    TFormBaseDBGrid::DoAfterPost();
    m_nsi->AfterPost();
}

void TFormBaseNSI::FormShow()
{
    TFormBaseDBGrid::FormShow();
    m_nsi->AfterShow();
}
