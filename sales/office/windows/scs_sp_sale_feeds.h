// The ticket feeds of the loaded-tickets window: seven folders polled on timers, each new file
// handed to the reader of its format through the importers' file step (one transaction per
// file, archive and ".bad" names, the error log); the window owns the feeds, puts their menu
// into its own and refreshes on Loaded.
#pragma once

#include <sales/importers/scs_ticket_functions.h>

#include <core/base/fw_types.h>

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QTimer;
class QWidget;
class TDMSession;
class TpdSaleSP;

class TScsSpSaleFeeds : public QObject
{
    Q_OBJECT
public:
    enum Feed { Sabre, Air, AmadeusXml, Sirena, Galileo, Gabriel, Troya, FeedCount };

    // What a Sabre image gives before and in its parse; the defaults read it with the ticket
    // reader, tests put fakes in.
    struct TSabreImageReader
    {
        // The image's ticket number field (a blank in it: no finished ticket).
        std::function<QString(const QString &path)> NumOld;
        // The saved sale of the image read with the layout (empty: the marker table), its blank
        // code, and whether a chooser was left without a choice; the caller owns the sale.
        std::function<TpdSaleSP *(const QString &path, const QString &layoutFile, int &blankCode, bool &notChosen)> Parse;
    };

    TScsSpSaleFeeds(TDMSession *session, QWidget *owner);
    ~TScsSpSaleFeeds() override;

    // The checkable feed items and "Повторная загрузка" with its four items.
    QMenu *FeedMenu() const { return m_menu; }
    // The showing steps of the window: intervals, switches, folders and masks, silent mode,
    // missing feed folders made; the timers of the ticked items started.
    void Show();
    bool Silent() const { return m_silent; }
    // With LOAD_FROM_WEBSERVICE the Sabre feed is off and the window shows "Загрузить".
    bool LoadFromWebService() const { return m_fromWebService; }
    QString WebServiceUrl() const { return m_webServiceUrl; }
    // The program folder's inbox of web tickets.
    QString InboxFolder() const { return m_inbox; }

    // Called after each loaded Sabre ticket inside its transaction (pushing to the cashier's report).
    void SetPushToReport(std::function<void(TpdSaleSP *sale)> push) { m_push = std::move(push); }
    // The reader of a feed other than Sabre (tests); an empty one restores the feed's own.
    void SetReader(Feed feed, TFeedReader reader);
    void SetSabreReader(TSabreImageReader reader);
    // The file of a repeat load (folder, filter); empty: cancelled. Default: an open-file dialog.
    void SetChooseFile(std::function<QString(const QString &folder, const QString &filter)> choose)
    {
        m_chooseFile = std::move(choose);
    }

    QTimer *Timer(Feed feed) const { return m_timers[feed]; }
    QAction *Item(Feed feed) const { return m_items[feed]; }
    QAction *RepeatItem(Feed feed) const { return m_repeat[feed]; }
    QString Folder(Feed feed) const { return m_folders[feed]; }
    QString Mask(Feed feed) const { return m_masks[feed]; }

    // A timer interval setting in milliseconds: 1000 when empty, not a number, or not above 0.
    static int FeedInterval(const QString &text);
    // A folder setting ending with "\" or "/" (either kind of separator) as a folder path
    // without the trailing separator.
    static QString FeedFolder(const QString &text);

    // The feed procedures (a file name: a repeat load of that file) and the timer handlers.
    void LoadSabreFiles(const QString &file = QString());
    void LoadAirFiles(const QString &file = QString());
    void LoadSirenaFiles(const QString &file = QString());
    void LoadMirFiles(const QString &file = QString());
    void LoadGabrielFiles(const QString &file = QString());
    void SabreTimerTimer() { LoadSabreFiles(); }
    void AmTimerTimer() { LoadAirFiles(); }
    void AmTimerXMLTimer();
    void SirenaTimerTimer() { LoadSirenaFiles(); }
    void GalileoTimerTimer() { LoadMirFiles(); }
    void GabrielTimerTimer() { LoadGabrielFiles(); }
    void TroyaTimerTimer();
    // "Повторная загрузка": the chosen damaged file loaded once by its feed's procedure.
    void RepeatLoad(Feed feed);

    // The readers' not-found function: in silent mode a failure, else the reference-book choice.
    int SabreNotFoundHandler(const QString &text, int book, TObjectID &id);

Q_SIGNALS:
    // A sale was loaded (0: the feed names none): the window refreshes and goes to it.
    void Loaded(TObjectID saleId);

private:
    // The feed's timer off or on with its item (un)ticked.
    void switchFeed(Feed feed, bool on);
    void progress(const QString &text);
    // One tick of a feed other than Sabre.
    void loadFeed(Feed feed, const QString &file);
    TFeedReader readerOf(Feed feed, TObjectID *lastSale);
    // The Sabre reader of one file for the file step.
    TFeedReader sabreReader(const QString &numOld, TObjectID &saleId, TObjectID &ownerSale, QString &owner,
                            QString &loadedText);
    void makeRefund(TpdSaleSP *loaded, const QString &path);
    // The failed file moved to the silent-mode folder under its own name; false when it stays.
    bool setAsideSilently(const QString &from, const QString &name);

    TDMSession *m_session;
    QWidget *m_owner;
    // A feed is inside a file's transaction (a question of its reader may be open): the ticks of
    // the others wait, since their commit or rollback would end that transaction too. One flag for
    // every window's feeds: the loaded and the printed tickets' windows work on one session.
    static inline bool m_inFile = false;
    QMenu *m_menu = nullptr;
    std::array<QTimer *, FeedCount> m_timers {};
    std::array<QAction *, FeedCount> m_items {};
    std::array<QAction *, FeedCount> m_repeat {};
    std::array<QString, FeedCount> m_folders;
    std::array<QString, FeedCount> m_masks;
    std::array<TFeedReader, FeedCount> m_readers;
    TSabreImageReader m_sabre;
    std::function<void(TpdSaleSP *)> m_push;
    std::function<QString(const QString &, const QString &)> m_chooseFile;
    bool m_silent = false;
    QString m_silentFolder;
    bool m_fromWebService = false;
    QString m_webServiceUrl;
    QString m_inbox;
};
