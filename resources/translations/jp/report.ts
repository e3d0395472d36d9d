<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>BasePaintHelper</name>
    <message>
        <location filename="../../../report/basepainthelper.cpp" line="100" />
        <source>Report</source>
        <translation>レポート</translation>
    </message>
    <message>
        <location filename="../../../report/basepainthelper.cpp" line="143" />
        <source>Name:</source>
        <translation>氏名:</translation>
    </message>
    <message>
        <location filename="../../../report/basepainthelper.cpp" line="143" />
        <source>Gender:</source>
        <translation>性別:</translation>
    </message>
    <message>
        <location filename="../../../report/basepainthelper.cpp" line="143" />
        <source>Date of birth:</source>
        <translation>生年月日:</translation>
    </message>
    <message>
        <location filename="../../../report/basepainthelper.cpp" line="162" />
        <source>Remarks:</source>
        <translation>備考:</translation>
    </message>
</context>
<context>
    <name>ReportHelper</name>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="247" />
        <source>bandwidth:</source>
        <translation>帯域幅:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="356" />
        <location filename="../../../report/reporthelper.cpp" line="398" />
        <location filename="../../../report/reporthelper.cpp" line="435" />
        <source>Measuring Mode:</source>
        <translation>測定モード:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="356" />
        <source>ECG Recorder</source>
        <translation>心電図レコーダー</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="357" />
        <location filename="../../../report/reporthelper.cpp" line="399" />
        <location filename="../../../report/reporthelper.cpp" line="436" />
        <source>Date/Time:</source>
        <translation>日時:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="361" />
        <location filename="../../../report/reporthelper.cpp" line="403" />
        <location filename="../../../report/reporthelper.cpp" line="444" />
        <source>Heart Rate:</source>
        <translation>心拍数:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="363" />
        <location filename="../../../report/reporthelper.cpp" line="404" />
        <location filename="../../../report/reporthelper.cpp" line="446" />
        <source>QRS:</source>
        <translation>QRS:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="365" />
        <location filename="../../../report/reporthelper.cpp" line="406" />
        <location filename="../../../report/reporthelper.cpp" line="447" />
        <source>QT:</source>
        <translation>QT:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="367" />
        <location filename="../../../report/reporthelper.cpp" line="407" />
        <location filename="../../../report/reporthelper.cpp" line="448" />
        <source>QTc:</source>
        <translation>QTc:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="371" />
        <source>ST:</source>
        <translation>ST:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="374" />
        <source>Description:</source>
        <translation>所見:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="393" />
        <location filename="../../../report/reporthelper.cpp" line="429" />
        <source>Name:</source>
        <translation>氏名:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="394" />
        <location filename="../../../report/reporthelper.cpp" line="430" />
        <source>Gender:</source>
        <translation>性別:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="395" />
        <source>Date of birth:</source>
        <translation>生年月日:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="398" />
        <source>Daily Check</source>
        <translation>デイリーチェック</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="410" />
        <location filename="../../../report/reporthelper.cpp" line="454" />
        <source>ECG:</source>
        <translation>心電図:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="413" />
        <location filename="../../../report/reporthelper.cpp" line="462" />
        <source>SpO2:</source>
        <translation>SpO2:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="428" />
        <source>Patient ID:</source>
        <translation>患者ID:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="431" />
        <source>Date of Birth:</source>
        <translation>生年月日:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="435" />
        <source>Spot Check</source>
        <translation>スポットチェック</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="453" />
        <location filename="../../../report/reporthelper.cpp" line="456" />
        <location filename="../../../report/reporthelper.cpp" line="465" />
        <source>Not applicable</source>
        <translation>未測定</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="463" />
        <source>PR:</source>
        <translation>脈拍数:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="470" />
        <source>Temperature:</source>
        <translation>体温:</translation>
    </message>
</context>
<context>
    <name>SlmReportHelper</name>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="50" />
        <source>hour</source>
        <translation>時間</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="50" />
        <location filename="../../../report/slmreporthelper.cpp" line="51" />
        <source>minute</source>
        <translation>分</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="50" />
        <location filename="../../../report/slmreporthelper.cpp" line="51" />
        <source>second</source>
        <translation>秒</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="109" />
        <source>SPO2(%)</source>
        <translation>SpO2(%)</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="112" />
        <source>PR(/min)</source>
        <translation>脈拍数(/分)</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="145" />
        <source>drops, Total time :</source>
        <translation>回低下、合計時間 :</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="152" />
        <source>Measuring Mode:</source>
        <translation>測定モード:</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="152" />
        <source>Sleep Monitor</source>
        <translation>睡眠モニター</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="153" />
        <source>Total Duration:</source>
        <translation>記録時間:</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="154" />
        <source>Average:</source>
        <translation>平均SpO2:</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="157" />
        <source>Date/Time:</source>
        <translation>日時:</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="158" />
        <source>&lt;90% Statistics:</source>
        <translation>90%未満の統計:</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="159" />
        <source>Lowest:</source>
        <translation>最低SpO2:</translation>
    </message>
</context>
</TS>