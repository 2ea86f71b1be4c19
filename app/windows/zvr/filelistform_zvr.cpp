/*
 * Shows the scan folder as rows of a QStandardItemModel behind a sorting proxy, drawn by an icon
 * view or a detail table in a stacked layout that also holds an empty page. Each listing is read
 * by listScanFolder on a pool thread; listingFinished hands it to applyListing, which either
 * rebuilds every row or reconciles the rows name by name, matching renamed files by inode, time
 * and size. Thumbnails for the rows in sight are asked of a PicThread through the queued SignalPic
 * and come back in SlotSetPic, while m_thumbnailOrder keeps the thumbnailed names oldest first and
 * limits how many stay decoded. m_itemsByName maps each file's local name to its name-column item,
 * and every row change must keep it and m_thumbnailOrder in step. Folder notices, menu actions and
 * the rename bar all lead back to a new listing or to single-row updates.
 */
#include "filelistform_zvr.h"

#include "desktoplauncher.h"
#include "drawinterface/drawinterface.h"
#include "filelistitem.h"
#include "filelistloader.h"
#include "filelistlogging.h"
#include "fileoperations.h"
#include "filerenamebar.h"
#include "helper/filesystemwatcher.h"
#include "helper/globalhelper.h"
#include "helper/localpath.h"
#include "listview/listviewitemdata.h"
#include "listview/picitemdelegate.h"
#include "listview/tableitemdelegate.h"
#include "thread/picthread.h"

#include <ldialog.h>
#include <lfileiconprovider.h>
#include <lfontsizemanager.h>
#include <llabel.h>
#include <llineedit.h>
#include <llistview.h>
#include <lmessagemanager.h>
#include <lslider.h>

#include <QAction>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>

namespace {
// Settings group that holds the keys "sort", "sortType" and "iconList".
const QString kSetGroup = QStringLiteral("set");
// Display mode setting: 0 shows the icon view, any other value the detail table.
const QString kIconListKey = QStringLiteral("iconList");
const QString kWarnIcon = QStringLiteral(":/img/dialogWarnIcon.svg");
const QString kDrawService = QStringLiteral("com.lumetra.Draw");
const QString kDrawPath = QStringLiteral("/com/lumetra/Draw");
// Side of the pixmap made from the type icon when a thumbnail reply carries no image.
constexpr int kThumbnailSide = 200;
constexpr int kSliderMin = 160;
constexpr int kSliderMax = 260;
// The slider's start value, also the first cell edge given to PicItemDelegate.
constexpr int kSliderValue = 194;
// Taken off the slider value in compact mode, so the start value of 194 gives 154 pixel cells.
constexpr int kCompactShrink = 40;
// The spacer label and the slider share this width, so the count label stretched between them sits
// in the middle of the bar.
constexpr int kBarWidth = 130;

int cellEdge(int sliderValue)
{
    return GlobalHelper::isCompactModeLTK() ? sliderValue - kCompactShrink : sliderValue;
}

// Runs on a pool thread through QtConcurrent; its result is read back in listingFinished.
FileListListing listScanFolder()
{
    // The scan folder and the sort settings are read here too, on the worker:
    // each is a file read, and the scan folder may have to be created.
    const QString folder = GlobalHelper::getScanFolder();
    const int sort = GlobalHelper::readSettingInt(kSetGroup, QStringLiteral("sort"));
    const int sortType = GlobalHelper::readSettingInt(kSetGroup, QStringLiteral("sortType"));
    return FileListLoader::load(folder, sort, sortType);
}
} // namespace

// initConnection and initMenu use widgets made by initUI, and linkPicThread needs the PicThread
// made in initConnection, so this order must be kept.
FileListForm_ZVR::FileListForm_ZVR(QWidget* parent) : QWidget(parent)
{
    registerListViewItemDataTypes();
    // The request signal carries QList<QString>; registering the name lets
    // connections made by signature queue it too.
    qRegisterMetaType<QList<QString>>("QList<QString>");
    setupUi();
    initUI();
    initConnection();
    initMenu();
    initFileSystemWater();
    m_launcher = new DesktopLauncher(this);
    connect(m_launcher, &DesktopLauncher::openFailed, this, [this](const QByteArray& path, const QString&) {
        // A trailing slash marks the request made by slotMenuOpenFolder, so the notice speaks of
        // the file manager.
        if (path.endsWith('/')) {
            showNotice(tr("No file manager is available"));
        } else {
            showNotice(tr("No application is available to open \"%1\"")
                           .arg(LocalPath::text(LocalPath::fileName(path))));
        }
    });
    // Also brings up the pool thread the listings run on, before the first is asked for.
    QtConcurrent::run(&FileListLoader::prepareTypes);
}

FileListForm_ZVR::~FileListForm_ZVR()
{
    // The links are cut before the thread is stopped and deleted, so no request or reply is queued
    // to an object that is going away.
    linkPicThread(false);
    m_PicThread->stop();
    delete m_PicThread;
}

void FileListForm_ZVR::setupUi()
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("FileListForm_ZVR"));
    }
    resize(400, 300);
    setWindowTitle(QString());
}

void FileListForm_ZVR::initUI()
{
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    // The bar's child widgets are kept in members so that initConnection and the rename slots can
    // reach them.
    renameWidget = new FileRenameBar(this);
    fileNameText = renameWidget->fileNameText;
    fileNameNoText = renameWidget->fileNameNoText;
    cancelRenameBtn = renameWidget->cancelRenameBtn;
    renameBtn = renameWidget->renameBtn;
    pageLayout->addWidget(renameWidget);

    auto* stackHolder = new QWidget(this);
    winStackedLayout = new QStackedLayout(stackHolder);
    winStackedLayout->setContentsMargins(0, 0, 0, 0);

    auto* emptyPage = new QWidget(stackHolder);
    auto* emptyLayout = new QVBoxLayout(emptyPage);
    auto* emptyTitle = new LLabel(tr("No scanned images"), emptyPage);
    emptyTitle->setAlignment(Qt::AlignCenter);
    LFontSizeManager::instance()->bind(emptyTitle, LFontSizeManager::T5, 500);
    auto* emptyHint = new LLabel(tr("Click Scan button to start"), emptyPage);
    emptyHint->setAlignment(Qt::AlignCenter);
    LFontSizeManager::instance()->bind(emptyHint, LFontSizeManager::T7);
    emptyLayout->addStretch();
    emptyLayout->addWidget(emptyTitle);
    emptyLayout->addWidget(emptyHint);
    emptyLayout->addStretch();

    // One row per file with ColumnCount columns; the proxy sorts by SortRole, not by the shown
    // text.
    picViewModel = new QStandardItemModel(0, ColumnCount, this);
    picViewModel->setHorizontalHeaderLabels({tr("Name"), tr("Time Modified"), tr("Type"), tr("Size")});
    picViewProxyModel = new QSortFilterProxyModel(this);
    picViewProxyModel->setSourceModel(picViewModel);
    picViewProxyModel->setFilterKeyColumn(0);
    picViewProxyModel->setSortRole(SortRole);
    // Rows added or changed later are sorted into place without another sort call.
    picViewProxyModel->setDynamicSortFilter(true);
    picViewProxyModel->sort(m_SortColumn, m_SortOrder);

    // The icon view shows the proxy's first column only; getListSelectedFile relies on this.
    fileListView = new LListView(stackHolder);
    fileListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileListView->setViewMode(QListView::IconMode);
    fileListView->setResizeMode(QListView::Adjust);
    fileListView->setMovement(QListView::Static);
    fileListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Every cell has the delegate's one size; saying so keeps the layout of
    // thousands of files linear and cheap.
    fileListView->setUniformItemSizes(true);
    // Laid out in batches, the first screen is painted before the rest of a
    // large folder is placed, and the page stays responsive meanwhile.
    fileListView->setLayoutMode(QListView::Batched);
    fileListView->setBatchSize(200);
    fileListView->setModel(picViewProxyModel);
    // The delegate sizes each cell from the static PicItemDelegate::nItemWH, set below and by the
    // slider.
    fileListView->setItemDelegate(new PicItemDelegate(fileListView));

    fileTableView = new QTableView(stackHolder);
    fileTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileTableView->setFrameShape(QFrame::NoFrame);
    fileTableView->setShowGrid(false);
    fileTableView->setAlternatingRowColors(true);
    fileTableView->verticalHeader()->hide();
    fileTableView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The thumbnail request reads the scroll bar in pixels.
    fileTableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* header = fileTableView->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Stretch);
    fileTableView->setModel(picViewProxyModel);
    fileTableView->setItemDelegate(new TableItemDelegate(fileTableView));
    // Enabling sorting sorts by the header's indicator, which starts descending.
    header->setSortIndicator(m_SortColumn, m_SortOrder);
    fileTableView->setSortingEnabled(true);

    // The order of adding sets the page indexes, which must match EmptyPage, IconPage and
    // DetailPage.
    winStackedLayout->addWidget(emptyPage);
    winStackedLayout->addWidget(fileListView);
    winStackedLayout->addWidget(fileTableView);
    pageLayout->addWidget(stackHolder, 1);

    auto* statusArea = new QGridLayout();
    statusArea->setSpacing(0);
    statusArea->setContentsMargins(0, 0, 0, 0);
    statusBarLbl = new LLabel(this);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(30);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setSpacing(0);
    barLayout->setContentsMargins(0, 0, 0, 0);
    nullLbl = new LLabel(bar);
    nullLbl->setFixedWidth(kBarWidth);
    nullLbl->setStyleSheet(QStringLiteral("QLabel{background:transparent;}"));
    fileCountLbl = new LLabel(bar);
    fileCountLbl->setAlignment(Qt::AlignCenter);
    LFontSizeManager::instance()->bind(fileCountLbl, LFontSizeManager::T8);
    picItemSlider = new LSlider(Qt::Horizontal, bar);
    picItemSlider->setFixedWidth(kBarWidth);
    picItemSlider->setRange(kSliderMin, kSliderMax);
    picItemSlider->setValue(kSliderValue);
    picItemSlider->setPageStep(10);
    barLayout->addWidget(nullLbl, 0, Qt::AlignRight | Qt::AlignVCenter);
    barLayout->addWidget(fileCountLbl, 1);
    barLayout->addWidget(picItemSlider, 0, Qt::AlignRight | Qt::AlignVCenter);
    statusArea->addWidget(statusBarLbl, 0, 0);
    // The status label and the bar share one grid cell; raising the bar keeps the count and slider
    // drawn over the label.
    statusArea->addWidget(bar, 0, 0);
    bar->raise();
    pageLayout->addLayout(statusArea);
    // Set before the first layout so cells start at the slider's value.
    PicItemDelegate::nItemWH = cellEdge(kSliderValue);

    // Also fires when the dynamic sort reorders rows, not only on a header click; slotSortChanged
    // tells these apart.
    connect(picViewProxyModel, &QSortFilterProxyModel::layoutChanged, this,
            &FileListForm_ZVR::slotSortChanged, Qt::DirectConnection);
    connect(picItemSlider, &LSlider::valueChanged, this, &FileListForm_ZVR::slotSliderValueChanged);

    // One watcher serves every listing; m_listingPending makes sure it watches only one future at
    // a time.
    m_listingWatcher = new QFutureWatcher<FileListListing>(this);
    connect(m_listingWatcher, &QFutureWatcher<FileListListing>::finished, this,
            &FileListForm_ZVR::listingFinished);
    // Until the first listing arrives the page shows the empty view.
    winStackedLayout->setCurrentIndex(EmptyPage);
}

void FileListForm_ZVR::initConnection()
{
    connect(fileListView, SIGNAL(customContextMenuRequested(QPoint)), this,
            SLOT(slotListViewContextMenu(QPoint)));
    connect(fileTableView, SIGNAL(customContextMenuRequested(QPoint)), this,
            SLOT(slotTableViewContextMenu(QPoint)));
    connect(fileListView, SIGNAL(doubleClicked(const QModelIndex)), this,
            SLOT(slotListDoubleClicked(const QModelIndex)));
    connect(fileTableView, SIGNAL(doubleClicked(const QModelIndex)), this,
            SLOT(slotListDoubleClicked(const QModelIndex)));
    connect(cancelRenameBtn, SIGNAL(clicked()), this, SLOT(slotCancelRenameBtnClicked()));
    connect(renameBtn, SIGNAL(clicked()), this, SLOT(slotRenameBtnClicked()));

    // Scrolling asks for the thumbnails of the rows that come into sight.
    connect(fileListView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &FileListForm_ZVR::slotPaintListPic);
    connect(fileTableView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &FileListForm_ZVR::slotPaintTablePic);

    // Made without a parent; the destructor stops and deletes it.
    m_PicThread = new PicThread();
    linkPicThread(true);
    m_PicThread->start(QThread::InheritPriority);
}

void FileListForm_ZVR::initMenu()
{
    // The object names are the keys slotListActionTriger dispatches on, so a name changed here
    // must change there too.
    auto makeAction = [this](const QString& text, const char* name) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    openAction = makeAction(tr("Open"), "openAction");
    editAction = makeAction(tr("Edit"), "editAction");
    exportAction = makeAction(tr("Export"), "exportAction");
    renameAction = makeAction(tr("Rename"), "renameAction");
    displayInFileManagerAction = makeAction(tr("Display in file manager"), "displayInFileManagerAction");
    combinePDFAction = makeAction(tr("Combine into PDF"), "combinePDFAction");
    combineOFDAction = makeAction(tr("Combine into OFD"), "combineOFDAction");
    attachToEMailAction = makeAction(tr("Attach to mail"), "attachToEMailAction");
    deleteAction = makeAction(tr("Delete"), "deleteAction");
    showType_iconAction = makeAction(tr("Icon"), "showType_iconAction");
    showType_iconAction->setCheckable(true);
    showType_listAction = makeAction(tr("List"), "showType_listAction");
    showType_listAction->setCheckable(true);
    selectAllAction = makeAction(tr("Select all"), "selectAllAction");
    createFolderAction = makeAction(tr("New folder"), "createFolderAction");

    // listMenu is shown for a click on a file, listMenu2 for a click on empty space.
    listMenu = new QMenu(this);
    listMenu->addActions({openAction, editAction, exportAction, renameAction});
    listMenu->addSeparator();
    listMenu->addActions(
        {displayInFileManagerAction, combinePDFAction, combineOFDAction, attachToEMailAction});
    listMenu->addSeparator();
    listMenu->addAction(deleteAction);

    listMenu2 = new QMenu(this);
    showTypeMenu = new QMenu(tr("Display as"), listMenu2);
    showTypeMenu->addActions({showType_iconAction, showType_listAction});
    listMenu2->addMenu(showTypeMenu);
    listMenu2->addAction(selectAllAction);

    connect(listMenu, SIGNAL(triggered(QAction*)), this, SLOT(slotListActionTriger(QAction*)));
    connect(listMenu2, SIGNAL(triggered(QAction*)), this, SLOT(slotListActionTriger(QAction*)));
    // slotListActionTriger ignores the display-mode actions, since none of them is in its handler
    // table; this connection handles them.
    connect(showTypeMenu, SIGNAL(triggered(QAction*)), this, SLOT(slotShowTypeActionTriger(QAction*)));
}

// ---- listing and rows

QString FileListForm_ZVR::readableFilesize(unsigned long long filesize)
{
    // Example: 1536 bytes is divided once, giving "1.50KB"; 1023 bytes stays "1023B". Past PB the
    // loop stops, so larger sizes are still shown in PB.
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    if (filesize < 1024) {
        return QString::number(filesize) + QLatin1String(units[0]);
    }
    double value = double(filesize);
    int unit = 0;
    while (value >= 1024 && unit < 5) {
        value /= 1024;
        ++unit;
    }
    return QString::number(value, 'f', 2) + QLatin1String(units[unit]);
}

void FileListForm_ZVR::slotRefreshData()
{
    // A rebuild redraws every row, even when the folder's files have not changed.
    startListing(ListingUse::Rebuild);
}

void FileListForm_ZVR::slotViewChange()
{
    startListing(ListingUse::ViewChange);
}

bool FileListForm_ZVR::isLoading() const
{
    // True from the start of a listing until its result has been applied, including any extra
    // listing queued meanwhile.
    return m_listingPending;
}

void FileListForm_ZVR::startListing(ListingUse use)
{
    // A rebuild asked for while a listing runs is not lost to a later view change or notice.
    m_listingUse = std::max(m_listingUse, use);
    if (m_listingPending) {
        // The folder may have changed since that listing began: list it again after.
        m_listingAgain = true;
        return;
    }
    m_listingPending = true;
    // The result is picked up in listingFinished once the watcher reports the future finished.
    m_listingWatcher->setFuture(QtConcurrent::run(listScanFolder));
}

void FileListForm_ZVR::listingFinished()
{
    // The finished result is dropped and the folder is listed once more, however many requests
    // came meanwhile; m_listingUse keeps the strongest use asked for.
    if (m_listingAgain) {
        m_listingAgain = false;
        m_listingWatcher->setFuture(QtConcurrent::run(listScanFolder));
        return;
    }
    // Use and pending flag are reset before applying, so any listing asked for from here on starts
    // a fresh run with its own use.
    const ListingUse use = m_listingUse;
    m_listingUse = ListingUse::Watch;
    m_listingPending = false;
    applyListing(m_listingWatcher->result(), use);
}

void FileListForm_ZVR::applyListing(const FileListListing& listing, ListingUse use)
{
    // A changed scan folder always rebuilds, and old thumbnails are not carried over because
    // keepThumbnails gets false.
    const bool sameFolder = listing.folder == m_folder;
    m_folder = listing.folder;
    // The count is of the files shown: a file of another type is no item of this page.
    setCountText(listing.entries.size());
    // An empty listing clears every row and reports zero rows.
    if (listing.entries.isEmpty()) {
        showEmptyPage();
        emit signalRowsRebuilt(0);
        return;
    }
    // The display mode is read from settings again for anything but a watch notice, and also when
    // a notice leaves the empty page; otherwise the current page stays.
    if (use != ListingUse::Watch || currentPage() == EmptyPage) {
        const int mode = GlobalHelper::readSettingInt(kSetGroup, kIconListKey);
        emit signalFileListShowTypeChanged(mode);
        showDisplayMode(mode);
    }
    // Example: a watch notice in the same folder reconciles; a view change with 10 files listed
    // and 10 rows reconciles, but with 11 listed it rebuilds; a rebuild request always rebuilds.
    const bool rebuild =
        !sameFolder || (use != ListingUse::Watch &&
                        (use == ListingUse::Rebuild || listing.entries.size() != picViewModel->rowCount()));
    if (rebuild) {
        rebuildRows(listing, sameFolder);
        // The thread's links are made again in case setPicThreadState had cut them.
        linkPicThread(true);
        m_PicThread->start();
        emit signalRowsRebuilt(picViewModel->rowCount());
    } else {
        reconcileRows(listing);
    }
    // Either path ends with a thumbnail request for what is now in sight.
    requestSight();
}

void FileListForm_ZVR::setCountText(int count)
{
    // "%n" takes the plural form for the count.
    fileCountLbl->setText(tr("%n item(s)", "", count));
}

QString FileListForm_ZVR::countText() const
{
    return fileCountLbl->text();
}

void FileListForm_ZVR::showDisplayMode(int mode)
{
    const bool icons = mode == 0;
    winStackedLayout->setCurrentIndex(icons ? IconPage : DetailPage);
    showType_iconAction->setChecked(icons);
    showType_listAction->setChecked(!icons);
    // The slider sets the icon cell size, so it and its spacer show only in icon mode.
    nullLbl->setVisible(icons);
    picItemSlider->setVisible(icons);
}

void FileListForm_ZVR::showEmptyPage()
{
    winStackedLayout->setCurrentIndex(EmptyPage);
    // No row of an earlier listing may stay behind the empty page.
    picViewModel->removeRows(0, picViewModel->rowCount());
    // The name map and thumbnail order would otherwise point at deleted items.
    m_itemsByName.clear();
    m_thumbnailOrder.clear();
}

int FileListForm_ZVR::currentPage() const
{
    return winStackedLayout->currentIndex();
}

void FileListForm_ZVR::rebuildRows(const FileListListing& listing, bool keepThumbnails)
{
    // What the rows of unchanged files show is carried over, so a refresh
    // after each scanned page does not decode every thumbnail again.
    struct Kept
    {
        FileListEntry entry;
        QVariant picture;
    };
    QHash<QByteArray, Kept> kept;
    // A copy, since m_thumbnailOrder is cleared below and filled again from it.
    const QList<QByteArray> order = m_thumbnailOrder;
    if (keepThumbnails) {
        for (const QByteArray& name : order) {
            if (auto* item = static_cast<FileListItem*>(itemByName(name))) {
                // Read through QStandardItem's own data, so the stored picture is kept as it is
                // held, whatever FileListItem returns for the role.
                kept.insert(name, {item->entry(), item->QStandardItem::data(Qt::DecorationRole)});
            }
        }
    }
    // The proxy and the views let go of the model while it is refilled, so
    // thousands of rows cost one reset and one sort instead of one each.
    picViewProxyModel->setSourceModel(nullptr);
    picViewModel->removeRows(0, picViewModel->rowCount());
    m_itemsByName.clear();
    m_thumbnailOrder.clear();
    m_itemsByName.reserve(listing.entries.size());
    for (const FileListEntry& entry : listing.entries) {
        const QList<QStandardItem*> row = makeRow(entry);
        // Only the first item of the row is mapped; every lookup by name reaches the row through
        // it.
        m_itemsByName.insert(entry.localName, row.first());
        picViewModel->appendRow(row);
    }
    // Pictures are put back in the old oldest-first order, and only on rows that still hold the
    // same file; a file written anew under its name loses its picture and is asked for again.
    for (const QByteArray& name : order) {
        auto* item = static_cast<FileListItem*>(itemByName(name));
        const auto it = kept.constFind(name);
        if (item != nullptr && it != kept.constEnd() && item->entry().sameFile(it->entry)) {
            item->setData(it->picture, Qt::DecorationRole);
            m_thumbnailOrder.append(name);
        }
    }
    // Reattaching resets the views and sorts all rows once.
    picViewProxyModel->setSourceModel(picViewModel);
}

void FileListForm_ZVR::reconcileRows(const FileListListing& listing)
{
    // Beyond this many rows to add or take away, one rebuild is cheaper than
    // as many single inserts and removals, each of which the sorted proxy follows.
    constexpr int kMostSingleChanges = 200;
    // Each listed local name with its place in the listing.
    QHash<QByteArray, int> listed;
    listed.reserve(listing.entries.size());
    for (int i = 0; i < listing.entries.size(); ++i) {
        listed.insert(listing.entries.at(i).localName, i);
    }
    // A row whose name went may hold the same file under a new name: the
    // file itself (inode, time and size) tells, not the names.
    QVector<FileListItem*> gone;
    QHash<quint64, FileListItem*> goneByInode;
    for (auto it = m_itemsByName.cbegin(); it != m_itemsByName.cend(); ++it) {
        if (!listed.contains(it.key())) {
            auto* item = static_cast<FileListItem*>(it.value());
            gone << item;
            // If two gone rows share an inode, the one inserted last replaces the other, so only
            // that one can be matched as renamed.
            goneByInode.insert(item->entry().inode, item);
        }
    }
    int added = 0;
    for (const FileListEntry& entry : listing.entries) {
        // Counts listed names that have no row yet.
        added += m_itemsByName.contains(entry.localName) ? 0 : 1;
    }
    // Example: 150 rows gone plus 60 new names make 210, more than 200, so the rows are rebuilt,
    // keeping the thumbnails of unchanged files.
    if (gone.size() + added > kMostSingleChanges) {
        rebuildRows(listing, true);
        emit signalRowsRebuilt(picViewModel->rowCount());
        return;
    }
    QVector<FileListEntry> newEntries;
    for (const FileListEntry& entry : listing.entries) {
        auto* item = static_cast<FileListItem*>(itemByName(entry.localName));
        if (item == nullptr) {
            newEntries << entry;
        } else if (!item->entry().sameFile(entry)) {
            // Written anew under the same name: what the row showed is out of date.
            fillRow(item->row(), entry, false);
        }
    }
    for (const FileListEntry& entry : qAsConst(newEntries)) {
        // A new name counts as a renamed row only when inode, modification time and size all match
        // a gone row.
        FileListItem* moved = goneByInode.value(entry.inode, nullptr);
        const bool renamed = moved != nullptr && moved->entry().modified == entry.modified &&
                             moved->entry().size == entry.size;
        if (renamed) {
            // Renamed: the row takes the new name and keeps what it shows.
            goneByInode.remove(entry.inode);
            // Taken out of the gone list so that its row is not removed below.
            gone.removeOne(moved);
            const QByteArray oldName = moved->entry().localName;
            m_itemsByName.remove(oldName);
            // The new name takes the old one's place, so the thumbnail keeps its age in the order.
            const int at = m_thumbnailOrder.indexOf(oldName);
            if (at >= 0) {
                m_thumbnailOrder[at] = entry.localName;
            }
            fillRow(moved->row(), entry, true);
            m_itemsByName.insert(entry.localName, moved);
        } else {
            // A row for a file that is really new; the dynamic sort places it.
            const QList<QStandardItem*> row = makeRow(entry);
            m_itemsByName.insert(entry.localName, row.first());
            picViewModel->appendRow(row);
        }
    }
    // Row numbers are taken before any removal and removed from highest to lowest: removing row 2
    // before row 5 would move row 5 to row 4.
    QVector<int> goneRows;
    for (FileListItem* item : qAsConst(gone)) {
        goneRows << item->row();
    }
    std::sort(goneRows.begin(), goneRows.end(), std::greater<int>());
    for (const int row : goneRows) {
        // The name is read from the item before removeRow deletes it.
        forgetRow(picViewModel->item(row, NameColumn));
        picViewModel->removeRow(row);
    }
}

// Drops the row's name from the map and the thumbnail order; the item itself stays in the model.
void FileListForm_ZVR::forgetRow(QStandardItem* item)
{
    const QByteArray name = static_cast<FileListItem*>(item)->entry().localName;
    m_itemsByName.remove(name);
    m_thumbnailOrder.removeOne(name);
}

QIcon FileListForm_ZVR::typeIcon(const QString& path)
{
    // The provider picks the icon by the suffix alone, so one per suffix is enough.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // Example: "/scans/x.jpg" gives "jpg"; in "/scans.d/readme" the dot comes before the last
    // slash, so the suffix is empty.
    const QString suffix = dot > slash ? path.mid(dot + 1) : QString();
    auto it = m_typeIcons.constFind(suffix);
    if (it == m_typeIcons.constEnd()) {
        // The first file seen with a suffix decides the icon for every later file with that
        // suffix; "JPG" and "jpg" are cached apart.
        it = m_typeIcons.insert(suffix, LFileIconProvider().icon(QFileInfo(path)));
    }
    return it.value();
}

QList<QStandardItem*> FileListForm_ZVR::makeRow(const FileListEntry& entry)
{
    const QIcon icon = typeIcon(entry.path);
    QList<QStandardItem*> row;
    row.reserve(ColumnCount);
    for (int column = 0; column < ColumnCount; ++column) {
        // Only the name column shows the type icon.
        row << new FileListItem(entry, column, column == NameColumn ? icon : QIcon());
    }
    return row;
}

// row is a source model row. With keepIcon false the name column loses its thumbnail and its place
// in the thumbnail order, so a new picture is asked for.
void FileListForm_ZVR::fillRow(int row, const FileListEntry& entry, bool keepIcon)
{
    const QIcon icon = typeIcon(entry.path);
    for (int column = 0; column < ColumnCount; ++column) {
        auto* item = static_cast<FileListItem*>(picViewModel->item(row, column));
        if (column == NameColumn && !keepIcon) {
            // The type icon comes back in place of any thumbnail.
            item->clearThumbnail();
            m_thumbnailOrder.removeOne(item->entry().localName);
        }
        item->setEntry(entry, column == NameColumn ? icon : QIcon());
    }
}

QStandardItem* FileListForm_ZVR::itemByName(const QByteArray& localName) const
{
    // Null when no row holds that name.
    return m_itemsByName.value(localName, nullptr);
}

// ---- thumbnails

FileListForm_ZVR::SightRange FileListForm_ZVR::iconViewSight(int width, int height, int spacing, int itemWH,
                                                             int value, int pageStep)
{
    SightRange range;
    const int line = itemWH + spacing;
    // Guards the division and modulo below against a zero line height.
    if (line <= 0) {
        return range;
    }
    // Example: width 900, spacing 10 and cell 194 give a line of 204 and (900 - 10) / 204 = 4
    // cells per line.
    const int perLine = (width - spacing) / (itemWH + spacing);
    int extra = 0;
    const int offset = value % line;
    // A partly scrolled line counts as one more row in sight, unless less than a tenth of its
    // cells still shows. Example: value 300 leaves an offset of 96, under 174, so extra is 1.
    if (offset > 0 && offset < (itemWH * 9) / 10) {
        extra = 1;
    }
    // A viewport that ends partway through a line adds one more, once the part is over a sixth of
    // a cell: 600 % 204 = 192 > 32.
    if (pageStep % line > itemWH / 6) {
        extra += 1;
    }
    // With height 600: (600 / 204 + 2) * 4 = 16 cells, starting at cell (300 / 204) * 4 = 4.
    range.max = (height / line + extra) * perLine;
    range.now = (value / line) * perLine;
    return range;
}

FileListForm_ZVR::SightRange FileListForm_ZVR::tableViewSight(int height, int rowHeight, int value)
{
    SightRange range;
    // Guards the divisions against a zero row height, as with an empty table.
    if (rowHeight <= 0) {
        return range;
    }
    // value is in pixels because the table scrolls per pixel. Example: value 95 with 30 pixel rows
    // gives row 3, and a height of 400 gives 14 rows in sight.
    range.now = value / rowHeight;
    range.max = height / rowHeight + 1;
    return range;
}

void FileListForm_ZVR::slotPaintListPic(int)
{
    // The row count is in view order; nothing is asked for while there are no rows.
    const int tmax = picViewProxyModel->rowCount();
    if (tmax == 0) {
        return;
    }
    // The scroll bar's page step is the viewport's height once the view has
    // laid out its items; right after a rebuild it has not yet, so the height is read directly.
    const SightRange range = iconViewSight(
        fileListView->width(), fileListView->height(), fileListView->spacing(), PicItemDelegate::nItemWH,
        fileListView->verticalScrollBar()->value(), fileListView->viewport()->height());
    // The end may pass the row count; sightRequest cuts the path list at the last row.
    emit SignalPic(sightRequest(range.now, range.max), range.now, range.now + range.max, tmax);
}

void FileListForm_ZVR::slotPaintTablePic(int)
{
    const int tmax = picViewProxyModel->rowCount();
    if (tmax == 0) {
        return;
    }
    // Every row is taken to be as tall as the first.
    const SightRange range = tableViewSight(fileTableView->height(), fileTableView->rowHeight(0),
                                            fileTableView->verticalScrollBar()->value());
    const QList<QByteArray> paths = sightRequest(range.now, range.max);
    qCDebug(lcFileList) << "FileListForm_ZVR::slotPaintTablePic:" << paths;
    emit SignalPic(paths, range.now, range.now + range.max, tmax);
}

// proxyRow is in the order the views show; the result is the source row's name item.
FileListItem* FileListForm_ZVR::rowItem(int proxyRow) const
{
    const QModelIndex source = picViewProxyModel->mapToSource(picViewProxyModel->index(proxyRow, NameColumn));
    return static_cast<FileListItem*>(picViewModel->item(source.row(), NameColumn));
}

QList<QByteArray> FileListForm_ZVR::sightRequest(int first, int count) const
{
    // Rows that show a current thumbnail are left out (as empty paths, so
    // that every other row keeps its index): each new file of a scan would
    // otherwise have every row in sight decoded again.
    QList<QByteArray> paths;
    // Clamped, so a range past the last row yields fewer paths.
    const int end = std::min(first + count, picViewProxyModel->rowCount());
    for (int i = first; i < end; ++i) {
        const FileListItem* item = rowItem(i);
        paths << (item->hasThumbnail() ? QByteArray() : item->entry().localPath);
    }
    return paths;
}

void FileListForm_ZVR::requestSight()
{
    // Cleared first so that a schedule made after this call posts a new request.
    m_sightRequestPending = false;
    if (currentPage() == IconPage) {
        slotPaintListPic(0);
    } else if (currentPage() == DetailPage) {
        slotPaintTablePic(0);
    }
}

void FileListForm_ZVR::scheduleSightRequest()
{
    // A burst of folder changes brings one request for what is then in sight.
    if (!m_sightRequestPending) {
        m_sightRequestPending = true;
        QTimer::singleShot(0, this, &FileListForm_ZVR::requestSight);
    }
}

void FileListForm_ZVR::SlotSetPic(QImage pix, int num, QByteArray path)
{
    // num is the proxy row the request gave; replies that no longer fit the rows, or arrive while
    // the empty page shows, are dropped.
    if (currentPage() == EmptyPage || num < 0 || num >= picViewProxyModel->rowCount()) {
        return;
    }
    // The reply counts rows as they were when it was asked for; a row that
    // moved or went since then holds another file, and must not get this picture.
    FileListItem* item = rowItem(num);
    if (item == nullptr || item->entry().localPath != path) {
        return;
    }
    // A reply without an image gets the file's type icon at thumbnail size.
    const QPixmap picture = pix.isNull() ? typeIcon(item->entry().path).pixmap(kThumbnailSide, kThumbnailSide)
                                         : QPixmap::fromImage(pix);
    item->setIcon(QIcon(picture));
    rememberThumbnail(item->entry().localName);
}

// Moves the name to the newest end; past kMaxThumbnails the oldest names are dropped and, where
// their rows remain, their pictures cleared and asked for again when next in sight.
void FileListForm_ZVR::rememberThumbnail(const QByteArray& localName)
{
    m_thumbnailOrder.removeOne(localName);
    m_thumbnailOrder.append(localName);
    while (m_thumbnailOrder.size() > kMaxThumbnails) {
        const QByteArray oldest = m_thumbnailOrder.takeFirst();
        if (auto* item = static_cast<FileListItem*>(itemByName(oldest))) {
            item->clearThumbnail();
        }
    }
}

// The connections are kept, so turning on twice makes no second link and turning off cuts exactly
// these. Both run queued: requests and replies go through the event loop, never inside the
// emitting call.
void FileListForm_ZVR::linkPicThread(bool on)
{
    if (on) {
        if (!m_requestLink) {
            m_requestLink = connect(this, &FileListForm_ZVR::SignalPic, m_PicThread, &PicThread::SlotAddPic,
                                    Qt::QueuedConnection);
        }
        if (!m_replyLink) {
            m_replyLink = connect(m_PicThread, &PicThread::SignalSetPicOfFile, this,
                                  &FileListForm_ZVR::SlotSetPic, Qt::QueuedConnection);
        }
    } else {
        disconnect(m_requestLink);
        disconnect(m_replyLink);
        m_requestLink = {};
        m_replyLink = {};
    }
}

// False only cuts the links; the thread is not stopped here.
void FileListForm_ZVR::setPicThreadState(bool running)
{
    linkPicThread(running);
    if (running) {
        m_PicThread->start();
    }
}

void FileListForm_ZVR::slotSliderValueChanged(int value)
{
    // Example: 200 gives 200 pixel cells, or 160 in compact mode.
    PicItemDelegate::nItemWH = cellEdge(value);
    // A fresh delegate makes the view lay its cells out again at the new size.
    QAbstractItemDelegate* old = fileListView->itemDelegate();
    fileListView->setItemDelegate(new PicItemDelegate(fileListView));
    // The old delegate is deleted only once the view holds the new one.
    delete old;
    fileListView->viewport()->update();
    if (currentPage() == IconPage) {
        // A new size changes which cells are in sight; the request is posted once for a run of
        // slider moves.
        scheduleSightRequest();
    }
}

void FileListForm_ZVR::setContentWH(int contentWH, int itemWH)
{
    // The content size is set before the cell size is applied as if the slider had moved; the
    // slider's own position does not change.
    PicItemDelegate::nrectContentWH = contentWH;
    slotSliderValueChanged(itemWH);
}

void FileListForm_ZVR::slotSortChanged()
{
    // Only the detail table asks for thumbnails on a sort.
    if (currentPage() != DetailPage) {
        return;
    }
    // Same column and order, as after a dynamic resort of changed rows: only a repaint is needed.
    if (picViewProxyModel->sortColumn() == m_SortColumn && picViewProxyModel->sortOrder() == m_SortOrder) {
        fileTableView->viewport()->update();
        return;
    }
    m_SortColumn = picViewProxyModel->sortColumn();
    m_SortOrder = picViewProxyModel->sortOrder();
    // A new sort brings other rows into sight, so their thumbnails are asked for.
    slotPaintTablePic(0);
}

// ---- the folder watch

void FileListForm_ZVR::initFileSystemWater()
{
    // May be called again when the scan folder changes: the watch paths are replaced each time,
    // while the connections below are made only once.
    FileSystemWatcher::removeAllWatchPaths();
    FileSystemWatcher::addWatchPath(GlobalHelper::getScanFolder());
    if (m_watchConnected) {
        return;
    }
    m_watchConnected = true;
    // The watcher's own guesses (which name became which) are not used: each
    // notice lists the folder again on the worker, and the rows follow what
    // that listing found, file by file. A listing under way when a notice
    // comes is followed by one more, so the rows match the folder once it is quiet.
    connect(FileSystemWatcher::getInstance(), &FileSystemWatcher::signalFolderChanged, this,
            &FileListForm_ZVR::slotFolderChanged);
    // A file another program was still writing when it was listed shows its
    // first size and a broken picture until read again: once its writes have
    // stopped, the listing that follows finds it changed and renews its row.
    connect(FileSystemWatcher::getInstance(), &FileSystemWatcher::signalFileWritten, this,
            &FileListForm_ZVR::slotFileWritten);
}

void FileListForm_ZVR::slotFolderChanged()
{
    // A notice only asks for a listing; the rows change when it is applied.
    startListing(ListingUse::Watch);
}

void FileListForm_ZVR::slotFileWritten(const QString&, const QString& name)
{
    // Only the scan folder is watched. The pages of a scan, written under
    // their temporary names, and files of other types have no row to renew.
    if (name.isEmpty() || FileListLoader::isListedPath(name)) {
        startListing(ListingUse::Watch);
    }
}

// Each pair is an old and a new local path. Once its row holds the new name and path, a later
// watch listing finds the same file there and leaves the row alone.
void FileListForm_ZVR::applyOwnRenames(const QVector<QPair<QByteArray, QByteArray>>& renamed)
{
    // The rename's own pairs say which file each new name holds: the rows
    // take them at once, and their thumbnails are made again.
    for (const auto& [from, to] : renamed) {
        auto* item = static_cast<FileListItem*>(itemByName(LocalPath::fileName(from)));
        // A name with no row, such as one already taken by a listing, is skipped.
        if (item == nullptr) {
            continue;
        }
        // The old name leaves the map and thumbnail order before the row takes the new one.
        forgetRow(item);
        // Inode, time, size and type text stay; only the path and name fields change.
        FileListEntry entry = item->entry();
        entry.localPath = to;
        entry.localName = LocalPath::fileName(to);
        entry.path = LocalPath::text(to);
        entry.name = LocalPath::text(entry.localName);
        // keepIcon false clears the picture, so the renamed file's thumbnail is asked for again.
        fillRow(item->row(), entry, false);
        m_itemsByName.insert(entry.localName, item);
    }
    scheduleSightRequest();
}

// ---- menus

QStringList FileListForm_ZVR::getListSelectedFile() const
{
    QStringList paths;
    if (currentPage() == IconPage) {
        // "Select all" selects every column; the icon view shows column 0 only.
        for (const QModelIndex& index : fileListView->selectionModel()->selectedIndexes()) {
            if (index.column() == fileListView->modelColumn()) {
                paths << index.data(ItemDataRole).value<PicListItemData>().picPath;
            }
        }
    } else if (currentPage() == DetailPage) {
        // The table selects whole rows, so each selected row is counted once, by its first column.
        for (const QModelIndex& index : fileTableView->selectionModel()->selectedRows(0)) {
            paths << index.data(PathRole).toString();
        }
    }
    return paths;
}

QList<QByteArray> FileListForm_ZVR::selectedLocalPaths() const
{
    QList<QByteArray> paths;
    if (currentPage() == IconPage) {
        for (const QModelIndex& index : fileListView->selectionModel()->selectedIndexes()) {
            if (index.column() == fileListView->modelColumn()) {
                paths << index.data(LocalPathRole).toByteArray();
            }
        }
    } else if (currentPage() == DetailPage) {
        for (const QModelIndex& index : fileTableView->selectionModel()->selectedRows(0)) {
            paths << index.data(LocalPathRole).toByteArray();
        }
    }
    return paths;
}

// Example: a selection of a.jpg and b.OFD turns off PDF and leaves OFD on; any PDF turns both off;
// the suffix test ignores case.
void FileListForm_ZVR::prepareMenu(int type)
{
    const QStringList paths = getListSelectedFile();
    auto anyEndsWith = [&paths](const char* suffix) {
        return std::any_of(paths.cbegin(), paths.cend(), [suffix](const QString& path) {
            return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
        });
    };
    if (anyEndsWith(".pdf")) {
        combinePDFAction->setEnabled(false);
        combineOFDAction->setEnabled(false);
    } else if (anyEndsWith(".ofd")) {
        combinePDFAction->setEnabled(false);
        combineOFDAction->setEnabled(true);
    } else {
        combinePDFAction->setEnabled(true);
        combineOFDAction->setEnabled(true);
    }
    // The empty-space menu's check marks follow the saved display mode, not the page now showing.
    if (type == 1) {
        const int mode = GlobalHelper::readSettingInt(kSetGroup, kIconListKey);
        emit signalFileListShowTypeChanged(mode);
        showType_iconAction->setChecked(mode == 0);
        showType_listAction->setChecked(mode != 0);
    }
}

void FileListForm_ZVR::showMenu(int type)
{
    prepareMenu(type);
    (type == 1 ? listMenu2 : listMenu)->exec(QCursor::pos());
}

void FileListForm_ZVR::slotListViewContextMenu(const QPoint& pos)
{
    // A click on a file gives the file menu, one on empty space the view menu.
    showMenu(fileListView->indexAt(pos).isValid() ? 0 : 1);
}

void FileListForm_ZVR::slotTableViewContextMenu(const QPoint& pos)
{
    showMenu(fileTableView->indexAt(pos).isValid() ? 0 : 1);
}

void FileListForm_ZVR::slotListDoubleClicked(const QModelIndex&)
{
    // Opens the whole selection, not only the clicked item.
    slotMenuOpenFile();
}

void FileListForm_ZVR::slotListActionTriger(QAction* action)
{
    using Handler = void (FileListForm_ZVR::*)();
    // Built once, on the first call.
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("openAction"), &FileListForm_ZVR::slotMenuOpenFile},
        {QStringLiteral("editAction"), &FileListForm_ZVR::slotMenuEditFile},
        {QStringLiteral("exportAction"), &FileListForm_ZVR::slotMenuOutputFile},
        {QStringLiteral("renameAction"), &FileListForm_ZVR::slotMenuRenameFile},
        {QStringLiteral("displayInFileManagerAction"), &FileListForm_ZVR::slotMenuOpenFolder},
        {QStringLiteral("combinePDFAction"), &FileListForm_ZVR::slotMenuOutputPDFFile},
        {QStringLiteral("combineOFDAction"), &FileListForm_ZVR::slotMenuOutputOFDFile},
        {QStringLiteral("attachToEMailAction"), &FileListForm_ZVR::slotMenuEmailFile},
        {QStringLiteral("deleteAction"), &FileListForm_ZVR::slotMenuDelFile},
    };
    if (action == nullptr) {
        return;
    }
    const QString name = action->objectName();
    if (name == QLatin1String("selectAllAction")) {
        // Both views share the proxy but each has its own selection, so both are selected.
        fileListView->selectAll();
        fileTableView->selectAll();
        return;
    }
    const Handler handler = handlers.value(name, nullptr);
    if (handler != nullptr) {
        (this->*handler)();
    }
}

void FileListForm_ZVR::slotShowTypeActionTriger(QAction* action)
{
    if (action == nullptr) {
        return;
    }
    int mode = -1;
    if (action->objectName() == QLatin1String("showType_iconAction")) {
        mode = 0;
    } else if (action->objectName() == QLatin1String("showType_listAction")) {
        mode = 1;
    } else {
        return;
    }
    // The checks change at once; the mode itself is applied when the rebuild below reads the
    // setting again.
    showType_iconAction->setChecked(mode == 0);
    showType_listAction->setChecked(mode == 1);
    GlobalHelper::writeSettingValue(kSetGroup, kIconListKey, QString::number(mode));
    slotRefreshData();
    emit signalFileListShowTypeChanged(mode);
}

// ---- file actions

void FileListForm_ZVR::slotMenuOpenFile()
{
    for (const QByteArray& path : selectedLocalPaths()) {
        m_launcher->open(path);
    }
}

void FileListForm_ZVR::slotMenuOpenFolder()
{
    // The trailing slash lets the openFailed handler tell the folder from a file.
    m_launcher->open(LocalPath::fromText(GlobalHelper::getScanFolder() + QLatin1Char('/')));
}

void FileListForm_ZVR::slotMenuEditFile()
{
    const QList<QByteArray> paths = selectedLocalPaths();
    if (paths.isEmpty()) {
        return;
    }
    if (m_drawInterface.isNull()) {
        // Made on the first edit and kept for later ones.
        m_drawInterface = new DrawInterface(kDrawService, kDrawPath, QDBusConnection::sessionBus(), this);
    }
    qCWarning(lcFileList) << "图像编辑，数量：" << paths.size();
    // The answer comes later; the window goes on meanwhile.
    auto* call = new QDBusPendingCallWatcher(m_drawInterface->openFiles(paths), this);
    // An error reply shows a notice; success says nothing.
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<> reply = *finished;
        if (reply.isError()) {
            qCWarning(lcFileList) << "the drawing application did not take the files:" << reply.error().name()
                                  << reply.error().message();
            showNotice(tr("The drawing application is not available"));
        }
    });
}

void FileListForm_ZVR::slotMenuOutputFile()
{
    const QList<QByteArray> paths = selectedLocalPaths();
    if (paths.isEmpty()) {
        return;
    }
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Select a location"), QString(),
                                                             QFileDialog::ShowDirsOnly);
    // An empty folder name means the dialog was cancelled.
    if (folder.isEmpty()) {
        return;
    }
    // Copies of large scans take time; they are made off the GUI thread.
    auto* watcher = new QFutureWatcher<QList<QByteArray>>(this);
    connect(watcher, &QFutureWatcher<QList<QByteArray>>::finished, this, [this, watcher] {
        const QList<QByteArray> failed = watcher->result();
        // The watcher frees itself once its result has been read.
        watcher->deleteLater();
        if (!failed.isEmpty()) {
            showNotice(tr("%n file(s) could not be exported", "", failed.size()));
        }
    });
    // exportFiles returns the paths it could not copy.
    watcher->setFuture(QtConcurrent::run(&FileOperations::exportFiles, paths, LocalPath::fromText(folder)));
}

void FileListForm_ZVR::slotMenuRenameFile()
{
    if (getListSelectedFile().isEmpty()) {
        return;
    }
    renameWidget->showBar();
    // The views are disabled while the name is typed, so the selection the rename will use cannot
    // change.
    fileListView->setEnabled(false);
    fileTableView->setEnabled(false);
}

void FileListForm_ZVR::slotCancelRenameBtnClicked()
{
    renameWidget->hideBar();
    fileListView->setEnabled(true);
    fileTableView->setEnabled(true);
}

void FileListForm_ZVR::slotRenameBtnClicked()
{
    // The views are enabled again first; the selection is read after.
    slotCancelRenameBtnClicked();
    const QList<QByteArray> paths = selectedLocalPaths();
    const QString base = renameWidget->baseName();
    if (paths.isEmpty() || base.isEmpty()) {
        return;
    }
    const FileOperations::RenameOutcome outcome =
        FileOperations::renameFiles(paths, base, FileOperations::startNumber(fileNameNoText->text()));
    // Successful renames reach the rows before any failures are reported.
    applyOwnRenames(outcome.renamed);
    if (!outcome.failed.isEmpty()) {
        QStringList names;
        QStringList reasons;
        for (const FileOperations::Failure& failure : outcome.failed) {
            names << LocalPath::text(LocalPath::fileName(failure.path));
            // Each reason is told once, however many files share it.
            if (!reasons.contains(failure.reason)) {
                reasons << failure.reason;
            }
        }
        reportFailedRenames(names, reasons);
    }
}

void FileListForm_ZVR::reportFailedRenames(const QStringList& names, const QStringList& reasons)
{
    // A handful of names is told by name; more are counted after the first ones.
    constexpr int kNamesTold = 3;
    // Example: five names a to e are told as "a, b, c and 2 more".
    QString told = names.mid(0, kNamesTold).join(QStringLiteral(", "));
    if (names.size() > kNamesTold) {
        told = tr("%1 and %n more", "", names.size() - kNamesTold).arg(told);
    }
    showNotice(tr("%n file(s) could not be renamed: %1 (%2)", "", names.size())
                   .arg(told, reasons.join(QStringLiteral("; "))));
}

void FileListForm_ZVR::slotMenuOutputPDFFile()
{
    const QList<QByteArray> paths = selectedLocalPaths();
    if (!paths.isEmpty()) {
        emit signalMergePDF(paths);
    }
}

void FileListForm_ZVR::slotMenuOutputOFDFile()
{
    const QList<QByteArray> paths = selectedLocalPaths();
    if (!paths.isEmpty()) {
        emit signalMergeOFD(paths);
    }
}

void FileListForm_ZVR::slotMenuEmailFile()
{
    // Nothing opens without a selection.
    if (selectedLocalPaths().isEmpty()) {
        return;
    }
    if (!QDesktopServices::openUrl(
            QUrl(QStringLiteral("mailto:?subject=Paginor&body=Paginor软件"), QUrl::TolerantMode))) {
        qCWarning(lcFileList) << "no mail application took the mailto link";
        showNotice(tr("No mail application is available"));
    }
}

void FileListForm_ZVR::slotMenuDelFile()
{
    const QList<QByteArray> paths = selectedLocalPaths();
    if (paths.isEmpty()) {
        return;
    }
    auto* dialog = new LDialog(this);
    dialog->setIcon(QIcon(kWarnIcon));
    dialog->setMessage(tr("Are you sure you want to delete the file(s) permanently?"));
    dialog->addButton(tr("Cancel"), false, LDialog::ButtonNormal);
    dialog->addButton(tr("Delete"), true, LDialog::ButtonWarning);
    dialog->setWindowTitle(QStringLiteral(" "));
    // Centred over this form.
    dialog->move(mapToGlobal(rect().center()) - dialog->rect().center());
    const int answer = dialog->exec();
    delete dialog;
    // Only an answer of 1 goes on to delete.
    if (answer != 1) {
        return;
    }
    // Rows are not touched here; they follow the folder through the next listing the watch brings.
    const QList<QByteArray> stayed = FileOperations::removeFiles(paths);
    if (!stayed.isEmpty()) {
        showNotice(tr("%n file(s) could not be deleted", "", stayed.size()));
    }
}

void FileListForm_ZVR::showNotice(const QString& text)
{
    // Shown on the top-level window, not on this form.
    LMessageManager::instance()->sendMessage(window(), QIcon(kWarnIcon), text);
}

void FileListForm_ZVR::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        slotMenuDelFile();
    }
    // Every other key stops here, so it never reaches the main window.
    event->accept();
}
