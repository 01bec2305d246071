// "Настройка билетопечати": the workstation user's printers, blank-number numerator and print
// offsets, and in the fiscal mode the check, start and restart of the fiscal registrar server.
#pragma once

#include <forms/params/form_base_constants.h>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TbrxButtonEdit;
class TbrxEdit;
class TpdSequences;

class TScsSpConstants : public TFormBaseConstants
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "51095")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
public:
    enum Printer { BlankPrinter, EtktPrinter, AdditionalPrinter, PrinterCount };

    Q_INVOKABLE explicit TScsSpConstants(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TScsSpConstants() override;

    // The printer set-up dialog: the chosen printer's name, empty when cancelled (tests
    // answer it).
    static std::function<QString(QWidget *parent, const QString &current)> &ChoosePrinterHook();

    void LoadConstants(TDMSession *session) override;
    void SaveConstants(TDMSession *session) override;

    TbrxButtonEdit *PrinterEdit(Printer p) const;
    QPushButton *ClearButton(Printer p) const;
    void ChoosePrinter(Printer p);
    // Empties the printer and writes the empty name at once.
    void ClearPrinter(Printer p);
    // The numerator from the numerators book: its current value becomes the start and the end
    // number, both written with the numerator on saving (the value itself is not).
    void ChooseSequence();
    void ChooseKassirSequence();
    // Whether the fields are read-only for the user (a global numerator and no right to it).
    bool FieldsReadOnly() const { return m_readOnly; }

    // The fiscal panel.
    void CheckRegistrar();
    void RestartServer();
    void StartServer();

    TbrxButtonEdit *edSequence = nullptr;
    TbrxEdit *edNumStart = nullptr;
    TbrxEdit *edNumEnd = nullptr;
    TbrxEdit *edLeft = nullptr;
    TbrxEdit *edTop = nullptr;
    TbrxButtonEdit *edKassirNum = nullptr;
    TbrxEdit *edKodOperator = nullptr;
    QGroupBox *gbFiscal = nullptr;
    QComboBox *cbPort = nullptr;
    QLabel *lbConnectedFr = nullptr;
    QPushButton *btCheck = nullptr;
    QPushButton *btRestart = nullptr;
    QPushButton *btStart = nullptr;
    QLineEdit *edFrServ = nullptr;

protected:
    // The node is known before the settings load: its administrator may change them.
    void InitMDI(TpdTree *node) override;
    void FormShow() override;

private:
    void applyRights(TDMSession *session);
    void showSequence(TpdSequences *sequence);
    void loadKassirSequence(const QString &name);
    struct Private;
    std::unique_ptr<Private> d;
    bool m_readOnly = false;
};

void RegisterScsSpConstantsForms();
void UnregisterScsSpConstantsForms();
