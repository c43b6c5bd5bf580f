#pragma once

#include "AlertWindow.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QWidget>

class AlertItemsGrid;
class PictureBoxWidget;
class PopupPlacement;
class QLabel;
class QNetworkAccessManager;

// What the animated popup and the sticky window share: the content of an
// alert (title, logo, items, address, last update), the parts that show it
// and the part of the layout that both windows do alike.
//
// A window is created hidden and filled by its owner. Once started with
// animate() it belongs to itself: it deletes itself when it goes away, so
// the owner lets go of it at that moment (StartAlertWindow).
class AlertWindowBase : public QWidget, public AlertWindow {
    Q_OBJECT

public:
    // The most of an item's value a window shows (more than a popup or a
    // sticky window can hold on a screen); a longer value ends in "…".
    static constexpr qsizetype kMaxShownValueLength = 4096;

    // Scales a popup's dwell; 0 or less means 1.
    qint16 TimeMultiplier = 0;

    // The alert window interface.
    void AddItem(const QString& sName, const QString& sValue, int iPosition) override;
    int numberOfItems() const override;
    void SetTitle(const QString& sTitle) override;
    void SetLastUpdate(const QDateTime& dLastUpdate) override;
    void SetGoURL(const QString& sURL) override;
    QString SetLogo(const QString& sLoadFilename, const QString& sSaveFilename = {},
                    bool bReturnCRC32 = false) override;
    // A window that was never started is put away by its owner.
    void Close() override;

    QString GetTitle() const { return sTitle; }
    QDateTime GetLastUpdate() const { return dLastUpdate; }
    // The last update as the window shows it, in the desktop's date format.
    QString LastUpdateText() const;
    QString GetGoURL() const { return sGoURL; }
    void SetExtraText(const QString& sText) { sExtraText = sText; }
    QString GetExtraText() const { return sExtraText; }
    void SetSponsor(const QString& sLoadFilename);
    QImage LogoPicture() const;
    void SetLogoPicture(const QImage& oPicture);
    // In the order shown, as they were added (tabs removed).
    QList<AlertItem> Items() const;

    virtual bool IsSticky() const = 0;
    // Lays the window out and shows it; from here on the window owns itself.
    virtual void animate() = 0;
    // Opens the alert's address in the browser and closes the window.
    virtual void goURL() = 0;

    QNetworkAccessManager& Transfer() const { return oTransfer; }
    // Where the program's popups go; every window of one program shares it.
    PopupPlacement& Placement() const { return oPlacement; }

protected:
    AlertWindowBase(QNetworkAccessManager& oTransfer, PopupPlacement& oPlacement, const QSize& oLogoTwips,
                    Qt::WindowFlags flags);

    virtual void TitleChanged() = 0;
    // A mouse button came up over the window or one of its parts.
    virtual void ContentClicked(Qt::MouseButton button) = 0;

    // Every part of the window reports its clicks (call once the parts exist).
    void WatchClicks(const QList<QWidget*>& cExcept = {});
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    // The shared steps of the layout, in twips: the pictures' demand on the
    // width, the sponsor and extra text above the grid, and the grid itself.
    struct ContentLayout {
        int lPicturesWidth = 0;  // widest picture box + its margins
        int lExtraTextWidth = 0; // 0 when there is none
        int lGridTop = 0;
        int lGridWidth = 0;
        int lGridHeight = 0;
    };
    ContentLayout LayoutContent(int lExtraTextLeft);
    // Places the grid, in twips.
    void PlaceGrid(int lTop, int lWidth, int lHeight);

    static constexpr int kGridLeft = 120;

    QNetworkAccessManager& oTransfer;
    PopupPlacement& oPlacement;
    PictureBoxWidget* picLogo;
    PictureBoxWidget* picSponsor;
    QLabel* lblExtraText;
    AlertItemsGrid* flxGrid;
    // Half the screen width, fixed when the window is made.
    int iMaxWidth;
    bool bHasSponsor = false;
    QString sTitle;
    QString sGoURL;
    QString sExtraText;
    QDateTime dLastUpdate;

private:
    QList<QWidget*> cNotClickable;
};

// Hands a filled window over to itself and starts it.
void StartAlertWindow(std::unique_ptr<AlertWindowBase> oWindow);
