<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_HK">
<context>
    <name>ClosingInstanceNotice</name>
    <message>
        <source>Paginor</source>
        <translation>Paginor 掃描管理</translation>
    </message>
    <message>
        <source>Paginor is still closing</source>
        <translation>Paginor 正在關閉</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The page being scanned is saved.</source>
        <translation>正在儲存掃描中的頁面。</translation>
    </message>
    <message>
        <source>The scanner is being closed.</source>
        <translation>正在關閉掃描器。</translation>
    </message>
    <message>
        <source>The device search is ending.</source>
        <translation>正在結束裝置搜尋。</translation>
    </message>
    <message>
        <source>A PDF document is being combined.</source>
        <translation>正在合併 PDF 文件。</translation>
    </message>
    <message>
        <source>An OFD document is being combined.</source>
        <translation>正在合併 OFD 文件。</translation>
    </message>
    <message>
        <source>Paginor opens as soon as it has finished.</source>
        <translation>完成後 Paginor 將立即開啟。</translation>
    </message>
</context>
<context>
    <name>DeviceManagerForm_ZVR</name>
    <message>
        <source>Detecting scanners...</source>
        <translation>正在檢測掃描器...</translation>
    </message>
    <message>
        <source>No scanners found</source>
        <translation>未找到掃描器</translation>
    </message>
    <message>
        <source>Scanners</source>
        <translation>掃描器</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>型號：</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>空閒</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>忙碌</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>未連接</translation>
    </message>
    <message>
        <source>(Recent)</source>
        <translation>（最近使用）</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>狀態：</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>掃描</translation>
    </message>
</context>
<context>
    <name>FileListForm_ZVR</name>
    <message>
        <source>No scanned images</source>
        <translation>暫無掃描圖片</translation>
    </message>
    <message>
        <source>Click Scan button to start</source>
        <translation>點擊掃描按鈕開始</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>Time Modified</source>
        <translation>修改時間</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>類型</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打開</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <source>Display in file manager</source>
        <translation>在檔案管理器中顯示</translation>
    </message>
    <message>
        <source>Combine into PDF</source>
        <translation>合併為PDF</translation>
    </message>
    <message>
        <source>Combine into OFD</source>
        <translation>合併為OFD</translation>
    </message>
    <message>
        <source>Attach to mail</source>
        <translation>發送到郵件</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>圖示</translation>
    </message>
    <message>
        <source>List</source>
        <translation>列表</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全選</translation>
    </message>
    <message>
        <source>New folder</source>
        <translation>新建資料夾</translation>
    </message>
    <message>
        <source>Display as</source>
        <translation>顯示方式</translation>
    </message>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n 項</numerusform>
        </translation>
    </message>
    <message>
        <source>The drawing application is not available</source>
        <translation>無法使用畫圖應用程式</translation>
    </message>
    <message>
        <source>Select a location</source>
        <translation>選擇位置</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be exported</source>
        <translation>
            <numerusform>%n 個檔案未能匯出</numerusform>
        </translation>
    </message>
    <message>
        <source>Are you sure you want to delete the file(s) permanently?</source>
        <translation>確定要永久刪除所選檔案嗎？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be deleted</source>
        <translation>
            <numerusform>%n 個檔案未能刪除</numerusform>
        </translation>
    </message>
    <message>
        <source>No file manager is available</source>
        <translation>沒有可用的檔案管理員</translation>
    </message>
    <message>
        <source>No application is available to open &quot;%1&quot;</source>
        <translation>沒有可開啟「%1」的應用程式</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 等另外 %n 個</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be renamed: %1 (%2)</source>
        <translation>
            <numerusform>%n 個檔案未能重新命名：%1（%2）</numerusform>
        </translation>
    </message>
    <message>
        <source>No mail application is available</source>
        <translation>沒有可用的郵件應用程式</translation>
    </message>
</context>
<context>
    <name>FileRenameBar</name>
    <message>
        <source>File name</source>
        <translation>檔案名稱</translation>
    </message>
    <message>
        <source>Start at</source>
        <translation>起始於</translation>
    </message>
    <message>
        <source>Tips: Sort by selected file order</source>
        <translation>提示：按選擇檔案的順序排序</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重新命名</translation>
    </message>
</context>
<context>
    <name>GetCameraInfoThread</name>
    <message>
        <source>Capture</source>
        <translation>拍攝儀</translation>
    </message>
</context>
<context>
    <name>GetScannerInfoThread</name>
    <message>
        <source>Unsupported operation</source>
        <translation>不支援的操作</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>操作已取消</translation>
    </message>
    <message>
        <source>The scanner is busy</source>
        <translation>掃描器忙碌中</translation>
    </message>
    <message>
        <source>Invalid data or parameters</source>
        <translation>資料或參數無效</translation>
    </message>
    <message>
        <source>No data available</source>
        <translation>沒有可用的資料</translation>
    </message>
    <message>
        <source>Paper jam in the document feeder</source>
        <translation>進紙器卡紙</translation>
    </message>
    <message>
        <source>Out of paper</source>
        <translation>缺紙</translation>
    </message>
    <message>
        <source>The scanner cover is open</source>
        <translation>掃描器上蓋已開啟</translation>
    </message>
    <message>
        <source>I/O error</source>
        <translation>輸入/輸出錯誤</translation>
    </message>
    <message>
        <source>Not enough memory</source>
        <translation>記憶體不足</translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation>存取被拒</translation>
    </message>
    <message>
        <source>Initialization failed</source>
        <translation>初始化失敗</translation>
    </message>
    <message>
        <source>Open failed</source>
        <translation>開啟失敗</translation>
    </message>
    <message>
        <source>Connection failed</source>
        <translation>連線失敗</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知錯誤</translation>
    </message>
    <message>
        <source>The scanned page could not be processed: the scanner delivered %1 x %2 pixels of %3 bytes each, which cannot be saved.</source>
        <translation>無法處理掃描頁：掃描器送來 %1 x %2 像素、每像素 %3 位元組的影像，無法儲存。</translation>
    </message>
    <message>
        <source>The scanned page could not be processed: the image library did not accept it.</source>
        <translation>無法處理掃描頁：影像程式庫不接受該影像。</translation>
    </message>
    <message>
        <source>The scanned page could not be processed: not enough memory.</source>
        <translation>無法處理掃描頁：記憶體不足。</translation>
    </message>
    <message>
        <source>A document on the scanned page could not be cut out.</source>
        <translation>無法從掃描頁中裁切出文件。</translation>
    </message>
    <message>
        <source>The scanned page could not be saved as %1 in &quot;%2&quot;: the image library is not available.</source>
        <translation>無法將掃描頁以 %1 格式儲存到「%2」：影像程式庫無法使用。</translation>
    </message>
    <message>
        <source>The scanned page could not be saved: no temporary folder could be made in &quot;%1&quot;.</source>
        <translation>無法儲存掃描頁：無法在「%1」中建立暫存資料夾。</translation>
    </message>
    <message>
        <source>The scanned page could not be saved: its image could not be written in &quot;%1&quot;.</source>
        <translation>無法儲存掃描頁：無法在「%1」中寫入影像。</translation>
    </message>
    <message>
        <source>The %1 document could not be written in &quot;%2&quot;; the scanned page was kept as &quot;%3&quot;.</source>
        <translation>無法在「%2」中寫入 %1 文件；掃描頁已保存為「%3」。</translation>
    </message>
    <message>
        <source>The scanned page could not be saved in &quot;%1&quot;. Check that the folder exists, can be written to and has free space.</source>
        <translation>無法將掃描頁儲存到「%1」。請檢查該資料夾是否存在、可寫入且有剩餘空間。</translation>
    </message>
    <message>
        <source>%1 The scan was stopped. Pages saved before: %2.</source>
        <translation>%1 掃描已停止。此前已儲存的頁數：%2。</translation>
    </message>
    <message>
        <source>The scanned page could not be saved as %1: at %2 x %3 pixels it is too large for the format, which holds at most %4 pixels a side.</source>
        <translation>掃描頁無法儲存為 %1：它有 %2 x %3 像素，超出了該格式的大小上限（每邊最多 %4 像素）。</translation>
    </message>
    <message>
        <source>The scan ended without image data from the scanner: nothing was saved.</source>
        <translation>掃描已結束，但掃描器沒有送來影像數據：沒有儲存任何檔案。</translation>
    </message>
    <message>
        <source>Sheet %1 was cut short by the scanner: the page saved of it is incomplete.</source>
        <translation>第 %1 張紙被掃描器提前截斷：為它儲存的頁面不完整。</translation>
    </message>
    <message>
        <source>Sheet %1 was cut short: the scanner reported no more documents in the middle of it. The sheet was not saved and the scan was stopped.</source>
        <translation>第 %1 張紙被截斷：掃描器在掃描這張紙的中途報告沒有文件了。這張紙沒有儲存，掃描已停止。</translation>
    </message>
    <message>
        <source>The scanner stopped sending data: the page being scanned was not saved and the scan was stopped. The pages saved before are kept.</source>
        <translation>掃描器停止傳送數據：正在掃描的頁面沒有儲存，掃描已停止。之前儲存的頁面仍然保留。</translation>
    </message>
    <message>
        <source>Sheet %1 gave no image: the scanner ended it before its first line, so nothing of it was saved. Put it back to scan it again.</source>
        <translation>第 %1 張紙沒有得到影像：掃描器在送出第一行之前就結束了這張紙，因此沒有儲存它的任何內容。請將其放回以重新掃描。</translation>
    </message>
    <message>
        <source>Sheets %1 gave no image: the scanner ended them before their first line, so nothing of them was saved. Put them back to scan them again.</source>
        <translation>第 %1 張紙沒有得到影像：掃描器在送出第一行之前就結束了這些紙，因此沒有儲存它們的任何內容。請將它們放回以重新掃描。</translation>
    </message>
    <message>
        <source>Sheets that went through the feeder without being saved: %1. Put them back to scan them again.</source>
        <translation>已經過進紙器但未儲存的紙張：%1 張。請將其放回以重新掃描。</translation>
    </message>
</context>
<context>
    <name>LDialog</name>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>LFileIconProvider</name>
    <message>
        <source>Folder</source>
        <translation>資料夾</translation>
    </message>
    <message>
        <source>OFD document</source>
        <translation>OFD文件</translation>
    </message>
    <message>
        <source>File</source>
        <translation>檔案</translation>
    </message>
    <message>
        <source>%1 file</source>
        <translation>%1檔案</translation>
    </message>
</context>
<context>
    <name>LFloatingMessage</name>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>LTitlebar</name>
    <message>
        <source>Menu</source>
        <translation>選單</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>還原</translation>
    </message>
</context>
<context>
    <name>MainWindow_ZVR</name>
    <message>
        <source>Paginor</source>
        <translation>Paginor 掃描管理</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>掃描</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
</context>
<context>
    <name>MergeCoordinator</name>
    <message>
        <source>Combining into OFD</source>
        <translation>正在合併為OFD</translation>
    </message>
    <message>
        <source>Combining into PDF</source>
        <translation>正在合併為PDF</translation>
    </message>
    <message>
        <source>Files are already being combined into a PDF document</source>
        <translation>已有檔案正在合併為PDF文件</translation>
    </message>
    <message>
        <source>Files are already being combined into an OFD document</source>
        <translation>已有檔案正在合併為OFD文件</translation>
    </message>
    <message>
        <source>The combined document could not be written</source>
        <translation>無法寫入合併後的文件</translation>
    </message>
    <message>
        <source>PDF files cannot be combined into an OFD document</source>
        <translation>PDF檔案不能合併為OFD文件</translation>
    </message>
    <message>
        <source>%1 should not be smaller than 10*10 pixels</source>
        <translation>%1 不能小於10*10像素</translation>
    </message>
    <message>
        <source>Failed to combine files</source>
        <translation>合併檔案失敗</translation>
    </message>
    <message>
        <source> </source>
        <translation> </translation>
    </message>
    <message>
        <source>%1 is damaged</source>
        <translation>%1 已損壞</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>顯示詳情</translation>
    </message>
    <message>
        <source>Errors:</source>
        <translation>錯誤：</translation>
    </message>
    <message>
        <source>Hide Details</source>
        <translation>隱藏詳情</translation>
    </message>
    <message>
        <source>Combining was cancelled; no document was written</source>
        <translation>已取消合併，未寫入任何文件</translation>
    </message>
    <message>
        <source>The combined document was already written when combining was cancelled</source>
        <translation>取消時合併的文件已經寫入</translation>
    </message>
    <message>
        <source>Only the first %1 of %2 selected files will be combined.</source>
        <translation>所選的 %2 個檔案中只有前 %1 個會被合併。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Combine</source>
        <translation>合併</translation>
    </message>
</context>
<context>
    <name>ProgressBarWindow_ZVR</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Combining into OFD...</source>
        <translation>正在合併為OFD...</translation>
    </message>
    <message>
        <source>Combining into PDF...</source>
        <translation>正在合併為PDF...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Paginor</source>
        <translation>Paginor 掃描管理</translation>
    </message>
    <message>
        <source>Paginor is a scanner management tool that supports a variety of scanning devices.</source>
        <translation>Paginor 是一款支援多種掃描裝置的掃描器管理工具。</translation>
    </message>
</context>
<context>
    <name>ScanCoordinator</name>
    <message>
        <source>Scanners are being detected, please scan again when it is done</source>
        <translation>正在檢測掃描器，請在檢測完成後再掃描</translation>
    </message>
    <message>
        <source> </source>
        <translation> </translation>
    </message>
    <message>
        <source>Scan failed</source>
        <translation>掃描失敗</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message numerus="yes">
        <source>Scan finished, %n file(s) saved, please view them in the &quot;Files&quot; tab</source>
        <translation>
            <numerusform>掃描完成，已儲存 %n 個文件，請在「文件」分頁查看</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ScanForm_ZVR</name>
    <message>
        <source>Photo</source>
        <translation>拍照</translation>
    </message>
    <message>
        <source>Barcode</source>
        <translation>條碼</translation>
    </message>
    <message>
        <source>Certificate</source>
        <translation>證件</translation>
    </message>
    <message>
        <source>OCR</source>
        <translation>文字識別</translation>
    </message>
    <message>
        <source>Scanning...</source>
        <translation>正在掃描...</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>掃描</translation>
    </message>
    <message>
        <source> </source>
        <translation> </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>The scanner is not connected, please select another one</source>
        <translation>掃描器未連接，請選擇其他裝置</translation>
    </message>
    <message>
        <source>Unable to scan with the unsupported device</source>
        <translation>無法使用不支援的裝置進行掃描</translation>
    </message>
    <message>
        <source>Scan failed, error:</source>
        <translation>掃描失敗，錯誤：</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常規</translation>
    </message>
    <message>
        <source>Colorful</source>
        <translation>彩色</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>灰度</translation>
    </message>
    <message>
        <source>Black and white</source>
        <translation>黑白</translation>
    </message>
    <message>
        <source>Color mode</source>
        <translation>顏色模式</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>圖像格式</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>裁切</translation>
    </message>
    <message>
        <source>No crop</source>
        <translation>不裁切</translation>
    </message>
    <message>
        <source>Single area</source>
        <translation>單區域</translation>
    </message>
    <message>
        <source>Multiple areas</source>
        <translation>多區域</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>圖像</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>原圖</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>文檔</translation>
    </message>
    <message>
        <source>Enhanced color</source>
        <translation>彩色增強</translation>
    </message>
    <message>
        <source>Red seal</source>
        <translation>紅章</translation>
    </message>
    <message>
        <source>Invert colors</source>
        <translation>反色</translation>
    </message>
    <message>
        <source>Fill missing corners</source>
        <translation>缺角填充</translation>
    </message>
    <message>
        <source>Optimization</source>
        <translation>優化</translation>
    </message>
    <message>
        <source>The scan folder cannot be written, please choose another one in the settings</source>
        <translation>無法寫入掃描資料夾，請在設定中選擇其他資料夾</translation>
    </message>
    <message>
        <source>The path of the scan folder is too long, please choose a shorter one</source>
        <translation>掃描資料夾路徑過長，請選擇較短的路徑</translation>
    </message>
    <message>
        <source>Capture failed, no file was saved</source>
        <translation>拍攝失敗，未儲存任何檔案</translation>
    </message>
    <message>
        <source>%1 picture(s) could not be converted to %2 and were kept as JPEG</source>
        <translation>%1 張圖片無法轉換為 %2，已保留為 JPEG</translation>
    </message>
    <message>
        <source>The capture was kept in the folder &quot;scannerTmp&quot; of Downloads</source>
        <translation>拍攝檔案已保留在「下載」中的「scannerTmp」資料夾</translation>
    </message>
    <message>
        <source>Scan finished, please view files in the &quot;Files&quot; tab</source>
        <translation>掃描完成，請在「文件」分頁查看</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>適應視窗</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>向左旋轉</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>向右旋轉</translation>
    </message>
    <message>
        <source>The camera sends no picture: check its cable and choose it again.</source>
        <translation>拍攝儀沒有送來畫面：請檢查連接線，然後重新選擇它。</translation>
    </message>
</context>
<context>
    <name>ScanOptionTexts</name>
    <message>
        <source>Scan Mode</source>
        <translation>掃描模式</translation>
    </message>
    <message>
        <source>Scan mode</source>
        <translation>掃描方式</translation>
    </message>
    <message>
        <source>Color mode</source>
        <translation>顏色模式</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>解像度</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>視像格式</translation>
    </message>
    <message>
        <source>ADF Back</source>
        <translation>自動進紙背面</translation>
    </message>
    <message>
        <source>ADF Duplex</source>
        <translation>自動進紙雙面</translation>
    </message>
    <message>
        <source>ADF Front</source>
        <translation>自動進紙正面</translation>
    </message>
    <message>
        <source>ADF_DUPLEX</source>
        <translation>自動進紙雙面</translation>
    </message>
    <message>
        <source>ADF_FRONT</source>
        <translation>自動進紙正面</translation>
    </message>
    <message>
        <source>FLAT_FRONT</source>
        <translation>平板</translation>
    </message>
    <message>
        <source>Simplex</source>
        <translation>單面</translation>
    </message>
    <message>
        <source>Duplex</source>
        <translation>雙面</translation>
    </message>
    <message>
        <source>Flatbed</source>
        <translation>平板</translation>
    </message>
    <message>
        <source>Auto Detection</source>
        <translation>自動偵測</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Black &amp; White</source>
        <translation>黑白</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>彩色</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>灰度</translation>
    </message>
    <message>
        <source>Lineart</source>
        <translation>線稿</translation>
    </message>
    <message>
        <source>Feeder</source>
        <translation>進紙器</translation>
    </message>
</context>
<context>
    <name>SetWindow_ZVR</name>
    <message>
        <source>General Settings</source>
        <translation>通用設定</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Play a sound when completed</source>
        <translation>完成時播放提示音</translation>
    </message>
    <message>
        <source>Select a location</source>
        <translation>選擇位置</translation>
    </message>
</context>
</TS>
