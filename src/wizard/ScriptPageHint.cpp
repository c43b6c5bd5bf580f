/*
 * A yellow note frame holding a wrapped plain-text label with a button beside it; clicking the
 * button only emits runScriptsRequested, so whoever owns the note does the actual work. HeightFor
 * lets that owner size the frame for a given width before laying it out.
 */
#include "ScriptPageHint.h"

#include "ScreenTwips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ScriptPageHint::ScriptPageHint(QWidget* pParent) : QFrame(pParent)
{
    setObjectName(QStringLiteral("fraScriptHint"));
    setFrameShape(QFrame::StyledPanel);
    // A pale yellow, as notes are drawn: it stands out from the page text.
    setAutoFillBackground(true);
    QPalette oPalette = palette();
    oPalette.setColor(QPalette::Window, QColor(0xFF, 0xF8, 0xD6));
    setPalette(oPalette);

    lblHint = new QLabel(
        QStringLiteral("This page builds its content with scripts: what you see in a browser is not in it as "
                       "it was downloaded. Orvane can run the page's scripts before reading it."),
        this);
    lblHint->setObjectName(QStringLiteral("lblScriptHint"));
    lblHint->setTextFormat(Qt::PlainText);
    lblHint->setWordWrap(true);
    cmdRunScripts = new QPushButton(QStringLiteral("&Run the page's scripts"), this);
    cmdRunScripts->setObjectName(QStringLiteral("cmdRunScripts"));
    cmdRunScripts->setAutoDefault(false);
    // The button's clicked is chained straight to the signal: the note itself changes nothing.
    connect(cmdRunScripts, &QPushButton::clicked, this, &ScriptPageHint::runScriptsRequested);

    auto* pLayout = new QHBoxLayout(this);
    // 90 twips, turned into pixels for the screen, on all four sides.
    const int lMargin = TwipsToPixelsX(90);
    pLayout->setContentsMargins(lMargin, lMargin, lMargin, lMargin);
    // Stretch 1 gives the label all the spare width; the button keeps its own size.
    pLayout->addWidget(lblHint, 1);
    pLayout->addWidget(cmdRunScripts, 0, Qt::AlignVCenter);
}

int ScriptPageHint::HeightFor(int lWidth) const
{
    // QLayout::heightForWidth gives -1 when the layout has no height-for-width. The max then falls
    // back to the minimum height and never returns less than it.
    return std::max(layout()->minimumSize().height(), layout()->heightForWidth(lWidth));
}
