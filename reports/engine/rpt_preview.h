// The preview of a prepared report: zoom, pages, find, outline, drill-down, editing, outputs.
#pragma once

#include <QWidget>
#include <memory>

class TREngine;
class TRPreparedReport;
class QAction;
class QComboBox;

// Shows one page at a time. With an engine it can collapse and expand the drill-down groups
// (the report is prepared again); without one it shows what it was given.
class TRPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TRPreview(QWidget *parent = nullptr);
    ~TRPreview() override;

    void setReport(const TRPreparedReport &report);
    const TRPreparedReport &report() const;
    // The engine that prepared the report (not owned), for drill-down and refresh.
    void setEngine(TREngine *engine);
    // Prepares the engine's report and shows it; a failure is shown as a message.
    bool refresh();

    int pageIndex() const; // from 0
    int pageCount() const;
    void setPageIndex(int page);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

    double zoom() const;
    void setZoom(double factor);
    // "150%", "100%", "Вся страница" or "По ширине", as in the zoom box.
    void setZoomText(const QString &text);
    void zoomWholePage();
    void zoomPageWidth();

    // Goes to the next page (after the current one, then from the start) that holds the text.
    bool find(const QString &text);

    bool outlineVisible() const;
    void setOutlineVisible(bool visible);
    void collapseAll();
    void expandAll();

    // "Редактировать отчет": a double click on a placed text edits it.
    bool editMode() const;
    void setEditMode(bool on);
    // Changes the text of a placed object of the current page.
    void setPlacedText(int band, int object, const QString &text);

    QComboBox *zoomBox() const;
    QAction *action(const QString &objectName) const;

Q_SIGNALS:
    void pageChanged(int page);

public:
    // The private state; named here so that the page view of the .cpp can reach it.
    class Private;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Private> d;
};
