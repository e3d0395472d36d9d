<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AlreadyRunMessage</name>
    <message>
        <location filename="../../app/main.cpp" line="29" />
        <source>Halvien Orb Browser</source>
        <translation>Halvien Orb ブラウザー</translation>
    </message>
    <message>
        <location filename="../../app/main.cpp" line="30" />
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
        <location filename="../../catalogue/checkhelper.cpp" line="115" />
        <source>Report</source>
        <translation>レポート</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="123" />
        <source>Regular ECG Rhythm</source>
        <translation>心電図リズムは正常です</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="124" />
        <source>High Heart Rate</source>
        <translation>心拍数が高い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="125" />
        <source>Low Heart Rate</source>
        <translation>心拍数が低い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="126" />
        <source>High QRS Value</source>
        <translation>QRS 幅が広い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="127" />
        <source>High ST Value</source>
        <translation>ST 上昇</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="128" />
        <source>Low ST Value</source>
        <translation>ST 低下</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="129" />
        <source>Irregular ECG Rhythm</source>
        <translation>心電図リズムが不規則です</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="130" />
        <source>Suspected Premature Beat</source>
        <translation>期外収縮の疑い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="131" />
        <location filename="../../catalogue/checkhelper.cpp" line="163" />
        <location filename="../../catalogue/checkhelper.cpp" line="176" />
        <location filename="../../catalogue/checkhelper.cpp" line="193" />
        <source>Unable to Analyze</source>
        <translation>解析できません</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="162" />
        <source>Normal range blood pressure</source>
        <translation>血圧は正常範囲です</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="165" />
        <source>High range blood pressure</source>
        <translation>血圧が高めです</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="172" />
        <source>Normal Blood Oxygen</source>
        <translation>血中酸素は正常です</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="174" />
        <source>Low Blood Oxygen</source>
        <translation>血中酸素が低い</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="185" />
        <source>No abnormalities detected</source>
        <translation>異常は検出されませんでした</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="189" />
        <source>Blood Oxygen drops detected</source>
        <translation>血中酸素の低下を検出しました</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="212" />
        <source>Wide</source>
        <translation>ワイド</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="212" />
        <source>Normal</source>
        <translation>ノーマル</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="219" />
        <location filename="../../catalogue/checkhelper.cpp" line="229" />
        <source>LEAD I</source>
        <translation>第 I 誘導</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="220" />
        <location filename="../../catalogue/checkhelper.cpp" line="225" />
        <source>No</source>
        <translation>なし</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="224" />
        <location filename="../../catalogue/checkhelper.cpp" line="234" />
        <source>LEAD II</source>
        <translation>第 II 誘導</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="230" />
        <location filename="../../catalogue/checkhelper.cpp" line="235" />
        <source>Yes</source>
        <translation>あり</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="239" />
        <source>LEAD Pelindra</source>
        <translation>Pelindra 誘導</translation>
    </message>
</context>
<context>
    <name>Common</name>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="296" />
        <source>Male</source>
        <translation>男性</translation>
    </message>
    <message>
        <location filename="../../catalogue/checkhelper.cpp" line="298" />
        <source>Female</source>
        <translation>女性</translation>
    </message>
</context>
<context>
    <name>StandInWindow</name>
    <message>
        <location filename="../../app/standinwindow.cpp" line="10" />
        <source>Halvien Orb Browser</source>
        <translation>Halvien Orb ブラウザー</translation>
    </message>
    <message>
        <location filename="../../app/standinwindow.cpp" line="11" />
        <source>Data directory: %1</source>
        <translation>データ保存先: %1</translation>
    </message>
</context>
</TS>