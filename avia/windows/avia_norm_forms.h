// The lists and dialogs of the fuel norm and technical speed documents.
#pragma once

#include <flow/windows/flow_doc_dialogs.h>
#include <flow/windows/flow_doc_lists.h>

class TbrxDBButtonEditLabeled;

// "Нормы расхода топлива": the fuel norm documents with their aircraft type.
class TFormAviaGsmNormaDoc : public TFormFlowDocNumDat
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7005")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdAviaGsmNormaDoc")
    Q_CLASSINFO("PDListClass", "TpdAviaGsmNormaDocList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormAviaGsmNormaDoc(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void LoadList() override;
};

// "Технические скорости для порейсовой оплаты ": the speed documents with their aircraft type.
class TFormAviaSpeedDoc : public TFormFlowDocNumDat
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6063")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdAviaSpeedDoc")
    Q_CLASSINFO("PDListClass", "TpdAviaSpeedDocList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormAviaSpeedDoc(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void LoadList() override;
};

// "Нормы расхода топлива": hours, the figures of the minutes and the season of each line. A line
// needs the aircraft type; a new line takes the next hour and the season of the current one; the
// head is locked while there are lines; a type may have one fuel norm document only.
class TFormAviaGsmNormaDocDlg : public TFormFlowDocNumDatDlg
{
    Q_OBJECT
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdAviaGsmNormaDoc")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormAviaGsmNormaDocDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool ApplyChanges() override;
    bool LockHeadWithLines() override { return true; }
    void InitNewLine(TPDObject *line) override;
    // The aircraft-type book (7001) into TypeVsId.
    void ChooseType();

    TbrxDBButtonEditLabeled *edTypeVs = nullptr;

protected:
    void FormShow() override;

private:
    int m_nextHour = 0;
    int m_nextSeason = 0;
};

// "Технические скорости для порейсовой оплаты ": thousands of km and the speeds of every 100 km.
// A type may have one speed document only; a new line takes the next thousand.
class TFormAviaSpeedDocDlg : public TFormFlowDocNumDatDlg
{
    Q_OBJECT
    Q_CLASSINFO("ModuleName", "avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdAviaSpeedDoc")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormAviaSpeedDocDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void InitNewLine(TPDObject *line) override;
    // The aircraft-type book (7001) into TypeVsId; a type that has another speed document is put
    // back.
    void ChooseType();

    TbrxDBButtonEditLabeled *edTypeVs = nullptr;

private:
    double m_nextKm = 0;
};

// Registers the two dialogs in the flow dialog-form registry.
void RegisterAviaNormDialogs();
