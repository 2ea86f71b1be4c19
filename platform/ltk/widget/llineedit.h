#pragma once

#include <QLineEdit>

// The toolkit's text field: a rounded field that shows an accent ring while it
// has the focus, and can show a warning state for input it refuses.
class LLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit LLineEdit(QWidget* parent = nullptr);
    explicit LLineEdit(const QString& text, QWidget* parent = nullptr);

    // The field is the line edit itself; offered for code written against
    // composite fields.
    QLineEdit* lineEdit() { return this; }

    bool isAlert() const { return m_alert; }
    // Draws the field with a warning-coloured ring until cleared.
    void setAlert(bool alert);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_alert = false;
};
