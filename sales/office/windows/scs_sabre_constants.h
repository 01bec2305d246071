// "Настройка печати и загрузки билетов из систем бронирования": the business processes, numbers
// and switches of ticket loading and of the ticket office.
#pragma once

#include <forms/params/form_base_constants.h>

#include <core/base/fw_types.h>

#include <QList>

#include <memory>

class TbrxButtonEdit;
class TbrxCheckEdit;
class TbrxEdit;
class TpdProcessIn;
class QTabWidget;

class TFormSabreConstants : public TFormBaseConstants
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "51094")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
public:
    // The business processes of the window, in the order of their fields.
    enum Process {
        FlowKassir, FlowAccount, FlowAn, FlowRko, FlowShot, FlowOut, FlowIn, FlowInc, FlowIncRub, FlowRefund,
        FlowSabre, ProcessCount
    };

    Q_INVOKABLE explicit TFormSabreConstants(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormSabreConstants() override;

    void LoadConstants(TDMSession *session) override;
    void SaveConstants(TDMSession *session) override;

    // The process field (shown by name), its chooser over the business-process book and the
    // process it holds (0 when none).
    TbrxButtonEdit *ProcessEdit(Process p) const;
    void ChooseProcess(Process p);
    TObjectID ProcessID(Process p) const;
    // The folder button: the chosen folder, always ending with a separator.
    void ChooseDirectory();

    QTabWidget *Pages = nullptr;
    TbrxButtonEdit *edDirectory = nullptr;
    TbrxEdit *edKodAgenta = nullptr;
    TbrxEdit *edSabreKassir = nullptr;
    TbrxEdit *edMaxIsp = nullptr;
    TbrxEdit *edNumShift = nullptr;
    TbrxEdit *edSumSpCom = nullptr;
    TbrxCheckEdit *cbDisableEdit = nullptr;
    TbrxCheckEdit *cbFillValidator = nullptr;
    TbrxCheckEdit *cbCanDeleteSale = nullptr;
    TbrxCheckEdit *cbOldBlank = nullptr;

private:
    void setProcess(Process p, TObjectID id);
    struct Private;
    std::unique_ptr<Private> d;
};

void RegisterSabreConstantsForms();
void UnregisterSabreConstantsForms();
