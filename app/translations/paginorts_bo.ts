<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="bo_CN">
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
</context>
<context>
    <name>MainWindow_ZVR</name>
    <message>
        <source>Paginor</source>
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
</TS>
