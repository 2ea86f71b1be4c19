<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="bo_CN">
<context>
    <name>ClosingInstanceNotice</name>
    <message>
        <source>Paginor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paginor is still closing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The page being scanned is saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scanner is being closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device search is ending.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A PDF document is being combined.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An OFD document is being combined.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paginor opens as soon as it has finished.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceManagerForm_ZVR</name>
    <message>
        <source>Detecting scanners...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No scanners found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanners</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Idle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Busy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Recent)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileListForm_ZVR</name>
    <message>
        <source>No scanned images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click Scan button to start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display in file manager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Combine into PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Combine into OFD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attach to mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Icon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display as</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>The drawing application is not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a location</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be exported</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Are you sure you want to delete the file(s) permanently?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be deleted</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>No file manager is available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No application is available to open &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be renamed: %1 (%2)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>No mail application is available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileRenameBar</name>
    <message>
        <source>File name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start at</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tips: Sort by selected file order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GetCameraInfoThread</name>
    <message>
        <source>Capture</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GetScannerInfoThread</name>
    <message>
        <source>Unsupported operation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scanner is busy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid data or parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paper jam in the document feeder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of paper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scanner cover is open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I/O error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not enough memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Initialization failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scanned page could not be processed: the scanner delivered %1 x %2 pixels of %3 bytes each, which cannot be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scanned page could not be processed: the image library did not accept it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scanned page could not be processed: not enough memory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A document on the scanned page could not be cut out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scanned page could not be saved as %1 in &quot;%2&quot;: the image library is not available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scanned page could not be saved: no temporary folder could be made in &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scanned page could not be saved: its image could not be written in &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 document could not be written in &quot;%2&quot;; the scanned page was kept as &quot;%3&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scanned page could not be saved in &quot;%1&quot;. Check that the folder exists, can be written to and has free space.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 The scan was stopped. Pages saved before: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scanned page could not be saved as %1: at %2 x %3 pixels it is too large for the format, which holds at most %4 pixels a side.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scan ended without image data from the scanner: nothing was saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sheet %1 was cut short by the scanner: the page saved of it is incomplete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sheet %1 was cut short: the scanner reported no more documents in the middle of it. The sheet was not saved and the scan was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scanner stopped sending data: the page being scanned was not saved and the scan was stopped. The pages saved before are kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sheet %1 gave no image: the scanner ended it before its first line, so nothing of it was saved. Put it back to scan it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sheets %1 gave no image: the scanner ended them before their first line, so nothing of them was saved. Put them back to scan them again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sheets that went through the feeder without being saved: %1. Put them back to scan them again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LDialog</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LFileIconProvider</name>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OFD document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LFloatingMessage</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LTitlebar</name>
    <message>
        <source>Menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow_ZVR</name>
    <message>
        <source>Paginor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MergeCoordinator</name>
    <message>
        <source>Combining into OFD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Combining into PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files are already being combined into a PDF document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files are already being combined into an OFD document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The combined document could not be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF files cannot be combined into an OFD document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 should not be smaller than 10*10 pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to combine files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Errors:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Combining was cancelled; no document was written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The combined document was already written when combining was cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only the first %1 of %2 selected files will be combined.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Combine</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProgressBarWindow_ZVR</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Combining into OFD...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Combining into PDF...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Paginor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paginor is a scanner management tool that supports a variety of scanning devices.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScanCoordinator</name>
    <message>
        <source>Scanners are being detected, please scan again when it is done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Scan finished, %n file(s) saved, please view them in the &quot;Files&quot; tab</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ScanForm_ZVR</name>
    <message>
        <source>Photo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Barcode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Certificate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OCR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanning...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scanner is not connected, please select another one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to scan with the unsupported device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan failed, error:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colorful</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grey</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Black and white</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Multiple areas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhanced color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red seal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill missing corners</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Optimization</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scan folder cannot be written, please choose another one in the settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The path of the scan folder is too long, please choose a shorter one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture failed, no file was saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 picture(s) could not be converted to %2 and were kept as JPEG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The capture was kept in the folder &quot;scannerTmp&quot; of Downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan finished, please view files in the &quot;Files&quot; tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The camera sends no picture: check its cable and choose it again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScanOptionTexts</name>
    <message>
        <source>Scan Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ADF Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ADF Duplex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ADF Front</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ADF_DUPLEX</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ADF_FRONT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FLAT_FRONT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simplex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flatbed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Detection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Black &amp; White</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lineart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feeder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetWindow_ZVR</name>
    <message>
        <source>General Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play a sound when completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a location</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
