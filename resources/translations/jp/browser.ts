<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>CheckDispController</name>
    <message>
        <location filename="../../../browser/checkdispcontroller.cpp" line="287" />
        <source>item delete?</source>
        <translation>を削除しますか？</translation>
    </message>
    <message>
        <location filename="../../../browser/checkdispcontroller.cpp" line="304" />
        <location filename="../../../browser/checkdispcontroller.cpp" line="379" />
        <source>Message</source>
        <translation>メッセージ</translation>
    </message>
    <message>
        <location filename="../../../browser/checkdispcontroller.cpp" line="380" />
        <source>Are you sure delete all selected items?</source>
        <translation>選択したすべての項目を削除しますか？</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../../../browser/mainwindow.ui" line="26" />
        <location filename="../../../browser/mainwindow.cpp" line="29" />
        <source>Halvien Orb Browser</source>
        <translation>Halvien Orb ブラウザー</translation>
    </message>
    <message>
        <location filename="../../../browser/mainwindow.ui" line="70" />
        <location filename="../../../browser/mainwindow.ui" line="73" />
        <location filename="../../../browser/mainwindow.cpp" line="32" />
        <source>Connect</source>
        <translation>接続</translation>
    </message>
    <message>
        <location filename="../../../browser/mainwindow.ui" line="102" />
        <location filename="../../../browser/mainwindow.cpp" line="35" />
        <source>Upload all data to the cloud.</source>
        <translation>すべてのデータをクラウドにアップロードします。</translation>
    </message>
    <message>
        <location filename="../../../browser/mainwindow.ui" line="134" />
        <location filename="../../../browser/mainwindow.ui" line="150" />
        <location filename="../../../browser/mainwindow.cpp" line="30" />
        <location filename="../../../browser/mainwindow.cpp" line="31" />
        <source>Select multiple records using CTRL and SHIFT key</source>
        <translation>CTRL キーと SHIFT キーで複数の記録を選択できます</translation>
    </message>
    <message>
        <location filename="../../../browser/mainwindow.ui" line="137" />
        <source>Print</source>
        <translation>印刷</translation>
    </message>
    <message>
        <location filename="../../../browser/mainwindow.ui" line="153" />
        <source>Save as PDF</source>
        <translation>PDF で保存</translation>
    </message>
    <message>
        <location filename="../../../browser/mainwindow.ui" line="182" />
        <location filename="../../../browser/mainwindow.ui" line="185" />
        <location filename="../../../browser/mainwindow.cpp" line="33" />
        <source>Setting</source>
        <translation>設定</translation>
    </message>
    <message>
        <location filename="../../../browser/mainwindow.ui" line="198" />
        <location filename="../../../browser/mainwindow.cpp" line="34" />
        <source>About me</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <location filename="../../../browser/mainwindow.ui" line="201" />
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <location filename="../../../browser/mainwindow.cpp" line="207" />
        <location filename="../../../browser/mainwindow.cpp" line="223" />
        <source>Message</source>
        <translation>メッセージ</translation>
    </message>
    <message>
        <location filename="../../../browser/mainwindow.cpp" line="207" />
        <source>Printing failed</source>
        <translation>印刷できませんでした</translation>
    </message>
    <message>
        <location filename="../../../browser/mainwindow.cpp" line="218" />
        <source>Save As</source>
        <translation>名前を付けて保存</translation>
    </message>
    <message>
        <location filename="../../../browser/mainwindow.cpp" line="218" />
        <source>PDF File(*.pdf)</source>
        <translation>PDF ファイル(*.pdf)</translation>
    </message>
    <message>
        <location filename="../../../browser/mainwindow.cpp" line="223" />
        <source>create pdf failed</source>
        <translation>PDF ファイルを作成できませんでした</translation>
    </message>
</context>
</TS>