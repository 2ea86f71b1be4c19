<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ug_CN">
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
