#pragma once

#include <QLabel>

// QLabel that can shorten its text to the space it has. The elision happens
// only when painting: text() always returns the whole text.
class LLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit LLabel(const QString& text, QWidget* parent = nullptr,
                    Qt::WindowFlags flags = Qt::WindowFlags());

    Qt::TextElideMode elideMode() const { return m_elideMode; }
    // Qt::ElideNone (the default) paints like QLabel.
    void setElideMode(Qt::TextElideMode mode);

    // The text as it is painted at the current width.
    QString displayedText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool elides() const;

    Qt::TextElideMode m_elideMode = Qt::ElideNone;
};
