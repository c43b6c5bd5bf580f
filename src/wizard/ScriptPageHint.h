#pragma once

// The item editor's note over a downloaded page that its scripts build: the
// text the user wants to mark is not in it yet. One button ticks the URL
// option that runs the page's scripts and downloads the page again.

#include <QFrame>

class QLabel;
class QPushButton;

class ScriptPageHint : public QFrame {
    Q_OBJECT

public:
    explicit ScriptPageHint(QWidget* pParent);

    // The height it takes at a width, in pixels.
    int HeightFor(int lWidth) const;

signals:
    void runScriptsRequested();

private:
    QLabel* lblHint;
    QPushButton* cmdRunScripts;
};
