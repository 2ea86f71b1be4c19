<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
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
