#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>

#include <functional>

class LWindowButton;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The toolkit's message dialog: icon and window title on top, a title, a
// message, optional content widgets, and a row of buttons. exec() returns the
// index of the button that closed the dialog, or -1 when it was closed
// otherwise (Escape, the close button, close()). The dialog is laid out at
// every change, so its size is right before it is shown (callers centre it
// with its rect()). It never deletes itself.
class LDialog : public QDialog
{
    Q_OBJECT
public:
    enum ButtonType
    {
        ButtonNormal = 0,
        ButtonWarning = 1,
        ButtonRecommend = 2
    };
    Q_ENUM(ButtonType)

    // Picks a button for exec() without a user: return a button index to
    // click it, or -1 to close the dialog. Asked again while the dialog stays
    // open after a click. Meant for tests; an empty function removes it.
    using TestResponder = std::function<int(LDialog*)>;
    static void setTestResponder(const TestResponder& responder);

    explicit LDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    LDialog(const QString& title, const QString& message, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString message() const { return m_message; }
    void setMessage(const QString& message);
    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon& icon);

    // Returns the new button's index.
    int addButton(const QString& text, bool isDefault = false, ButtonType type = ButtonNormal);
    void addButtons(const QStringList& texts);
    void removeButton(int index);
    void clearButtons();
    int buttonCount() const { return m_buttons.size(); }
    QAbstractButton* getButton(int index) const;
    QString buttonText(int index) const;
    ButtonType buttonType(int index) const;
    int defaultButtonIndex() const;

    // Whether a click on any button closes the dialog (the default).
    void setOnButtonClickedClose(bool close);
    bool onButtonClickedClose() const { return m_closeOnClick; }

    // Space between the title, the message and the content widgets.
    void setSpacing(int spacing);
    int spacing() const;
    void addContent(QWidget* widget, Qt::Alignment alignment = Qt::Alignment());
    void insertContent(int index, QWidget* widget, Qt::Alignment alignment = Qt::Alignment());
    void removeContent(QWidget* widget, bool isDelete = true);
    QList<QWidget*> contents() const;

    // The button that closed the dialog last, -1 when none did.
    int clickedButtonIndex() const { return m_clickedIndex; }

    int exec() override;
    void setVisible(bool visible) override;

signals:
    void buttonClicked(int index, const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Button
    {
        QAbstractButton* widget;
        ButtonType type;
    };

    void onButtonClicked(QAbstractButton* button);
    void consultResponder(int round);
    void applySizeMode();
    void relayout();
    void updateTexts();

    QLabel* m_iconLabel;
    QLabel* m_windowTitleLabel;
    LWindowButton* m_closeButton;
    QLabel* m_titleLabel;
    QLabel* m_messageLabel;
    QVBoxLayout* m_contentLayout;
    QHBoxLayout* m_buttonLayout;
    QHBoxLayout* m_topLayout;
    QList<Button> m_buttons;
    QList<QWidget*> m_contents;
    QString m_title;
    QString m_message;
    QIcon m_icon;
    bool m_closeOnClick = true;
    int m_clickedIndex = -1;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
