#pragma once

// The about box: the product's name, version and copyright, the logo, and a
// link to the maker's home page.

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT

public:
    // fnGoHomePage opens the maker's home page (the main window's
    // GoHomePage); the link does nothing without one. The box does not
    // delete itself: run it with exec() or give it Qt::WA_DeleteOnClose.
    explicit frmAbout(std::function<void()> fnGoHomePage, QWidget* pOwner = nullptr);
    ~frmAbout() override;

    // The logo file the box shows: "logo-orvane.gif" among the program's
    // files; empty when it is missing.
    static QString LogoPath();

protected:
    bool event(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void BuildWindow();
    void LoadLogo();

    std::function<void()> fnGoHomePage;
    bool bPlaced = false;

    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblCopyright;
    QLabel* lblRights;
    QLabel* imgHomePage;
    QLabel* lblHomePage;
    QLabel* picHere;
    QPushButton* cmdOk;
    QLineEdit* txt1;
};
