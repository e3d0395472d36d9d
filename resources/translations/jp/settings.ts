<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>Aboutme</name>
    <message>
        <location filename="../../../app/aboutme.ui" line="19" />
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <location filename="../../../app/aboutme.cpp" line="22" />
        <source>Halvien Orb Browser v</source>
        <translation>Halvien Orb Browser バージョン </translation>
    </message>
</context>
<context>
    <name>SettingDlg</name>
    <message>
        <location filename="../../../app/settingdlg.ui" line="19" />
        <location filename="../../../app/settingdlg.cpp" line="33" />
        <source>Setting</source>
        <translation>設定</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.ui" line="48" />
        <source>Data saved in :</source>
        <translation>データの保存先 :</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.ui" line="68" />
        <location filename="../../../app/settingdlg.cpp" line="89" />
        <source>Browser</source>
        <translation>参照</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.ui" line="75" />
        <source>Temperature :</source>
        <translation>温度 :</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.ui" line="100" />
        <source>Celsuis</source>
        <translation>摂氏</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.ui" line="107" />
        <source>Fahrenheit</source>
        <translation>華氏</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.ui" line="130" />
        <source>Distance unit :</source>
        <translation>距離の単位 :</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.ui" line="155" />
        <source>Metric</source>
        <translation>メートル法</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.ui" line="162" />
        <source>Imperial</source>
        <translation>ヤード・ポンド法</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.ui" line="185" />
        <source>APIURL :</source>
        <translation>API URL :</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.ui" line="195" />
        <source>USERID :</source>
        <translation>ユーザー ID :</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.ui" line="205" />
        <source>PASSWORD :</source>
        <translation>パスワード :</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.ui" line="218" />
        <source>The address starts with http://: the password travels unencrypted.</source>
        <translation>アドレスが http:// で始まっています。パスワードは暗号化されずに送信されます。</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.ui" line="228" />
        <source>Language :</source>
        <translation>言語 :</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.cpp" line="57" />
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.cpp" line="58" />
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.cpp" line="61" />
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.cpp" line="62" />
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.cpp" line="182" />
        <location filename="../../../app/settingdlg.cpp" line="185" />
        <source>Message</source>
        <translation>メッセージ</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.cpp" line="200" />
        <source>The data was not moved: %1 is in use by another copy of Halvien Orb Browser. Your data stays in %2.</source>
        <translation>データは移動していません。%1 は別の Halvien Orb Browser が使用中です。データは %2 にそのまま残っています。</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.cpp" line="203" />
        <source>The data was not moved: %1 already holds a database. Your data stays in %2.</source>
        <translation>データは移動していません。%1 にはすでにデータベースがあります。データは %2 にそのまま残っています。</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.cpp" line="205" />
        <source>The data was not moved: there is not enough free space in %1. Your data stays in %2.</source>
        <translation>データは移動していません。%1 の空き容量が足りません。データは %2 にそのまま残っています。</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.cpp" line="208" />
        <source>The data was not moved: the settings file could not be written. Your data stays in %1.</source>
        <translation>データは移動していません。設定ファイルに書き込めませんでした。データは %1 にそのまま残っています。</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.cpp" line="213" />
        <source>The data was not moved: it could not be copied to %1. Your data stays in %2.</source>
        <translation>データは移動していません。%1 にコピーできませんでした。データは %2 にそのまま残っています。</translation>
    </message>
    <message>
        <location filename="../../../app/settingdlg.cpp" line="224" />
        <source>Your data is now in %1, but these files could not be moved and are still in %2:</source>
        <translation>データは %1 に移動しましたが、次のファイルは移動できず、%2 に残っています:</translation>
    </message>
</context>
</TS>