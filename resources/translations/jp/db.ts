<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>DataDirValidator</name>
    <message>
        <location filename="../../../app/datadirvalidator.cpp" line="68"/>
        <source>Message</source>
        <translation>メッセージ</translation>
    </message>
    <message>
        <location filename="../../../app/datadirvalidator.cpp" line="100"/>
        <source>Permission denied</source>
        <translation>アクセス権限がありません</translation>
    </message>
    <message>
        <location filename="../../../app/datadirvalidator.cpp" line="105"/>
        <source>Please relaunch the software with administrator privileges or reselect the directory</source>
        <translation>管理者権限でソフトウェアを起動し直すか、ディレクトリを選択し直してください</translation>
    </message>
    <message>
        <location filename="../../../app/datadirvalidator.cpp" line="110"/>
        <source>Can not select subdirectory.</source>
        <translation>サブディレクトリは選択できません。</translation>
    </message>
</context>
<context>
    <name>DbOperator</name>
    <message>
        <location filename="../../../db/dboperator.cpp" line="718"/>
        <source>Halvien_</source>
        <translation>Halvien_</translation>
    </message>
</context>
<context>
    <name>SetDataDirDlg</name>
    <message>
        <location filename="../../../app/setdatadirdlg.ui" line="19"/>
        <source>Setting</source>
        <translation>設定</translation>
    </message>
    <message>
        <location filename="../../../app/setdatadirdlg.ui" line="40"/>
        <source>Select directory to save data:</source>
        <translation>データの保存先ディレクトリを選択してください:</translation>
    </message>
    <message>
        <location filename="../../../app/setdatadirdlg.ui" line="65"/>
        <location filename="../../../app/setdatadirdlg.cpp" line="32"/>
        <source>Browser</source>
        <translation>参照</translation>
    </message>
    <message>
        <location filename="../../../app/setdatadirdlg.cpp" line="18"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../../app/setdatadirdlg.cpp" line="19"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
</TS>
