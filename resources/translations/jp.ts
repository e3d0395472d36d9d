<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AlreadyRunMessage</name>
    <message>
        <location filename="../../app/main.cpp" line="32" />
        <source>Halvien Orb Browser</source>
        <translation>Halvien Orb ブラウザー</translation>
    </message>
    <message>
        <location filename="../../app/main.cpp" line="33" />
        <source>Halvien Orb Browser is already running...</source>
        <translation>Halvien Orb ブラウザーはすでに起動しています…</translation>
    </message>
</context>
<context>
    <name>CheckHelper</name>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="29" />
        <source>ECG Recorder</source>
        <translation>心電図レコーダー</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="30" />
        <location filename="../../catalogue/checkhelper.cpp" line="41" />
        <source>ECG_Report</source>
        <translation>心電図レポート</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="31" />
        <source>Pulse Oximeter</source>
        <translation>パルスオキシメーター</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="32" />
        <source>Thermometer</source>
        <translation>体温計</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="33" />
        <source>Pedometer</source>
        <translation>歩数計</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="34" />
        <source>Daily Check</source>
        <translation>デイリーチェック</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="35" />
        <source>Daily_Check_Report</source>
        <translation>デイリーチェックレポート</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="36" />
        <source>Spot Check</source>
        <translation>スポットチェック</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="37" />
        <source>Spot_Check_Report</source>
        <translation>スポットチェックレポート</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="38" />
        <source>Sleep Monitor</source>
        <translation>睡眠モニター</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="39" />
        <source>Sleep_Monitor_Report</source>
        <translation>睡眠モニターレポート</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="40" />
        <source>Pelindra Recorder</source>
        <translation>Pelindra レコーダー</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="42" />
        <source>NIBP</source>
        <translation>血圧計</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="126" />
        <source>Report</source>
        <translation>レポート</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="134" />
        <source>Regular ECG Rhythm</source>
        <translation>心電図リズムは正常です</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="135" />
        <source>High Heart Rate</source>
        <translation>心拍数が高い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="136" />
        <source>Low Heart Rate</source>
        <translation>心拍数が低い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="137" />
        <source>High QRS Value</source>
        <translation>QRS 幅が広い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="138" />
        <source>High ST Value</source>
        <translation>ST 上昇</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="139" />
        <source>Low ST Value</source>
        <translation>ST 低下</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="140" />
        <source>Irregular ECG Rhythm</source>
        <translation>心電図リズムが不規則です</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="141" />
        <source>Suspected Premature Beat</source>
        <translation>期外収縮の疑い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="142" />
        <location filename="../../catalogue/checkhelper.cpp" line="174" />
        <location filename="../../catalogue/checkhelper.cpp" line="187" />
        <location filename="../../catalogue/checkhelper.cpp" line="204" />
        <source>Unable to Analyze</source>
        <translation>解析できません</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="173" />
        <source>Normal range blood pressure</source>
        <translation>血圧は正常範囲です</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="176" />
        <source>High range blood pressure</source>
        <translation>血圧が高めです</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="183" />
        <source>Normal Blood Oxygen</source>
        <translation>血中酸素は正常です</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="185" />
        <source>Low Blood Oxygen</source>
        <translation>血中酸素が低い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="196" />
        <source>No abnormalities detected</source>
        <translation>異常は検出されませんでした</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="200" />
        <source>Blood Oxygen drops detected</source>
        <translation>血中酸素の低下を検出しました</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="223" />
        <source>Wide</source>
        <translation>ワイド</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="223" />
        <source>Normal</source>
        <translation>ノーマル</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="230" />
        <location filename="../../catalogue/checkhelper.cpp" line="240" />
        <source>LEAD I</source>
        <translation>第 I 誘導</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="231" />
        <location filename="../../catalogue/checkhelper.cpp" line="236" />
        <source>No</source>
        <translation>なし</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="235" />
        <location filename="../../catalogue/checkhelper.cpp" line="245" />
        <source>LEAD II</source>
        <translation>第 II 誘導</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="241" />
        <location filename="../../catalogue/checkhelper.cpp" line="246" />
        <source>Yes</source>
        <translation>あり</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="250" />
        <source>LEAD Pelindra</source>
        <translation>Pelindra 誘導</translation>
    </message>
</context>
<context>
    <name>Common</name>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="307" />
        <source>Male</source>
        <translation>男性</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="309" />
        <source>Female</source>
        <translation>女性</translation>
    </message>
</context>
</TS>