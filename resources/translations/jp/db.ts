<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>DataDirGuard</name>
    <message>
        <location filename="../../../app/datadirguard.cpp" line="22" />
        <source>The data folder %1 is in use by another copy of Halvien Orb Browser: close that copy and start again.</source>
        <translation>データフォルダ %1 は別の Halvien Orb Browser が使用中です。そちらを終了してから、もう一度起動してください。</translation>
    </message>
    <message>
        <location filename="../../../app/datadirguard.cpp" line="28" />
        <source>The database %1 is damaged and its measurements cannot be shown: choose Yes to keep it as %2 and start a new, empty database, or Cancel to quit and restore it from a backup.</source>
        <translation>データベース %1 が破損しているため、測定データを表示できません。「はい」を選ぶと %2 として残したうえで新しい空のデータベースを作成します。「キャンセル」を選ぶと終了しますので、バックアップから復元してください。</translation>
    </message>
    <message>
        <location filename="../../../app/datadirguard.cpp" line="35" />
        <source>The database %1 cannot be opened: give yourself the right to read and write it, and start again.</source>
        <translation>データベース %1 を開けません。読み書きの権限を付けてから、もう一度起動してください。</translation>
    </message>
    <message>
        <location filename="../../../app/datadirguard.cpp" line="41" />
        <source>The damaged database %1 could not be moved aside, so no new one was started: move it away yourself and start again.</source>
        <translation>破損したデータベース %1 を退避できなかったため、新しいデータベースは作成していません。ご自身で移動してから、もう一度起動してください。</translation>
    </message>
    <message>
        <location filename="../../../app/datadirguard.cpp" line="47" />
        <source>The data folder %1 cannot be used: check that it exists and that you may write to it.</source>
        <translation>データフォルダ %1 を使用できません。フォルダがあること、書き込み権限があることを確認してください。</translation>
    </message>
    <message>
        <location filename="../../../app/datadirguard.cpp" line="58" />
        <location filename="../../../app/datadirguard.cpp" line="64" />
        <location filename="../../../app/datadirguard.cpp" line="74" />
        <location filename="../../../app/datadirguard.cpp" line="81" />
        <location filename="../../../app/datadirguard.cpp" line="88" />
        <source>Message</source>
        <translation>メッセージ</translation>
    </message>
</context>
<context>
    <name>DataDirValidator</name>
    <message>
        <location filename="../../../app/datadirvalidator.cpp" line="16" />
        <source>Message</source>
        <translation>メッセージ</translation>
    </message>
    <message>
        <location filename="../../../app/datadirvalidator.cpp" line="24" />
        <source>Permission denied</source>
        <translation>アクセス権限がありません</translation>
    </message>
    <message>
        <location filename="../../../app/datadirvalidator.cpp" line="29" />
        <source>Please relaunch the software with administrator privileges or reselect the directory</source>
        <translation>管理者権限でソフトウェアを起動し直すか、ディレクトリを選択し直してください</translation>
    </message>
    <message>
        <location filename="../../../app/datadirvalidator.cpp" line="34" />
        <source>Can not select subdirectory.</source>
        <translation>サブディレクトリは選択できません。</translation>
    </message>
</context>
<context>
    <name>DbOperator</name>
    <message>
        <location filename="../../../db/dbwriters.cpp" line="118" />
        <source>Halvien_</source>
        <translation>Halvien_</translation>
    </message>
</context>
<context>
    <name>SetDataDirDlg</name>
    <message>
        <location filename="../../../app/setdatadirdlg.ui" line="19" />
        <source>Setting</source>
        <translation>設定</translation>
    </message>
    <message>
        <location filename="../../../app/setdatadirdlg.ui" line="40" />
        <source>Select directory to save data:</source>
        <translation>データの保存先ディレクトリを選択してください:</translation>
    </message>
    <message>
        <location filename="../../../app/setdatadirdlg.ui" line="65" />
        <location filename="../../../app/setdatadirdlg.cpp" line="33" />
        <source>Browser</source>
        <translation>参照</translation>
    </message>
    <message>
        <location filename="../../../app/setdatadirdlg.cpp" line="19" />
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../../app/setdatadirdlg.cpp" line="20" />
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
</TS>