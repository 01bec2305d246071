// The blank reports on report patterns: their settings pages hand the parameters to the report's
// query scripts as named variables; the queries, grid and templates are the report's files.
// Also the blank-type filter frame of their settings pages.
#pragma once

#include <forms/params/filter_frames.h>
#include <reports/windows/form_base_report_pattern_int.h>

#include <functional>

class QCheckBox;
class QLineEdit;
class TFrameBsoAkFilter;
class TFrameMolFilter;
class TFrameOrgFilter;
class TFramePdrFilter;
class TReportDateEdit;

// "Тип БСО": blank types of book 6025, the rows showing "Код" (the airline code) and the name.
class TFrameBsoType : public TFrameBaseFilter
{
    Q_OBJECT
public:
    explicit TFrameBsoType(QWidget *parent = nullptr);

    TPDClass ListClass() const override;
    TPDClass RecordClass() const override;
    int NodeNum() const override;
    QString IdColumn() const override;
    QString DisplayText(TPDObject *record) const override;
    void AddRecord(TObjectID id) override;
};

// The frames' entries change the report.
void WatchFrameChanges(TFrameBaseFilter *frame, const std::function<void()> &changed);

// "Карточка-справка": period, persons and blank types; DatBeg, DatEnd, Mol, TypeBSO.
class TFormBsoRepCardInt : public TFormBaseReportPatternInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1.0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10016")
    Q_CLASSINFO("ModuleName", "bso_new_.bpl")
public:
    Q_INVOKABLE explicit TFormBsoRepCardInt(QWidget *owner = nullptr, const QString &keySuffix = QString());

    TDateTime GetDateBegin() const override;
    TDateTime GetDateEnd() const override;

    TReportDateEdit *EdDatBeg = nullptr;
    TReportDateEdit *EdDatEnd = nullptr;
    TFrameMolFilter *FrameMol = nullptr;
    TFrameBsoType *FrameType = nullptr;

    bool PageControlChanging(bool byUser) override;
    void AddScriptVariables() override;
};

// "Приходно расходная книга по учету БСО".
class TFormBsoRepBuckInt : public TFormBsoRepCardInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1.0$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10017")
public:
    Q_INVOKABLE explicit TFormBsoRepBuckInt(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Движение БСО": period, organisations, sub-divisions, persons, blank types, airlines and the
// detail check box; DatBeg, DatEnd, Org, Pdr, Mol, TypeBSO, KodAK, ShowDetail.
class TFormBSORepMoveInt : public TFormBaseReportPatternInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1.0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10011")
    Q_CLASSINFO("ModuleName", "bso_new_.bpl")
public:
    Q_INVOKABLE explicit TFormBSORepMoveInt(QWidget *owner = nullptr, const QString &keySuffix = QString());

    TDateTime GetDateBegin() const override;
    TDateTime GetDateEnd() const override;

    TReportDateEdit *EdDatBeg = nullptr;
    TReportDateEdit *EdDatEnd = nullptr;
    TFrameOrgFilter *FrameOrg = nullptr;
    TFramePdrFilter *FramePdr = nullptr;
    TFrameMolFilter *FrameMol = nullptr;
    TFrameBsoType *FrameType = nullptr;
    TFrameBsoAkFilter *FrameAk = nullptr;
    QCheckBox *cbDetail = nullptr;

    bool PageControlChanging(bool byUser) override;
    void AddScriptVariables() override;
};

// "Списание БСО".
class TFormBSORepDiscardingInt : public TFormBSORepMoveInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1.0$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10012")
public:
    Q_INVOKABLE explicit TFormBSORepDiscardingInt(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Итоговая ведомость списания БСО".
class TFormBSORepDiscardingTotalInt : public TFormBSORepDiscardingInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1.0$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10015")
public:
    Q_INVOKABLE explicit TFormBSORepDiscardingTotalInt(
        QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Итоговая ведомость движения БСО".
class TFormBSORepMoveTotalInt : public TFormBSORepDiscardingTotalInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1.0$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10015")
public:
    Q_INVOKABLE explicit TFormBSORepMoveTotalInt(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Ведомость наличия БСО": a date, organisations, sub-divisions, persons and blank types; Dat,
// Org, Pdr, Mol, TypeBSO.
class TFormBsoRepPresenceInt : public TFormBaseReportPatternInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1.0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10013")
    Q_CLASSINFO("ModuleName", "bso_new_.bpl")
public:
    Q_INVOKABLE explicit TFormBsoRepPresenceInt(QWidget *owner = nullptr, const QString &keySuffix = QString());

    TReportDateEdit *EdDat = nullptr;
    TFrameOrgFilter *FrameOrg = nullptr;
    TFramePdrFilter *FramePdr = nullptr;
    TFrameMolFilter *FrameMol = nullptr;
    TFrameBsoType *FrameType = nullptr;

    // An empty date or one before day 0 shows "Неверная дата!" and keeps the settings page.
    bool PageControlChanging(bool byUser) override;
    void AddScriptVariables() override;
};

// "Инвентаризационная опись".
class TFormBsoRepInventoryInt : public TFormBsoRepPresenceInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1.0$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10018")
public:
    Q_INVOKABLE explicit TFormBsoRepInventoryInt(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Движение бланка": a series and a number (digits only); Serie, Num, bound as parameters by
// the query scripts.
class TFormBSORepMoveNumInt : public TFormBaseReportPatternInt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1.0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10014")
    Q_CLASSINFO("ModuleName", "bso_new_.bpl")
public:
    Q_INVOKABLE explicit TFormBSORepMoveNumInt(QWidget *owner = nullptr, const QString &keySuffix = QString());

    QLineEdit *edSerie = nullptr;
    QLineEdit *edNum = nullptr;

    void AddScriptVariables() override;
};
