#pragma once

#include "filelistentry.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class DesktopLauncher;
class DrawInterface;
class FileListItem;
class FileRenameBar;
class LLabel;
class LLineEdit;
class LListView;
class LSlider;
class PicThread;
class QAction;
class QMenu;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QStackedLayout;
class QStandardItem;
class QStandardItemModel;
class QTableView;
template <typename T> class QFutureWatcher;

// The file list page: the scan folder's files in an icon view with
// thumbnails or in a detail view, kept up to date by the folder watcher, with
// the file actions of its two context menus. The folder is read on a worker
// thread; the GUI thread only builds the rows from what was read.
class FileListForm_ZVR : public QWidget
{
    Q_OBJECT

public:
    // Item roles of column 0.
    enum ItemRole
    {
        ItemDataRole = Qt::UserRole + 1, // PicListItemData
        NameRole = Qt::UserRole + 2,
        PathRole = Qt::UserRole + 3,
        // The proxy sorts by this role: names and types as texts, times and sizes as values.
        SortRole = Qt::UserRole + 4,
        // The path's bytes as the folder lists them (QByteArray): what every action uses.
        LocalPathRole = Qt::UserRole + 5
    };
    enum Page
    {
        EmptyPage = 0,
        IconPage = 1,
        DetailPage = 2
    };
    enum Column
    {
        NameColumn = 0,
        TimeColumn = 1,
        TypeColumn = 2,
        SizeColumn = 3,
        ColumnCount = 4
    };
    // Thumbnails kept on rows at most; older ones give way to the type icon
    // again, so scrolling through a large folder keeps memory flat.
    static constexpr int kMaxThumbnails = 600;

    explicit FileListForm_ZVR(QWidget* parent = nullptr);
    ~FileListForm_ZVR() override;

    // Thumbnails are rendered only while the page is shown.
    void setPicThreadState(bool running);
    // Cell inset and thumbnail size for the size mode.
    void setContentWH(int contentWH, int itemWH);

    static QString readableFilesize(unsigned long long filesize);

    // The rows in sight of a view as a thumbnail request: the first row and
    // how many rows from there.
    struct SightRange
    {
        int now = 0;
        int max = 0;
    };
    static SightRange iconViewSight(int width, int height, int spacing, int itemWH, int value, int pageStep);
    static SightRange tableViewSight(int height, int rowHeight, int value);

    // The selected files of the view shown, in selection order.
    QStringList getListSelectedFile() const;
    // The same files as the bytes of their paths, for every action on them.
    QList<QByteArray> selectedLocalPaths() const;
    // Sets the check marks and enables the combine entries for the selection,
    // as the menus show them (0 item menu, 1 blank-space menu).
    void prepareMenu(int type);
    void showMenu(int type);
    // The page shown: EmptyPage, IconPage or DetailPage.
    int currentPage() const;
    // The text of the item count.
    QString countText() const;
    // Whether a listing of the folder is being read.
    bool isLoading() const;

    // The thumbnail-size slider; the main window reads its value.
    LSlider* picItemSlider = nullptr;

    QStackedLayout* winStackedLayout = nullptr;
    LListView* fileListView = nullptr;
    QTableView* fileTableView = nullptr;
    QStandardItemModel* picViewModel = nullptr;
    QSortFilterProxyModel* picViewProxyModel = nullptr;
    PicThread* m_PicThread = nullptr;
    int m_SortColumn = 0;
    Qt::SortOrder m_SortOrder = Qt::AscendingOrder;
    LLabel* fileCountLbl = nullptr;
    LLabel* nullLbl = nullptr;
    LLabel* statusBarLbl = nullptr;

    FileRenameBar* renameWidget = nullptr;
    LLineEdit* fileNameText = nullptr;
    LLineEdit* fileNameNoText = nullptr;
    QPushButton* cancelRenameBtn = nullptr;
    QPushButton* renameBtn = nullptr;

    QMenu* listMenu = nullptr;
    QMenu* listMenu2 = nullptr;
    QMenu* showTypeMenu = nullptr;
    QAction* openAction = nullptr;
    QAction* editAction = nullptr;
    QAction* exportAction = nullptr;
    QAction* renameAction = nullptr;
    QAction* displayInFileManagerAction = nullptr;
    QAction* combinePDFAction = nullptr;
    QAction* combineOFDAction = nullptr;
    QAction* attachToEMailAction = nullptr;
    QAction* deleteAction = nullptr;
    QAction* showType_iconAction = nullptr;
    QAction* showType_listAction = nullptr;
    QAction* selectAllAction = nullptr;
    QAction* createFolderAction = nullptr;

signals:
    void SignalPic(QList<QByteArray> pathList, int start, int end, int sum);
    // The whole selection, in selection order: the merge applies its own limit and says so.
    void signalMergePDF(QList<QByteArray> paths);
    void signalMergeOFD(QList<QByteArray> paths);
    void signalFileListShowTypeChanged(int type);
    // The rows were rebuilt from a new listing (also to none).
    void signalRowsRebuilt(int rowCount);

public slots:
    void slotRefreshData();
    void slotViewChange();
    void initFileSystemWater();

    void slotSliderValueChanged(int value);
    void slotPaintListPic(int value);
    void slotPaintTablePic(int value);
    void SlotSetPic(QImage pix, int num, QByteArray path);

    void slotListViewContextMenu(const QPoint& pos);
    void slotTableViewContextMenu(const QPoint& pos);
    void slotListDoubleClicked(const QModelIndex& index);
    void slotListActionTriger(QAction* action);
    void slotShowTypeActionTriger(QAction* action);
    void slotCancelRenameBtnClicked();
    void slotRenameBtnClicked();

    void slotMenuOpenFile();
    void slotMenuEditFile();
    void slotMenuOutputFile();
    void slotMenuRenameFile();
    void slotMenuOpenFolder();
    void slotMenuOutputPDFFile();
    void slotMenuOutputOFDFile();
    void slotMenuEmailFile();
    void slotMenuDelFile();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Ordered by how much of the rows a listing may build anew.
    enum class ListingUse
    {
        Watch,      // a folder notice: the rows are brought in line with the folder
        ViewChange, // slotViewChange: the rows are built anew only when the count changed
        Rebuild     // slotRefreshData: the rows are built anew
    };

    void setupUi();
    void initUI();
    void initConnection();
    void initMenu();

    void startListing(ListingUse use);
    void listingFinished();
    void applyListing(const FileListListing& listing, ListingUse use);
    // keepThumbnails: rows of files that did not change keep what they show.
    void rebuildRows(const FileListListing& listing, bool keepThumbnails);
    // Changes only the rows whose files came, went or changed; many changes rebuild.
    void reconcileRows(const FileListListing& listing);
    void applyOwnRenames(const QVector<QPair<QByteArray, QByteArray>>& renamed);
    void reportFailedRenames(const QStringList& names, const QStringList& reasons);
    FileListItem* rowItem(int proxyRow) const;
    QList<QByteArray> sightRequest(int first, int count) const;
    void showDisplayMode(int mode);
    void showEmptyPage();
    void setCountText(int count);

    QList<QStandardItem*> makeRow(const FileListEntry& entry);
    void fillRow(int row, const FileListEntry& entry, bool keepIcon);
    QIcon typeIcon(const QString& path);
    QStandardItem* itemByName(const QByteArray& localName) const;
    void requestSight();
    void scheduleSightRequest();
    void linkPicThread(bool on);
    void connectScrollBars();
    void rememberThumbnail(const QByteArray& localName);
    void forgetRow(QStandardItem* item);

    void slotFolderChanged();
    void slotFileWritten(const QString& folder, const QString& name);
    void slotSortChanged();
    void showNotice(const QString& text);

    QFutureWatcher<FileListListing>* m_listingWatcher = nullptr;
    ListingUse m_listingUse = ListingUse::Watch;
    bool m_listingPending = false;
    bool m_listingAgain = false;
    bool m_watchConnected = false;
    bool m_sightRequestPending = false;
    QMetaObject::Connection m_requestLink;
    QMetaObject::Connection m_replyLink;
    QMetaObject::Connection m_listScrollLink;
    QMetaObject::Connection m_tableScrollLink;
    QString m_folder;
    // The rows by the bytes of their file names.
    QHash<QByteArray, QStandardItem*> m_itemsByName;
    QHash<QString, QIcon> m_typeIcons;
    QList<QByteArray> m_thumbnailOrder;
    QPointer<DrawInterface> m_drawInterface;
    DesktopLauncher* m_launcher = nullptr;
};
