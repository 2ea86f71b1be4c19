<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
