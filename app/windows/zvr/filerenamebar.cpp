#include "filerenamebar.h"

#include "filelistlogging.h"

#include <lfontsizemanager.h>
#include <llabel.h>
#include <llineedit.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace {
constexpr int kShownHeight = 56;
// The fields' widths where the window has the room, and the least they
// shrink to in a narrow window: a few characters beside the clear button.
constexpr int kNameWidth = 140;
constexpr int kNumberWidth = 120;
constexpr int kLeastNameWidth = 100;
constexpr int kLeastNumberWidth = 64;

// A label keeps its usual width where its text fits and grows where a
// language needs more.
void fitLabel(LLabel* label, int usual)
{
    label->setFixedWidth(std::max(usual, label->sizeHint().width()));
}
} // namespace

FileRenameBar::FileRenameBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(0);
    hide();

    auto* layout = new QHBoxLayout(this);
    auto* nameLabel = new LLabel(tr("File name"), this);
    fitLabel(nameLabel, 66);
    fileNameText = new LLineEdit(this);
    fileNameText->setFixedSize(kNameWidth, 36);
    auto* startLabel = new LLabel(tr("Start at"), this);
    fitLabel(startLabel, 42);
    fileNameNoText = new LLineEdit(QStringLiteral("1"), this);
    fileNameNoText->setFixedSize(kNumberWidth, 36);
    auto* tipLabel = new LLabel(tr("Tips: Sort by selected file order"), this);
    // The tip gives way once the fields have: shortened, whole in its tool tip.
    tipLabel->setElideMode(Qt::ElideRight);
    tipLabel->setToolTip(tipLabel->text());
    LFontSizeManager::instance()->bind(tipLabel, LFontSizeManager::T8);
    cancelRenameBtn = new QPushButton(tr("Cancel"), this);
    cancelRenameBtn->setFixedSize(73, 36);
    renameBtn = new QPushButton(tr("Rename"), this);
    renameBtn->setFixedSize(101, 36);
    renameBtn->setEnabled(false);

    for (QWidget* widget : {static_cast<QWidget*>(nameLabel), static_cast<QWidget*>(fileNameText),
                            static_cast<QWidget*>(startLabel), static_cast<QWidget*>(fileNameNoText),
                            static_cast<QWidget*>(tipLabel)}) {
        layout->addWidget(widget, 0, Qt::AlignLeft);
    }
    layout->addStretch();
    layout->addWidget(cancelRenameBtn);
    layout->addWidget(renameBtn);

    connect(fileNameText, SIGNAL(textChanged(const QString&)), this,
            SLOT(slotFileNameTextChanged(const QString&)));
}

int FileRenameBar::widthWithFields(int nameWidth, int numberWidth, bool least) const
{
    const QSize total = least ? layout()->minimumSize() : layout()->sizeHint();
    return total.width() - fileNameText->minimumWidth() - fileNameNoText->minimumWidth() + nameWidth +
           numberWidth;
}

void FileRenameBar::fitFields()
{
    // In a narrow window the labels and buttons stay whole and the fields
    // give up their room first, each in proportion to what it can spare.
    const int lacking = std::max(0, widthWithFields(kNameWidth, kNumberWidth, false) - width());
    const int nameSpare = kNameWidth - kLeastNameWidth;
    const int numberSpare = kNumberWidth - kLeastNumberWidth;
    const int shrink = std::min(lacking, nameSpare + numberSpare);
    const int nameShrink = shrink * nameSpare / (nameSpare + numberSpare);
    const int nameWidth = kNameWidth - nameShrink;
    const int numberWidth = kNumberWidth - (shrink - nameShrink);
    if (fileNameText->minimumWidth() != nameWidth) {
        fileNameText->setFixedWidth(nameWidth);
    }
    if (fileNameNoText->minimumWidth() != numberWidth) {
        fileNameNoText->setFixedWidth(numberWidth);
    }
}

QSize FileRenameBar::minimumSizeHint() const
{
    QSize hint = QWidget::minimumSizeHint();
    hint.setWidth(widthWithFields(kLeastNameWidth, kLeastNumberWidth, true));
    return hint;
}

bool FileRenameBar::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A new width, or a text that grew with the font of a size mode.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
        fitFields();
    }
    return handled;
}

QString FileRenameBar::cleanName(const QString& text)
{
    static const QRegularExpression forbidden(QStringLiteral("[</:>*?|;,+=]"));
    static const QRegularExpression leadingBlanks(QStringLiteral("^\\s+"));
    // Blanks at the end stay while typing, so that a name of several words
    // can be typed; the name is trimmed when the files are renamed.
    QString name = text;
    name.remove(leadingBlanks);
    name.remove(forbidden);
    for (const QChar c :
         {QLatin1Char('\''), QLatin1Char('"'), QLatin1Char('\\'), QLatin1Char('['), QLatin1Char(']')}) {
        name.remove(c);
    }
    const int chars = name.size();
    const int bytes = name.toLocal8Bit().size();
    if (bytes > kMaxNameBytes) {
        name = name.left(int(qint64(kMaxNameBytes) * chars / bytes));
        qCWarning(lcFileList) << "rename's newName," << name;
    }
    return name;
}

QString FileRenameBar::baseName() const
{
    return fileNameText->text().trimmed();
}

void FileRenameBar::slotFileNameTextChanged(const QString& text)
{
    const QString name = cleanName(text);
    if (name != text) {
        // Keep the cursor where the user was typing; the change runs this
        // slot once more, with the clean text.
        const int cursor = qMax(0, fileNameText->cursorPosition() - (text.size() - name.size()));
        fileNameText->setText(name);
        fileNameText->setCursorPosition(qMin(cursor, name.size()));
        return;
    }
    renameBtn->setEnabled(!baseName().isEmpty());
}

void FileRenameBar::showBar()
{
    setFixedHeight(kShownHeight);
    show();
    fileNameText->setFocus();
}

void FileRenameBar::hideBar()
{
    setFixedHeight(0);
    hide();
}

bool FileRenameBar::isShown() const
{
    return height() > 0 && !isHidden();
}
