<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>DailyWidget</name>
    <message>
        <location filename="../../../cards/dailywidget.cpp" line="59" />
        <source>Name :</source>
        <translation>氏名 :</translation>
    </message>
    <message>
        <location filename="../../../cards/dailywidget.cpp" line="71" />
        <source>HR :</source>
        <translation>心拍数 :</translation>
    </message>
    <message>
        <location filename="../../../cards/dailywidget.cpp" line="71" />
        <source>QRS :</source>
        <translation>QRS :</translation>
    </message>
    <message>
        <location filename="../../../cards/dailywidget.cpp" line="71" />
        <source>QT/QTc:</source>
        <translation>QT/QTc:</translation>
    </message>
    <message>
        <location filename="../../../cards/dailywidget.cpp" line="72" />
        <source>SpO2 :</source>
        <translation>SpO2 :</translation>
    </message>
</context>
<context>
    <name>EcgWidget</name>
    <message>
        <location filename="../../../cards/ecgwidget.cpp" line="66" />
        <source>ECG Lead :</source>
        <translation>誘導 :</translation>
    </message>
    <message>
        <location filename="../../../cards/ecgwidget.cpp" line="80" />
        <source>HR :</source>
        <translation>心拍数 :</translation>
    </message>
    <message>
        <location filename="../../../cards/ecgwidget.cpp" line="80" />
        <source>QRS :</source>
        <translation>QRS :</translation>
    </message>
    <message>
        <location filename="../../../cards/ecgwidget.cpp" line="80" />
        <source>QT/QTc :</source>
        <translation>QT/QTc :</translation>
    </message>
</context>
<context>
    <name>HoverButtons</name>
    <message>
        <location filename="../../../cards/hoverbuttons.cpp" line="18" />
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <location filename="../../../cards/hoverbuttons.cpp" line="19" />
        <source>Review</source>
        <translation>レポートを表示</translation>
    </message>
</context>
<context>
    <name>MyMessageBox</name>
    <message>
        <location filename="../../../cards/mymessagebox.cpp" line="19" />
        <source>Yes</source>
        <translation>はい</translation>
    </message>
    <message>
        <location filename="../../../cards/mymessagebox.cpp" line="21" />
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../../cards/mymessagebox.cpp" line="23" />
        <location filename="../../../cards/mymessagebox.cpp" line="25" />
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>NibpWidget</name>
    <message>
        <location filename="../../../cards/nibpwidget.cpp" line="47" />
        <source>Patient ID :</source>
        <translation>患者ID :</translation>
    </message>
    <message>
        <location filename="../../../cards/nibpwidget.cpp" line="48" />
        <source>Name :</source>
        <translation>氏名 :</translation>
    </message>
    <message>
        <location filename="../../../cards/nibpwidget.cpp" line="49" />
        <source>Birthday :</source>
        <translation>生年月日 :</translation>
    </message>
    <message>
        <location filename="../../../cards/nibpwidget.cpp" line="53" />
        <source>SYS :</source>
        <translation>最高血圧 :</translation>
    </message>
    <message>
        <location filename="../../../cards/nibpwidget.cpp" line="54" />
        <source>DIA :</source>
        <translation>最低血圧 :</translation>
    </message>
    <message>
        <location filename="../../../cards/nibpwidget.cpp" line="55" />
        <source>PR :</source>
        <translation>脈拍数 :</translation>
    </message>
</context>
<context>
    <name>NoDataWidget</name>
    <message>
        <location filename="../../../cards/nodatawidget.cpp" line="12" />
        <source>No Data</source>
        <translation>データなし</translation>
    </message>
</context>
<context>
    <name>OxiWidget</name>
    <message>
        <location filename="../../../cards/oxiwidget.cpp" line="42" />
        <source>Blood Oxygen(SpO2) :</source>
        <translation>血中酸素(SpO2) :</translation>
    </message>
    <message>
        <location filename="../../../cards/oxiwidget.cpp" line="43" />
        <source>Pulse Rate(PR) :</source>
        <translation>脈拍数(PR) :</translation>
    </message>
</context>
<context>
    <name>PedoWidget</name>
    <message>
        <location filename="../../../cards/pedowidget.cpp" line="51" />
        <source>Steps :</source>
        <translation>歩数 :</translation>
    </message>
    <message>
        <location filename="../../../cards/pedowidget.cpp" line="52" />
        <source>Distance :</source>
        <translation>距離 :</translation>
    </message>
    <message>
        <location filename="../../../cards/pedowidget.cpp" line="53" />
        <source>Total calorie :</source>
        <translation>消費カロリー :</translation>
    </message>
    <message>
        <location filename="../../../cards/pedowidget.cpp" line="54" />
        <source>Fat :</source>
        <translation>脂肪燃焼量 :</translation>
    </message>
    <message>
        <location filename="../../../cards/pedowidget.cpp" line="55" />
        <source>Speed :</source>
        <translation>速度 :</translation>
    </message>
    <message>
        <location filename="../../../cards/pedowidget.cpp" line="56" />
        <source>Total time :</source>
        <translation>合計時間 :</translation>
    </message>
    <message>
        <location filename="../../../cards/pedowidget.cpp" line="59" />
        <source>patient id :</source>
        <translation>患者ID :</translation>
    </message>
    <message>
        <location filename="../../../cards/pedowidget.cpp" line="60" />
        <source>Name :</source>
        <translation>氏名 :</translation>
    </message>
    <message>
        <location filename="../../../cards/pedowidget.cpp" line="61" />
        <source>Gender :</source>
        <translation>性別 :</translation>
    </message>
</context>
<context>
    <name>SlmWidget</name>
    <message>
        <location filename="../../../cards/slmwidget.cpp" line="78" />
        <location filename="../../../cards/slmwidget.cpp" line="80" />
        <source>minute</source>
        <translation>分</translation>
    </message>
    <message>
        <location filename="../../../cards/slmwidget.cpp" line="78" />
        <location filename="../../../cards/slmwidget.cpp" line="80" />
        <source>second</source>
        <translation>秒</translation>
    </message>
    <message>
        <location filename="../../../cards/slmwidget.cpp" line="80" />
        <source>hour</source>
        <translation>時間</translation>
    </message>
    <message>
        <location filename="../../../cards/slmwidget.cpp" line="93" />
        <source>drops, Total time :</source>
        <translation>回低下、合計時間 :</translation>
    </message>
    <message>
        <location filename="../../../cards/slmwidget.cpp" line="107" />
        <source>Total Duration :</source>
        <translation>記録時間 :</translation>
    </message>
    <message>
        <location filename="../../../cards/slmwidget.cpp" line="108" />
        <source>&lt;90% Statistics :</source>
        <translation>90%未満の統計 :</translation>
    </message>
    <message>
        <location filename="../../../cards/slmwidget.cpp" line="109" />
        <source>Average :</source>
        <translation>平均SpO2 :</translation>
    </message>
    <message>
        <location filename="../../../cards/slmwidget.cpp" line="110" />
        <source>Lowest :</source>
        <translation>最低SpO2 :</translation>
    </message>
</context>
<context>
    <name>SpotWidget</name>
    <message>
        <location filename="../../../cards/spotwidget.cpp" line="48" />
        <source>ECG not applicable</source>
        <translation>心電図 未測定</translation>
    </message>
    <message>
        <location filename="../../../cards/spotwidget.cpp" line="62" />
        <source>SpO2 not applicable</source>
        <translation>SpO2 未測定</translation>
    </message>
    <message>
        <location filename="../../../cards/spotwidget.cpp" line="74" />
        <source>PR :</source>
        <translation>脈拍数 :</translation>
    </message>
    <message>
        <location filename="../../../cards/spotwidget.cpp" line="75" />
        <source>SpO2 :</source>
        <translation>SpO2 :</translation>
    </message>
    <message>
        <location filename="../../../cards/spotwidget.cpp" line="80" />
        <source>patient id :</source>
        <translation>患者ID :</translation>
    </message>
    <message>
        <location filename="../../../cards/spotwidget.cpp" line="81" />
        <source>Name :</source>
        <translation>氏名 :</translation>
    </message>
    <message>
        <location filename="../../../cards/spotwidget.cpp" line="82" />
        <source>Gender :</source>
        <translation>性別 :</translation>
    </message>
    <message>
        <location filename="../../../cards/spotwidget.cpp" line="85" />
        <source>HR :</source>
        <translation>心拍数 :</translation>
    </message>
    <message>
        <location filename="../../../cards/spotwidget.cpp" line="85" />
        <source>QRS :</source>
        <translation>QRS :</translation>
    </message>
    <message>
        <location filename="../../../cards/spotwidget.cpp" line="85" />
        <source>QT/QTc :</source>
        <translation>QT/QTc :</translation>
    </message>
    <message>
        <location filename="../../../cards/spotwidget.cpp" line="107" />
        <source>Temperature :</source>
        <translation>体温 :</translation>
    </message>
    <message>
        <location filename="../../../cards/spotwidget.cpp" line="109" />
        <source>Temperature not applicable</source>
        <translation>体温 未測定</translation>
    </message>
</context>
<context>
    <name>TempWidget</name>
    <message>
        <location filename="../../../cards/tempwidget.cpp" line="37" />
        <source>Body temperature :</source>
        <translation>体温 :</translation>
    </message>
    <message>
        <location filename="../../../cards/tempwidget.cpp" line="37" />
        <source>Object temperature :</source>
        <translation>物体温度 :</translation>
    </message>
</context>
</TS>