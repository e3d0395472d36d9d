<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AlreadyRunMessage</name>
    <message>
        <location filename="../../app/main.cpp" line="30" />
        <source>Halvien Orb Browser</source>
        <translation>Halvien Orb ブラウザー</translation>
    </message>
    <message>
        <location filename="../../app/main.cpp" line="31" />
        <source>Halvien Orb Browser is already running...</source>
        <translation>Halvien Orb ブラウザーはすでに起動しています…</translation>
    </message>
</context>
<context>
    <name>CheckHelper</name>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="28" />
        <source>ECG Recorder</source>
        <translation>心電図レコーダー</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="29" />
        <location filename="../../catalogue/checkhelper.cpp" line="40" />
        <source>ECG_Report</source>
        <translation>心電図レポート</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="30" />
        <source>Pulse Oximeter</source>
        <translation>パルスオキシメーター</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="31" />
        <source>Thermometer</source>
        <translation>体温計</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="32" />
        <source>Pedometer</source>
        <translation>歩数計</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="33" />
        <source>Daily Check</source>
        <translation>デイリーチェック</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="34" />
        <source>Daily_Check_Report</source>
        <translation>デイリーチェックレポート</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="35" />
        <source>Spot Check</source>
        <translation>スポットチェック</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="36" />
        <source>Spot_Check_Report</source>
        <translation>スポットチェックレポート</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="37" />
        <source>Sleep Monitor</source>
        <translation>睡眠モニター</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="38" />
        <source>Sleep_Monitor_Report</source>
        <translation>睡眠モニターレポート</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="39" />
        <source>Pelindra Recorder</source>
        <translation>Pelindra レコーダー</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="41" />
        <source>NIBP</source>
        <translation>血圧計</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="134" />
        <source>Report</source>
        <translation>レポート</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="142" />
        <source>Regular ECG Rhythm</source>
        <translation>心電図リズムは正常です</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="143" />
        <source>High Heart Rate</source>
        <translation>心拍数が高い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="144" />
        <source>Low Heart Rate</source>
        <translation>心拍数が低い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="145" />
        <source>High QRS Value</source>
        <translation>QRS 幅が広い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="146" />
        <source>High ST Value</source>
        <translation>ST 上昇</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="147" />
        <source>Low ST Value</source>
        <translation>ST 低下</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="148" />
        <source>Irregular ECG Rhythm</source>
        <translation>心電図リズムが不規則です</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="149" />
        <source>Suspected Premature Beat</source>
        <translation>期外収縮の疑い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="150" />
        <location filename="../../catalogue/checkhelper.cpp" line="182" />
        <location filename="../../catalogue/checkhelper.cpp" line="195" />
        <location filename="../../catalogue/checkhelper.cpp" line="212" />
        <source>Unable to Analyze</source>
        <translation>解析できません</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="181" />
        <source>Normal range blood pressure</source>
        <translation>血圧は正常範囲です</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="184" />
        <source>High range blood pressure</source>
        <translation>血圧が高めです</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="191" />
        <source>Normal Blood Oxygen</source>
        <translation>血中酸素は正常です</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="193" />
        <source>Low Blood Oxygen</source>
        <translation>血中酸素が低い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="204" />
        <source>No abnormalities detected</source>
        <translation>異常は検出されませんでした</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="208" />
        <source>Blood Oxygen drops detected</source>
        <translation>血中酸素の低下を検出しました</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="231" />
        <source>Wide</source>
        <translation>ワイド</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="231" />
        <source>Normal</source>
        <translation>ノーマル</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="238" />
        <location filename="../../catalogue/checkhelper.cpp" line="248" />
        <source>LEAD I</source>
        <translation>第 I 誘導</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="239" />
        <location filename="../../catalogue/checkhelper.cpp" line="244" />
        <source>No</source>
        <translation>なし</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="243" />
        <location filename="../../catalogue/checkhelper.cpp" line="253" />
        <source>LEAD II</source>
        <translation>第 II 誘導</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="249" />
        <location filename="../../catalogue/checkhelper.cpp" line="254" />
        <source>Yes</source>
        <translation>あり</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="258" />
        <source>LEAD Pelindra</source>
        <translation>Pelindra 誘導</translation>
    </message>
</context>
<context>
    <name>Common</name>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="315" />
        <source>Male</source>
        <translation>男性</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="317" />
        <source>Female</source>
        <translation>女性</translation>
    </message>
</context>
</TS>