// The settings windows of the sales module: "Настройка продаж" for the ticket office as a whole
// and "Константы" for the business processes of the agent desk. Every key is global.
#pragma once

#include <forms/params/form_base_constants.h>

#include <core/base/fw_types.h>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TbrxButtonEdit;

// An edit that shows one chosen record of a book by one of its texts and keeps its id.
struct TScsChosenRecord
{
    TbrxButtonEdit *edit = nullptr;
    int book = 0;
    // the text shown for a record (empty for none)
    std::function<QString(TDMSession *session, TObjectID id)> text;
    TObjectID id;

    bool HasRecord() const;
    // Stores the id and shows the record's text.
    void Show(TDMSession *session, TObjectID value);
    // The book's chooser on the record; true when one was chosen (and shown).
    bool Choose(TDMSession *session);
};

// "Настройка продаж". Choosing a BSP format, ticking any box but the local settings, changing
// "НДС", choosing with a chooser and clearing an organisation mark the window changed; typing into
// the quantities and the codes does not. "Сохранить" parses the quantities strictly before it
// writes anything, so a non-number writes and commits nothing.
class TFormScsConstants : public TFormBaseConstants
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11101")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
public:
    Q_INVOKABLE explicit TFormScsConstants(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsConstants() override;

    void LoadConstants(TDMSession *session) override;
    void SaveConstants(TDMSession *session) override;

    enum Record { OrgCash, OrgAccount, BankCheck, CredCheck, ReestrProv, TypePayProv, TypeOperation, RoundProcess, RecordCount };
    TScsChosenRecord &Chosen(int record) { return m_records[record]; }
    void ChooseRecord(int record);
    void ClearOrg(int record);

    QComboBox *cbBspFormat;
    QCheckBox *cbCanLoadBsp;
    QCheckBox *cbOnlyAdminSaveBsp;
    QCheckBox *cbAsiaSaveBsp;
    QLineEdit *edKolFirst;
    QLineEdit *edKolSecond;
    QLineEdit *edKodIn;
    QLineEdit *edKodOut;
    QCheckBox *cbSabreLocal;
    QCheckBox *cbChangeMol;
    QCheckBox *cbKassirOperation;
    QLineEdit *edNds;
    QCheckBox *cbTwoNumbersCheck;
    QCheckBox *cbRecalcOstAll;
    QCheckBox *cbMultiSelect;
    QCheckBox *cbPrintFrOtherText;

protected:
    void FormShow() override;

private:
    std::array<TScsChosenRecord, RecordCount> m_records;
};

// "Константы" of the agent desk: the five business processes, shown by name.
class TFormAgentConstants : public TFormBaseConstants
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10204")
    Q_CLASSINFO("ModuleName", "scs_agent_.bpl")
public:
    static constexpr int ProcessCount = 5;

    Q_INVOKABLE explicit TFormAgentConstants(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormAgentConstants() override;

    void LoadConstants(TDMSession *session) override;
    void SaveConstants(TDMSession *session) override;
    TScsChosenRecord &Chosen(int index) { return m_records[index]; }
    void ChooseRecord(int index);

protected:
    void FormShow() override;

private:
    std::array<TScsChosenRecord, ProcessCount> m_records;
};

// Registers both windows in the form registry; a second call registers nothing twice.
void RegisterScsConstantsForms();
