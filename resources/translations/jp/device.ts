<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>DevFilter</name>
    <message>
        <location filename="../../../catalogue/devicemodels.cpp" line="16" />
        <source>Halvien Orb</source>
        <translation>Halvien Orb</translation>
    </message>
    <message>
        <location filename="../../../catalogue/devicemodels.cpp" line="17" />
        <source>Halvien Tal</source>
        <translation>Halvien Tal</translation>
    </message>
    <message>
        <location filename="../../../catalogue/devicemodels.cpp" line="18" />
        <source>Halvien Mira</source>
        <translation>Halvien Mira</translation>
    </message>
</context>
<context>
    <name>DeviceWidget</name>
    <message>
        <location filename="../../../device/ui/devicewidget.cpp" line="18" />
        <source>Serial Number :</source>
        <translation>シリアル番号 :</translation>
    </message>
    <message>
        <location filename="../../../device/ui/devicewidget.cpp" line="19" />
        <source>Software Version :</source>
        <translation>ソフトウェアバージョン :</translation>
    </message>
    <message>
        <location filename="../../../device/ui/devicewidget.cpp" line="32" />
        <source>State : Connected</source>
        <translation>状態 : 接続中</translation>
    </message>
    <message>
        <location filename="../../../device/ui/devicewidget.cpp" line="32" />
        <source>State : Offline</source>
        <translation>状態 : オフライン</translation>
    </message>
</context>
<context>
    <name>DownloadDeviceWidget</name>
    <message>
        <location filename="../../../device/ui/downloaddevicewidget.cpp" line="23" />
        <source>Serial Number :</source>
        <translation>シリアル番号 :</translation>
    </message>
    <message>
        <location filename="../../../device/ui/downloaddevicewidget.cpp" line="24" />
        <source>Software Version :</source>
        <translation>ソフトウェアバージョン :</translation>
    </message>
    <message>
        <location filename="../../../device/ui/downloaddevicewidget.cpp" line="61" />
        <source>progress bar</source>
        <translation>進行状況</translation>
    </message>
    <message>
        <location filename="../../../device/ui/downloaddevicewidget.cpp" line="84" />
        <source>Data processing...Please wait...</source>
        <translation>データを処理しています…しばらくお待ちください…</translation>
    </message>
    <message>
        <location filename="../../../device/ui/downloaddevicewidget.cpp" line="99" />
        <source>Download completed</source>
        <translation>ダウンロードが完了しました</translation>
    </message>
    <message>
        <location filename="../../../device/ui/downloaddevicewidget.cpp" line="120" />
        <source>Download failed</source>
        <translation>ダウンロードに失敗しました</translation>
    </message>
    <message>
        <location filename="../../../device/ui/downloaddevicewidget.cpp" line="139" />
        <source>The data folder cannot be written to: check that it exists and that you may write to it.</source>
        <translation>データフォルダに書き込めません。フォルダがあること、書き込み権限があることを確認してください。</translation>
    </message>
    <message>
        <location filename="../../../device/ui/downloaddevicewidget.cpp" line="141" />
        <source>The disk is full: make room on it and download again.</source>
        <translation>ディスクがいっぱいです。空き容量を作ってから、もう一度ダウンロードしてください。</translation>
    </message>
    <message>
        <location filename="../../../device/ui/downloaddevicewidget.cpp" line="143" />
        <source>The monitor did not report its files: unplug it, plug it in again and download again.</source>
        <translation>モニターがファイル数を返しませんでした。いったん抜いて差し直し、もう一度ダウンロードしてください。</translation>
    </message>
    <message>
        <location filename="../../../device/ui/downloaddevicewidget.cpp" line="145" />
        <source>The monitor stopped answering: check the cable and download again.</source>
        <translation>モニターの応答が途絶えました。ケーブルを確認して、もう一度ダウンロードしてください。</translation>
    </message>
    <message>
        <location filename="../../../device/ui/downloaddevicewidget.cpp" line="147" />
        <source>The files from the monitor could not be read: download again.</source>
        <translation>モニターから受け取ったファイルを読み取れませんでした。もう一度ダウンロードしてください。</translation>
    </message>
    <message>
        <location filename="../../../device/ui/downloaddevicewidget.cpp" line="149" />
        <source>The measurements could not be stored and nothing was changed: download again.</source>
        <translation>測定データを保存できなかったため、何も変更していません。もう一度ダウンロードしてください。</translation>
    </message>
    <message>
        <location filename="../../../device/ui/downloaddevicewidget.cpp" line="151" />
        <source>The database is damaged: restart the program to replace it, then download again.</source>
        <translation>データベースが破損しています。プログラムを再起動して置き換えてから、もう一度ダウンロードしてください。</translation>
    </message>
</context>
<context>
    <name>SyncDlg</name>
    <message>
        <location filename="../../../device/ui/syncdlg.ui" line="19" />
        <location filename="../../../device/ui/syncdlg.cpp" line="28" />
        <source>connect</source>
        <translation>接続</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.ui" line="65" />
        <source>Refresh Device List</source>
        <translation>デバイス一覧を更新</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.ui" line="78" />
        <source>Copy the command, to paste it into a terminal</source>
        <translation>コマンドをコピーします（端末に貼り付けて実行してください）</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.ui" line="81" />
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.ui" line="68" />
        <source>Refresh</source>
        <translation>更新</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.ui" line="91" />
        <source>Download all device files</source>
        <translation>デバイスのすべてのファイルをダウンロード</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.ui" line="94" />
        <source>Download</source>
        <translation>ダウンロード</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.ui" line="104" />
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.cpp" line="140" />
        <source>Message</source>
        <translation>メッセージ</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.cpp" line="198" />
        <source>A monitor is plugged in whose model this program cannot read, so it is not listed.</source>
        <translation>このプログラムが読み取れない機種のモニターが接続されているため、一覧に表示していません。</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.cpp" line="201" />
        <source>A monitor is plugged in whose serial number cannot name its data folder, so it is not listed.</source>
        <translation>シリアル番号をデータフォルダ名に使えないモニターが接続されているため、一覧に表示していません。</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.cpp" line="219" />
        <source>A monitor is plugged in that you have no right to open, because the system rule that gives you that right is not installed; this command installs it (it asks for your password):</source>
        <translation>モニターが接続されていますが、開く権限がありません。その権限を与えるシステムのルールがインストールされていないためです。次のコマンドでインストールできます（パスワードを求められます）:</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.cpp" line="224" />
        <source>A monitor is plugged in that you have no right to open.</source>
        <translation>モニターが接続されていますが、開く権限がありません。</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.cpp" line="228" />
        <source>A monitor is plugged in that you have no right to open, although the system rule that gives you that right is installed: unplug it and plug it in again while you are logged in at this computer&apos;s own screen and keyboard.</source>
        <translation>モニターが接続されていますが、開く権限がありません。その権限を与えるシステムのルールはインストールされています。このコンピューターの画面とキーボードでログインしている状態で、モニターを抜いてもう一度接続してください。</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.cpp" line="233" />
        <source>A monitor is plugged in that another program is using; close that program and the monitor appears here.</source>
        <translation>モニターが接続されていますが、別のプログラムが使用中です。そのプログラムを終了すると、ここに表示されます。</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.cpp" line="216" />
        <source>The data folder %1 does not exist: connect the drive it is on, or create it, and download again.</source>
        <translation>データフォルダ %1 がありません。保存先のドライブを接続するかフォルダを作成してから、もう一度ダウンロードしてください。</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.cpp" line="219" />
        <source>The data folder %1 is not a folder: move the file that has its name away and download again.</source>
        <translation>データフォルダ %1 はフォルダではありません。同じ名前のファイルを移動してから、もう一度ダウンロードしてください。</translation>
    </message>
    <message>
        <location filename="../../../device/ui/syncdlg.cpp" line="222" />
        <source>The data folder %1 cannot be written to: give yourself the right to write to it and download again.</source>
        <translation>データフォルダ %1 に書き込めません。書き込み権限を付けてから、もう一度ダウンロードしてください。</translation>
    </message>
</context>
<context>
    <name>halvienDevice</name>
    <message>
        <location filename="../../../device/halviendevice.cpp" line="71" />
        <source>Halvien_</source>
        <translation>Halvien_</translation>
    </message>
</context>
</TS>