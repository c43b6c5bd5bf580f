#pragma once

#include <QLabel>

// A caption that shows its "&" the way a button does: the letter after it
// underlined, "&&" as one "&". The text itself stays as given.
class MnemonicLabel : public QLabel {
    Q_OBJECT

public:
    explicit MnemonicLabel(const QString& sText, QWidget* pParent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    int DrawFlags() const;
};

// A caption that acts like a web link: blue, underlined, a pointing hand,
// and clicked() when the left button is released over it.
class LinkLabel : public MnemonicLabel {
    Q_OBJECT

public:
    explicit LinkLabel(const QString& sText, QWidget* pParent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
};
