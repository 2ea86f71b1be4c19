<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ClosingInstanceNotice</name>
    <message>
        <source>Paginor</source>
        <translation>Paginor 扫描管理</translation>
    </message>
    <message>
        <source>Paginor is still closing</source>
        <translation>Paginor 正在关闭</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The page being scanned is saved.</source>
        <translation>正在保存扫描中的页面。</translation>
    </message>
    <message>
        <source>The scanner is being closed.</source>
        <translation>正在关闭扫描仪。</translation>
    </message>
    <message>
        <source>The device search is ending.</source>
        <translation>正在结束设备搜索。</translation>
    </message>
    <message>
        <source>A PDF document is being combined.</source>
        <translation>正在合并 PDF 文档。</translation>
    </message>
    <message>
        <source>An OFD document is being combined.</source>
        <translation>正在合并 OFD 文档。</translation>
    </message>
    <message>
        <source>Paginor opens as soon as it has finished.</source>
        <translation>完成后 Paginor 将立即打开。</translation>
    </message>
</context>
<context>
    <name>DeviceManagerForm_ZVR</name>
    <message>
        <source>Detecting scanners...</source>
        <translation>正在检测扫描仪...</translation>
    </message>
    <message>
        <source>No scanners found</source>
        <translation>未找到扫描仪</translation>
    </message>
    <message>
        <source>Scanners</source>
        <translation>扫描仪</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>型号：</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>空闲</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>忙碌</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>(Recent)</source>
        <translation>（最近使用）</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>状态：</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
</context>
<context>
    <name>FileListForm_ZVR</name>
    <message>
        <source>No scanned images</source>
        <translation>暂无扫描图片</translation>
    </message>
    <message>
        <source>Click Scan button to start</source>
        <translation>点击扫描按钮开始</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Time Modified</source>
        <translation>修改时间</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Display in file manager</source>
        <translation>在文件管理器中显示</translation>
    </message>
    <message>
        <source>Combine into PDF</source>
        <translation>合并为PDF</translation>
    </message>
    <message>
        <source>Combine into OFD</source>
        <translation>合并为OFD</translation>
    </message>
    <message>
        <source>Attach to mail</source>
        <translation>发送到邮件</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>图标</translation>
    </message>
    <message>
        <source>List</source>
        <translation>列表</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>New folder</source>
        <translation>新建文件夹</translation>
    </message>
    <message>
        <source>Display as</source>
        <translation>显示方式</translation>
    </message>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n 项</numerusform>
        </translation>
    </message>
    <message>
        <source>The drawing application is not available</source>
        <translation>无法使用画图应用</translation>
    </message>
    <message>
        <source>Select a location</source>
        <translation>选择位置</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be exported</source>
        <translation>
            <numerusform>%n 个文件未能导出</numerusform>
        </translation>
    </message>
    <message>
        <source>Are you sure you want to delete the file(s) permanently?</source>
        <translation>确定要永久删除所选文件吗？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be deleted</source>
        <translation>
            <numerusform>%n 个文件未能删除</numerusform>
        </translation>
    </message>
    <message>
        <source>No file manager is available</source>
        <translation>没有可用的文件管理器</translation>
    </message>
    <message>
        <source>No application is available to open &quot;%1&quot;</source>
        <translation>没有可打开“%1”的应用程序</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 等另外 %n 个</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be renamed: %1 (%2)</source>
        <translation>
            <numerusform>%n 个文件未能重命名：%1（%2）</numerusform>
        </translation>
    </message>
    <message>
        <source>No mail application is available</source>
        <translation>没有可用的邮件应用程序</translation>
    </message>
</context>
<context>
    <name>FileRenameBar</name>
    <message>
        <source>File name</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>Start at</source>
        <translation>起始于</translation>
    </message>
    <message>
        <source>Tips: Sort by selected file order</source>
        <translation>提示：按选择文件的顺序排序</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
</context>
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
    <message>
        <source>%1 The scan was stopped. Pages saved before: %2.</source>
        <translation>%1 扫描已停止。此前已保存的页数：%2。</translation>
    </message>
    <message>
        <source>The scanned page could not be saved as %1: at %2 x %3 pixels it is too large for the format, which holds at most %4 pixels a side.</source>
        <translation>扫描页无法保存为 %1：它有 %2 x %3 像素，超出了该格式的大小上限（每边最多 %4 像素）。</translation>
    </message>
    <message>
        <source>The scan ended without image data from the scanner: nothing was saved.</source>
        <translation>扫描已结束，但扫描仪没有送来图像数据：没有保存任何文件。</translation>
    </message>
    <message>
        <source>Sheet %1 was cut short by the scanner: the page saved of it is incomplete.</source>
        <translation>第 %1 张纸被扫描仪提前截断：为它保存的页面不完整。</translation>
    </message>
    <message>
        <source>Sheet %1 was cut short: the scanner reported no more documents in the middle of it. The sheet was not saved and the scan was stopped.</source>
        <translation>第 %1 张纸被截断：扫描仪在扫描这张纸的中途报告没有文档了。这张纸没有保存，扫描已停止。</translation>
    </message>
    <message>
        <source>The scanner stopped sending data: the page being scanned was not saved and the scan was stopped. The pages saved before are kept.</source>
        <translation>扫描仪停止发送数据：正在扫描的页面没有保存，扫描已停止。之前保存的页面仍然保留。</translation>
    </message>
    <message>
        <source>Sheet %1 gave no image: the scanner ended it before its first line, so nothing of it was saved. Put it back to scan it again.</source>
        <translation>第 %1 张纸没有得到图像：扫描仪在送出第一行之前就结束了这张纸，因此没有保存它的任何内容。请将其放回以重新扫描。</translation>
    </message>
    <message>
        <source>Sheets %1 gave no image: the scanner ended them before their first line, so nothing of them was saved. Put them back to scan them again.</source>
        <translation>第 %1 张纸没有得到图像：扫描仪在送出第一行之前就结束了这些纸，因此没有保存它们的任何内容。请将它们放回以重新扫描。</translation>
    </message>
    <message>
        <source>Sheets that went through the feeder without being saved: %1. Put them back to scan them again.</source>
        <translation>已经过进纸器但未保存的纸张：%1 张。请将其放回以重新扫描。</translation>
    </message>
</context>
<context>
    <name>LDialog</name>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>LFileIconProvider</name>
    <message>
        <source>Folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>OFD document</source>
        <translation>OFD文档</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>%1 file</source>
        <translation>%1文件</translation>
    </message>
</context>
<context>
    <name>LFloatingMessage</name>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>LTitlebar</name>
    <message>
        <source>Menu</source>
        <translation>菜单</translation>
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
        <translation>关闭</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
</context>
<context>
    <name>MainWindow_ZVR</name>
    <message>
        <source>Paginor</source>
        <translation>Paginor 扫描管理</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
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
        <translation>设置</translation>
    </message>
</context>
<context>
    <name>MergeCoordinator</name>
    <message>
        <source>Combining into OFD</source>
        <translation>正在合并为OFD</translation>
    </message>
    <message>
        <source>Combining into PDF</source>
        <translation>正在合并为PDF</translation>
    </message>
    <message>
        <source>Files are already being combined into a PDF document</source>
        <translation>已有文件正在合并为PDF文档</translation>
    </message>
    <message>
        <source>Files are already being combined into an OFD document</source>
        <translation>已有文件正在合并为OFD文档</translation>
    </message>
    <message>
        <source>The combined document could not be written</source>
        <translation>无法写入合并后的文档</translation>
    </message>
    <message>
        <source>PDF files cannot be combined into an OFD document</source>
        <translation>PDF文件不能合并为OFD文档</translation>
    </message>
    <message>
        <source>%1 should not be smaller than 10*10 pixels</source>
        <translation>%1 不能小于10*10像素</translation>
    </message>
    <message>
        <source>Failed to combine files</source>
        <translation>合并文件失败</translation>
    </message>
    <message>
        <source> </source>
        <translation> </translation>
    </message>
    <message>
        <source>%1 is damaged</source>
        <translation>%1 已损坏</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>显示详情</translation>
    </message>
    <message>
        <source>Errors:</source>
        <translation>错误：</translation>
    </message>
    <message>
        <source>Hide Details</source>
        <translation>隐藏详情</translation>
    </message>
    <message>
        <source>Combining was cancelled; no document was written</source>
        <translation>已取消合并，未写入任何文档</translation>
    </message>
    <message>
        <source>The combined document was already written when combining was cancelled</source>
        <translation>取消时合并的文档已经写入</translation>
    </message>
    <message>
        <source>Only the first %1 of %2 selected files will be combined.</source>
        <translation>所选的 %2 个文件中只有前 %1 个会被合并。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Combine</source>
        <translation>合并</translation>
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
        <translation>正在合并为OFD...</translation>
    </message>
    <message>
        <source>Combining into PDF...</source>
        <translation>正在合并为PDF...</translation>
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
<context>
    <name>ScanCoordinator</name>
    <message>
        <source>Scanners are being detected, please scan again when it is done</source>
        <translation>正在检测扫描仪，请在检测完成后再扫描</translation>
    </message>
    <message>
        <source> </source>
        <translation> </translation>
    </message>
    <message>
        <source>Scan failed</source>
        <translation>扫描失败</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message numerus="yes">
        <source>Scan finished, %n file(s) saved, please view them in the &quot;Files&quot; tab</source>
        <translation>
            <numerusform>扫描完成，已保存 %n 个文件，请在“文件”标签页查看</numerusform>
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
        <translation>条码</translation>
    </message>
    <message>
        <source>Certificate</source>
        <translation>证件</translation>
    </message>
    <message>
        <source>OCR</source>
        <translation>文字识别</translation>
    </message>
    <message>
        <source>Scanning...</source>
        <translation>正在扫描...</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source> </source>
        <translation> </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>The scanner is not connected, please select another one</source>
        <translation>扫描仪未连接，请选择其他设备</translation>
    </message>
    <message>
        <source>Unable to scan with the unsupported device</source>
        <translation>无法使用不支持的设备进行扫描</translation>
    </message>
    <message>
        <source>Scan failed, error:</source>
        <translation>扫描失败，错误：</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常规</translation>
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
        <translation>颜色模式</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图像格式</translation>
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
        <translation>单区域</translation>
    </message>
    <message>
        <source>Multiple areas</source>
        <translation>多区域</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>图像</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>原图</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>文档</translation>
    </message>
    <message>
        <source>Enhanced color</source>
        <translation>彩色增强</translation>
    </message>
    <message>
        <source>Red seal</source>
        <translation>红章</translation>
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
        <translation>优化</translation>
    </message>
    <message>
        <source>The scan folder cannot be written, please choose another one in the settings</source>
        <translation>无法写入扫描文件夹，请在设置中选择其他文件夹</translation>
    </message>
    <message>
        <source>The path of the scan folder is too long, please choose a shorter one</source>
        <translation>扫描文件夹路径过长，请选择较短的路径</translation>
    </message>
    <message>
        <source>Capture failed, no file was saved</source>
        <translation>拍摄失败，未保存任何文件</translation>
    </message>
    <message>
        <source>%1 picture(s) could not be converted to %2 and were kept as JPEG</source>
        <translation>%1 张图片无法转换为 %2，已保留为 JPEG</translation>
    </message>
    <message>
        <source>The capture was kept in the folder &quot;scannerTmp&quot; of Downloads</source>
        <translation>拍摄文件已保留在“下载”中的“scannerTmp”文件夹</translation>
    </message>
    <message>
        <source>Scan finished, please view files in the &quot;Files&quot; tab</source>
        <translation>扫描完成，请在“文件”标签页查看</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>适应窗口</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>向左旋转</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>向右旋转</translation>
    </message>
    <message>
        <source>The camera sends no picture: check its cable and choose it again.</source>
        <translation>拍摄仪没有送来画面：请检查连接线，然后重新选择它。</translation>
    </message>
</context>
<context>
    <name>ScanOptionTexts</name>
    <message>
        <source>Scan Mode</source>
        <translation>扫描模式</translation>
    </message>
    <message>
        <source>Scan mode</source>
        <translation>扫描方式</translation>
    </message>
    <message>
        <source>Color mode</source>
        <translation>颜色模式</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频格式</translation>
    </message>
    <message>
        <source>ADF Back</source>
        <translation>自动进纸背面</translation>
    </message>
    <message>
        <source>ADF Duplex</source>
        <translation>自动进纸双面</translation>
    </message>
    <message>
        <source>ADF Front</source>
        <translation>自动进纸正面</translation>
    </message>
    <message>
        <source>ADF_DUPLEX</source>
        <translation>自动进纸双面</translation>
    </message>
    <message>
        <source>ADF_FRONT</source>
        <translation>自动进纸正面</translation>
    </message>
    <message>
        <source>FLAT_FRONT</source>
        <translation>平板</translation>
    </message>
    <message>
        <source>Simplex</source>
        <translation>单面</translation>
    </message>
    <message>
        <source>Duplex</source>
        <translation>双面</translation>
    </message>
    <message>
        <source>Flatbed</source>
        <translation>平板</translation>
    </message>
    <message>
        <source>Auto Detection</source>
        <translation>自动检测</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自动</translation>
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
        <translation>线稿</translation>
    </message>
    <message>
        <source>Feeder</source>
        <translation>进纸器</translation>
    </message>
</context>
<context>
    <name>SetWindow_ZVR</name>
    <message>
        <source>General Settings</source>
        <translation>通用设置</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Play a sound when completed</source>
        <translation>完成时播放提示音</translation>
    </message>
    <message>
        <source>Select a location</source>
        <translation>选择位置</translation>
    </message>
</context>
</TS>
