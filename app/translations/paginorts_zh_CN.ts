<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>GetCameraInfoThread</name>
    <message>
        <source>Capture</source>
        <translation>拍摄仪</translation>
    </message>
</context>
<context>
    <name>GetScannerInfoThread</name>
    <message>
        <source>Unsupported operation</source>
        <translation>不支持的操作</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>操作已取消</translation>
    </message>
    <message>
        <source>The scanner is busy</source>
        <translation>扫描仪正忙</translation>
    </message>
    <message>
        <source>Invalid data or parameters</source>
        <translation>数据或参数无效</translation>
    </message>
    <message>
        <source>No data available</source>
        <translation>没有可用的数据</translation>
    </message>
    <message>
        <source>Paper jam in the document feeder</source>
        <translation>进纸器卡纸</translation>
    </message>
    <message>
        <source>Out of paper</source>
        <translation>缺纸</translation>
    </message>
    <message>
        <source>The scanner cover is open</source>
        <translation>扫描仪盖板已打开</translation>
    </message>
    <message>
        <source>I/O error</source>
        <translation>输入/输出错误</translation>
    </message>
    <message>
        <source>Not enough memory</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation>访问被拒绝</translation>
    </message>
    <message>
        <source>Initialization failed</source>
        <translation>初始化失败</translation>
    </message>
    <message>
        <source>Open failed</source>
        <translation>打开失败</translation>
    </message>
    <message>
        <source>Connection failed</source>
        <translation>连接失败</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>The scanned page could not be processed: the scanner delivered %1 x %2 pixels of %3 bytes each, which cannot be saved.</source>
        <translation>无法处理扫描页：扫描仪送来 %1 x %2 像素、每像素 %3 字节的图像，无法保存。</translation>
    </message>
    <message>
        <source>The scanned page could not be processed: the image library did not accept it.</source>
        <translation>无法处理扫描页：图像库不接受该图像。</translation>
    </message>
    <message>
        <source>The scanned page could not be processed: not enough memory.</source>
        <translation>无法处理扫描页：内存不足。</translation>
    </message>
    <message>
        <source>A document on the scanned page could not be cut out.</source>
        <translation>无法从扫描页中裁切出文档。</translation>
    </message>
    <message>
        <source>The scanned page could not be saved as %1 in &quot;%2&quot;: the image library is not available.</source>
        <translation>无法将扫描页以 %1 格式保存到“%2”：图像库不可用。</translation>
    </message>
    <message>
        <source>The scanned page could not be saved: no temporary folder could be made in &quot;%1&quot;.</source>
        <translation>无法保存扫描页：无法在“%1”中创建临时文件夹。</translation>
    </message>
    <message>
        <source>The scanned page could not be saved: its image could not be written in &quot;%1&quot;.</source>
        <translation>无法保存扫描页：无法在“%1”中写入图像。</translation>
    </message>
    <message>
        <source>The %1 document could not be written in &quot;%2&quot;; the scanned page was kept as &quot;%3&quot;.</source>
        <translation>无法在“%2”中写入 %1 文档；扫描页已保存为“%3”。</translation>
    </message>
    <message>
        <source>The scanned page could not be saved in &quot;%1&quot;. Check that the folder exists, can be written to and has free space.</source>
        <translation>无法将扫描页保存到“%1”。请检查该文件夹是否存在、可写入且有剩余空间。</translation>
    </message>
</context>
<context>
    <name>MainWindow_ZVR</name>
    <message>
        <source>Paginor</source>
        <translation>Paginor 扫描管理</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Paginor</source>
        <translation>Paginor 扫描管理</translation>
    </message>
    <message>
        <source>Paginor is a scanner management tool that supports a variety of scanning devices.</source>
        <translation>Paginor 是一款支持多种扫描设备的扫描仪管理工具。</translation>
    </message>
</context>
</TS>
