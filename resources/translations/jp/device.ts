<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>DevFilter</name>
    <message>
        <location filename="../../../device/devicemanager.cpp" line="29" />
        <source>Halvien Orb</source>
        <translation>Halvien Orb</translation>
    </message>
    <message>
        <location filename="../../../device/devicemanager.cpp" line="31" />
        <source>Halvien Tal</source>
        <translation>Halvien Tal</translation>
    </message>
    <message>
        <location filename="../../../device/devicemanager.cpp" line="33" />
        <source>Halvien Mira</source>
        <translation>Halvien Mira</translation>
    </message>
</context>
<context>
    <name>DeviceWidget</name>
    <message>
        <location filename="../../../device/devicewidget.cpp" line="17" />
        <source>Serial Number :</source>
        <translation>シリアル番号 :</translation>
    </message>
    <message>
        <location filename="../../../device/devicewidget.cpp" line="18" />
        <source>Software Version :</source>
        <translation>ソフトウェアバージョン :</translation>
    </message>
    <message>
        <location filename="../../../device/devicewidget.cpp" line="35" />
        <source>State : Connected</source>
        <translation>状態 : 接続中</translation>
    </message>
    <message>
        <location filename="../../../device/devicewidget.cpp" line="35" />
        <source>State : Offline</source>
        <translation>状態 : オフライン</translation>
    </message>
</context>
<context>
    <name>DownloadDeviceWidget</name>
    <message>
        <location filename="../../../device/downloaddevicewidget.cpp" line="22" />
        <source>Serial Number :</source>
        <translation>シリアル番号 :</translation>
    </message>
    <message>
        <location filename="../../../device/downloaddevicewidget.cpp" line="23" />
        <source>Software Version :</source>
        <translation>ソフトウェアバージョン :</translation>
    </message>
    <message>
        <location filename="../../../device/downloaddevicewidget.cpp" line="55" />
        <source>progress bar</source>
        <translation>進行状況</translation>
    </message>
    <message>
        <location filename="../../../device/downloaddevicewidget.cpp" line="78" />
        <source>Data processing...Please wait...</source>
        <translation>データを処理しています…しばらくお待ちください…</translation>
    </message>
    <message>
        <location filename="../../../device/downloaddevicewidget.cpp" line="90" />
        <source>Download completed</source>
        <translation>ダウンロードが完了しました</translation>
    </message>
    <message>
        <location filename="../../../device/downloaddevicewidget.cpp" line="92" />
        <source>Download failed</source>
        <translation>ダウンロードに失敗しました</translation>
    </message>
</context>
<context>
    <name>SyncDlg</name>
    <message>
        <location filename="../../../device/syncdlg.ui" line="19" />
        <location filename="../../../device/syncdlg.cpp" line="25" />
        <source>connect</source>
        <translation>接続</translation>
    </message>
    <message>
        <location filename="../../../device/syncdlg.ui" line="58" />
        <source>Refresh Device List</source>
        <translation>デバイス一覧を更新</translation>
    </message>
    <message>
        <location filename="../../../device/syncdlg.ui" line="61" />
        <source>Refresh</source>
        <translation>更新</translation>
    </message>
    <message>
        <location filename="../../../device/syncdlg.ui" line="84" />
        <source>Download all device files</source>
        <translation>デバイスのすべてのファイルをダウンロード</translation>
    </message>
    <message>
        <location filename="../../../device/syncdlg.ui" line="87" />
        <source>Download</source>
        <translation>ダウンロード</translation>
    </message>
    <message>
        <location filename="../../../device/syncdlg.ui" line="97" />
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>halvienDevice</name>
    <message>
        <location filename="../../../device/halviendevice.cpp" line="361" />
        <source>Halvien_</source>
        <translation>Halvien_</translation>
    </message>
</context>
</TS>