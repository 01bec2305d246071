// Steps of the connect sequence that stand on their own.
#include "connect_sequence.h"

#include "main_form.h"
#include "splash.h"
#include "zelmar_startup.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/zelmar_bin.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_user_group.h>
#include <fiscal/zelmar_sales_register_check.h>
#include <refbooks/sprstd_staff.h>

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include <memory>

namespace {

// These texts are plain char arrays in UTF-8, so each use goes through QString::fromUtf8. Latin-1
// conversion would garble the Cyrillic.
const char *const FiscalNoAnswerText = "Нет ответа от сервера печати!";
const char *const FiscalDbModeHint = " Попытка перевода КСА (СКС) из фискального режима в нефискальный, \r\n"
                               "Работа СКС блокирована. /Подключения фискального регистратора к не "
                               "фискальной базе данных/";
const char *const FiscalSettingsHint = "ФР не инициализирован с СКС \r\nРабота СКС блокирована. /ФР не "
                                 "инициализирован с СКС/";

void showFiscalGlyph(QLabel *status, int glyph)
{
    // The glyph number is kept as a property beside the picture, because the state cannot be read
    // back from a pixmap.
    status->setProperty("glyph", glyph);
    // Any value other than FiscalGlyphReady shows the error icon.
    const QStyle::StandardPixmap icon
        = glyph == FiscalGlyphReady ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxCritical;
    status->setPixmap(QApplication::style()->standardIcon(icon).pixmap(16, 16));
}

} // namespace

// The mode comes from one of two sources: the sub-division of the user's employee or, without an
// employee, the one id that may enter. Any other user gets an exception and FiscalMode keeps its
// former value.
void ApplyFiscalMode(TpdUserGroup *user, TDMSession *session)
{
    if (!user->MolID().isNull()) {
        // The sub-division is read while this pointer still holds the employee. The static_cast
        // relies on CreateById making an object of the class whose meta-object it is given.
        std::unique_ptr<TPDObject> employee(
            TPDObject::CreateById(&TpdEmployes::staticMetaObject, session, user->MolID()));
        TpdPdr *pdr = static_cast<TpdEmployes *>(employee.get())->GetPdr();
        // An employee without a sub-division, or with a flag other than 1, works in non-fiscal
        // mode.
        FiscalMode() = pdr && pdr->IsFiscal() == 1;
        return;
    }
    if (user->GetID() == TObjectID::fromInt(-3)) {
        FiscalMode() = false;
        return;
    }
    throw EFWError(QStringLiteral("Вход неавторизованных пользователей в фискальном режиме запрещен!"));
}

// The parts are compared as numbers from left to right, and a missing part counts as 0. So "3.10"
// against "3.9" gives 1, since 10 exceeds 9, and "3.2" equals "3.2.0". A part that is no number
// also reads as 0.
int CompareVersionNumbers(const QString &a, const QString &b)
{
    const QStringList left = a.trimmed().split(u'.');
    const QStringList right = b.trimmed().split(u'.');
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        const qlonglong x = i < left.size() ? left.at(i).trimmed().toLongLong() : 0;
        const qlonglong y = i < right.size() ? right.at(i).trimmed().toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

void CheckProgramVersion(const QString &program, const QString &database)
{
    const int order = CompareVersionNumbers(program, database);
    if (order == 0)
        return;
    // A positive order means that the program is newer, so the database is the one to update. The
    // mismatch is only announced; the function returns normally and the connection goes on.
    const QString what = order > 0 ? QStringLiteral("базу данных") : QStringLiteral("программу");
    ShowTrayHint(QStringLiteral("Внимание!"),
        QStringLiteral("Версия программы и базы данных не совпадают. \r\nНеобходимо обновить ") + what
            + QStringLiteral(". \r\nОбратитесь к вашему администратору"),
        TBalloonIcon::Error);
}

void CheckFiscalRegistrar(TMainForm *form, TfrmLoading *splash)
{
    QToolButton *button = form->FiscalButton();
    QLabel *status = form->FiscalStatus();
    // Both items are hidden first, so a change to non-fiscal mode also clears what an earlier
    // check displayed.
    button->hide();
    status->hide();
    if (!FiscalMode())
        return;
    button->show();
    status->show();
    button->setText(QString());
    ShowSplashStatus(splash, QStringLiteral("Проверка подключения ФР"));
    try {
        const TSalesRegisterCheckFactory &factory = SalesRegisterCheckFactory();
        // This error is caught at the end of the function, so a missing client appears as a tray
        // hint and does not stop the connect sequence.
        if (!factory)
            throw EFWError(QStringLiteral("Клиент фискального регистратора не установлен"));
        const std::unique_ptr<TZelmarSalesRegisterCheck> check = factory();
        check->SetServer(FiscalServerAddress().host, FiscalServerAddress().port);
        // Ping has its own handler so that a silent server gets its own text and ends the check
        // here. Errors of the later calls go to the outer handler, which shows their message.
        try {
            check->Ping();
        } catch (const EFWError &) {
            // The failure text is empty until the language switch fills it.
            ShowTrayHint(QStringLiteral("Внимание"), QString(), TBalloonIcon::Error);
            button->setText(button->text() + u' ' + QString::fromUtf8(FiscalNoAnswerText));
            status->setToolTip(QString::fromUtf8(FiscalNoAnswerText));
            showFiscalGlyph(status, FiscalGlyphError);
            return;
        }
        const TFrInfo info = check->GetRegistrarMode();
        QString caption = QStringLiteral("Подключен ФР №") + info.Number;
        button->setText(caption);
        ShowSplashStatus(splash, caption);
        // Blocking does not leave the function. The remaining checks still run, and when two of
        // them fail the tooltip of the later one stays.
        const auto block = [&](const char *hint) {
            ScsBlocked() = true;
            status->setToolTip(QString::fromUtf8(hint));
            showFiscalGlyph(status, FiscalGlyphError);
            ShowTrayHint(QStringLiteral("Внимание!"), QString::fromUtf8(FiscalDbModeHint), TBalloonIcon::Error);
            if (splash)
                ShowSplashStatus(splash, QStringLiteral("Внимание! Работа СКС блокирована."), 30);
        };
        if (!info.FiscalModeText.isEmpty()) {
            if (!check->CountersMatch()) {
                // Differing counters do not block the work, but the warning replaces the registrar
                // number on the button and the ready glyph is withheld below.
                FrCountersDiffer() = true;
                caption = QStringLiteral("Значения счетчиков ФР и СКС не совпадают!");
            }
            button->setText(caption);
            if (!check->HasFrSettings(info.Number))
                block(FiscalSettingsHint);
            if (!check->IsDbFiscalMode(info.Number))
                block(FiscalDbModeHint);
            // Both flags are global and this function only raises them, so one raised earlier also
            // keeps the ready state from being shown.
            if (!ScsBlocked() && !FrCountersDiffer()) {
                status->setToolTip(QStringLiteral("ФР подключен в фискальном режиме "));
                showFiscalGlyph(status, FiscalGlyphReady);
            }
        } else {
            button->setText(caption + QStringLiteral(" НЕФСК."));
            // The mirror of the fiscal branch: here the mismatch is a database in fiscal mode with
            // a registrar that is not.
            if (check->IsDbFiscalMode(info.Number))
                block(FiscalDbModeHint);
            if (!ScsBlocked() && !FrCountersDiffer()) {
                status->setToolTip(QStringLiteral("ФР подключен в нефискальном режиме"));
                showFiscalGlyph(status, FiscalGlyphReady);
            }
        }
    } catch (const EFWError &e) {
        ShowTrayHint(QStringLiteral("Внимание!"), QStringLiteral("Ошибка соединения. \r\n") + e.message(),
            TBalloonIcon::Error);
        status->setToolTip(QString::fromUtf8(FiscalNoAnswerText) + QStringLiteral("\r\n") + e.message());
        showFiscalGlyph(status, FiscalGlyphError);
    }
}

bool ShowLiveObjects()
{
    // A total of one object counts as nothing to report, so the list appears from two on. With
    // counting off the answer is false whatever is alive.
    if (!TPDObject::InstanceCounting() || TPDObject::InstanceTotal() <= 1)
        return false;
    ShowMessage(TPDObject::InstanceCounts().join(u'\n'));
    return true;
}

void ReloadFolderCache()
{
    // The cached paths are emptied before loading, so no old value can outlive the reload.
    // GetFormSettingsFolder falls back to the program folder if the form folder is still empty
    // afterwards.
    ReportsFolder().clear();
    FormFolder().clear();
    ReportsSaveFolder().clear();
    LoadFolderSettings();
}
