<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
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
</context>
<context>
    <name>MainWindow_ZVR</name>
    <message>
        <source>Paginor</source>
        <translation>Paginor 掃描管理</translation>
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
</TS>
