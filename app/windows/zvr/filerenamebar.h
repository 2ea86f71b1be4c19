#pragma once

#include <QWidget>

class LLineEdit;
class QPushButton;

// The bar over the file list that renames the selected files to one base
// name and a running number. It keeps the base name clean as it is typed:
// short enough that the number and suffix still fit in a file name, and
// without characters a file name must not hold.
class FileRenameBar : public QWidget
{
    Q_OBJECT

public:
    explicit FileRenameBar(QWidget* parent = nullptr);

    // The longest file name the file systems take, in bytes.
    static constexpr int kMaxFileNameBytes = 255;
    // The longest number ("-2147483648") and "." with the longest listed suffix ("tiff", "jpeg").
    static constexpr int kMaxNumberAndSuffixBytes = 11 + 1 + 4;
    // The longest base name in bytes of the local 8-bit encoding.
    static constexpr int kMaxNameBytes = kMaxFileNameBytes - kMaxNumberAndSuffixBytes;
    // text without leading blanks and without the characters a base name must
    // not hold, cut to kMaxNameBytes.
    static QString cleanName(const QString& text);
    // The base name the files get: the field's text, trimmed.
    QString baseName() const;

    void showBar();
    void hideBar();
    bool isShown() const;

    QSize minimumSizeHint() const override;

    LLineEdit* fileNameText = nullptr;
    LLineEdit* fileNameNoText = nullptr;
    QPushButton* cancelRenameBtn = nullptr;
    QPushButton* renameBtn = nullptr;

public slots:
    void slotFileNameTextChanged(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    // The bar's width (preferred, or least) with the fields at these widths.
    int widthWithFields(int nameWidth, int numberWidth, bool least) const;
    // Gives the fields the widths the bar's width leaves them.
    void fitFields();
};
