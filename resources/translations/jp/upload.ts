<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>DeviceUploadHelper</name>
    <message>
        <location filename="../../../upload/deviceuploadhelper.cpp" line="32" />
        <source>No data found.</source>
        <translation>データが見つかりません。</translation>
    </message>
    <message>
        <location filename="../../../upload/deviceuploadhelper.cpp" line="103" />
        <source>Data upload completed.</source>
        <translation>データのアップロードが完了しました。</translation>
    </message>
    <message>
        <location filename="../../../upload/deviceuploadhelper.cpp" line="105" />
        <source>Data upload failed.</source>
        <translation>データのアップロードに失敗しました。</translation>
    </message>
    <message>
        <location filename="../../../upload/deviceuploadhelper.cpp" line="107" />
        <source>Some data upload failed.</source>
        <translation>一部のデータのアップロードに失敗しました。</translation>
    </message>
</context>
<context>
    <name>SingleUploadHelper</name>
    <message>
        <location filename="../../../upload/singleuploadhelper.cpp" line="24" />
        <location filename="../../../upload/singleuploadhelper.cpp" line="36" />
        <location filename="../../../upload/singleuploadhelper.cpp" line="75" />
        <source>Error: </source>
        <translation>エラー: </translation>
    </message>
    <message>
        <location filename="../../../upload/singleuploadhelper.cpp" line="63" />
        <source>Data upload completed.</source>
        <translation>データのアップロードが完了しました。</translation>
    </message>
    <message>
        <location filename="../../../upload/singleuploadhelper.cpp" line="71" />
        <source>The User ID or Password is incorrect.</source>
        <translation>ユーザーIDまたはパスワードが正しくありません。</translation>
    </message>
    <message>
        <location filename="../../../upload/singleuploadhelper.cpp" line="73" />
        <source>Under maintenance.</source>
        <translation>メンテナンス中です。</translation>
    </message>
</context>
<context>
    <name>UploadDlg</name>
    <message>
        <location filename="../../../upload/ui/uploaddlg.ui" line="19" />
        <location filename="../../../upload/ui/uploaddlg.cpp" line="23" />
        <source>Upload</source>
        <translation>アップロード</translation>
    </message>
    <message>
        <location filename="../../../upload/ui/uploaddlg.cpp" line="47" />
        <location filename="../../../upload/ui/uploaddlg.cpp" line="156" />
        <source>Message</source>
        <translation>メッセージ</translation>
    </message>
    <message>
        <location filename="../../../upload/ui/uploaddlg.cpp" line="47" />
        <source>Before upload data, set the URL, userid and password.</source>
        <translation>データをアップロードする前に、URL、ユーザーID、パスワードを設定してください。</translation>
    </message>
</context>
</TS>