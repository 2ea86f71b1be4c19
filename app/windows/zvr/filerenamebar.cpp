#include "filerenamebar.h"

#include "filelistlogging.h"

#include <lfontsizemanager.h>
#include <llabel.h>
#include <llineedit.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace {
constexpr int kShownHeight = 56;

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
    fileNameText->setFixedSize(140, 36);
    auto* startLabel = new LLabel(tr("Start at"), this);
    fitLabel(startLabel, 42);
    fileNameNoText = new LLineEdit(QStringLiteral("1"), this);
    fileNameNoText->setFixedSize(120, 36);
    auto* tipLabel = new LLabel(tr("Tips: Sort by selected file order"), this);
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
