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
    <name>EcgAnalyseDlg</name>
    <message>
        <location filename="../../../report/ui/ecganalysedlg.ui" line="14" />
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <location filename="../../../report/ui/ecganalysedlg.ui" line="52" />
        <source>hide ruler</source>
        <translation>ルーラーを隠す</translation>
    </message>
    <message>
        <location filename="../../../report/ui/ecganalysedlg.ui" line="75" />
        <source>timediff</source>
        <translation>時間差</translation>
    </message>
    <message>
        <location filename="../../../report/ui/ecganalysedlg.ui" line="98" />
        <source>TextLabel</source>
        <translation>電位差</translation>
    </message>
    <message>
        <location filename="../../../report/ui/ecganalysedlg.cpp" line="29" />
        <source>Highest point of the beat</source>
        <translation>1拍内の最高点</translation>
    </message>
    <message>
        <location filename="../../../report/ui/ecganalysedlg.cpp" line="30" />
        <source>Lowest point of the beat</source>
        <translation>1拍内の最低点</translation>
    </message>
    <message>
        <location filename="../../../report/ui/ecganalysedlg.cpp" line="45" />
        <location filename="../../../report/ui/ecganalysedlg.cpp" line="82" />
        <source>Hide Ruler</source>
        <translation>ルーラーを隠す</translation>
    </message>
    <message>
        <location filename="../../../report/ui/ecganalysedlg.cpp" line="82" />
        <source>Show Ruler</source>
        <translation>ルーラーを表示</translation>
    </message>
</context>
<context>
    <name>EditDlg</name>
    <message>
        <location filename="../../../report/ui/editdlg.ui" line="14" />
        <source>Edit</source>
        <translation>編集</translation>
    </message>
    <message>
        <location filename="../../../report/ui/editdlg.ui" line="43" />
        <source>Patient ID :</source>
        <translation>患者ID :</translation>
    </message>
    <message>
        <location filename="../../../report/ui/editdlg.ui" line="56" />
        <source>Name :</source>
        <translation>氏名 :</translation>
    </message>
    <message>
        <location filename="../../../report/ui/editdlg.ui" line="69" />
        <source>Gender :</source>
        <translation>性別 :</translation>
    </message>
    <message>
        <location filename="../../../report/ui/editdlg.ui" line="80" />
        <source>Male</source>
        <translation>男性</translation>
    </message>
    <message>
        <location filename="../../../report/ui/editdlg.ui" line="85" />
        <source>Female</source>
        <translation>女性</translation>
    </message>
    <message>
        <location filename="../../../report/ui/editdlg.ui" line="93" />
        <source>Birthday :</source>
        <translation>生年月日 :</translation>
    </message>
    <message>
        <location filename="../../../report/ui/editdlg.ui" line="110" />
        <source>Remarks :</source>
        <translation>備考 :</translation>
    </message>
    <message>
        <location filename="../../../report/ui/editdlg.cpp" line="26" />
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../../report/ui/editdlg.cpp" line="27" />
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>ReportHelper</name>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="282" />
        <source>bandwidth:</source>
        <translation>帯域幅:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="391" />
        <location filename="../../../report/reporthelper.cpp" line="433" />
        <location filename="../../../report/reporthelper.cpp" line="470" />
        <source>Measuring Mode:</source>
        <translation>測定モード:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="391" />
        <source>ECG Recorder</source>
        <translation>心電図レコーダー</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="392" />
        <location filename="../../../report/reporthelper.cpp" line="434" />
        <location filename="../../../report/reporthelper.cpp" line="471" />
        <source>Date/Time:</source>
        <translation>日時:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="396" />
        <location filename="../../../report/reporthelper.cpp" line="438" />
        <location filename="../../../report/reporthelper.cpp" line="479" />
        <source>Heart Rate:</source>
        <translation>心拍数:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="398" />
        <location filename="../../../report/reporthelper.cpp" line="439" />
        <location filename="../../../report/reporthelper.cpp" line="481" />
        <source>QRS:</source>
        <translation>QRS:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="400" />
        <location filename="../../../report/reporthelper.cpp" line="441" />
        <location filename="../../../report/reporthelper.cpp" line="482" />
        <source>QT:</source>
        <translation>QT:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="402" />
        <location filename="../../../report/reporthelper.cpp" line="442" />
        <location filename="../../../report/reporthelper.cpp" line="483" />
        <source>QTc:</source>
        <translation>QTc:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="406" />
        <source>ST:</source>
        <translation>ST:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="409" />
        <source>Description:</source>
        <translation>所見:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="428" />
        <location filename="../../../report/reporthelper.cpp" line="464" />
        <source>Name:</source>
        <translation>氏名:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="429" />
        <location filename="../../../report/reporthelper.cpp" line="465" />
        <source>Gender:</source>
        <translation>性別:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="430" />
        <source>Date of birth:</source>
        <translation>生年月日:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="433" />
        <source>Daily Check</source>
        <translation>デイリーチェック</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="445" />
        <location filename="../../../report/reporthelper.cpp" line="489" />
        <source>ECG:</source>
        <translation>心電図:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="448" />
        <location filename="../../../report/reporthelper.cpp" line="497" />
        <source>SpO2:</source>
        <translation>SpO2:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="463" />
        <source>Patient ID:</source>
        <translation>患者ID:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="466" />
        <source>Date of Birth:</source>
        <translation>生年月日:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="470" />
        <source>Spot Check</source>
        <translation>スポットチェック</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="488" />
        <location filename="../../../report/reporthelper.cpp" line="491" />
        <location filename="../../../report/reporthelper.cpp" line="500" />
        <source>Not applicable</source>
        <translation>未測定</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="498" />
        <source>PR:</source>
        <translation>脈拍数:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="505" />
        <source>Temperature:</source>
        <translation>体温:</translation>
    </message>
</context>
<context>
    <name>ReportViewer</name>
    <message>
        <location filename="../../../report/ui/reportviewer.ui" line="14" />
        <source>REPORT</source>
        <translation>レポート</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="27" />
        <source>Print report</source>
        <translation>レポートを印刷</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="28" />
        <source>Save as JPG file</source>
        <translation>JPG ファイルとして保存</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="29" />
        <location filename="../../../report/ui/reportviewer.cpp" line="34" />
        <source>Analysis wave</source>
        <translation>波形解析</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="30" />
        <source>Edit report</source>
        <translation>レポートを編集</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="31" />
        <source>Zoom in</source>
        <translation>拡大</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="32" />
        <source>Zoom out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="33" />
        <source>Share</source>
        <translation>共有</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="35" />
        <source>Edit information</source>
        <translation>情報を編集</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="62" />
        <source>Report</source>
        <translation>レポート</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="95" />
        <source>Printing failed</source>
        <translation>印刷できませんでした</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="100" />
        <location filename="../../../report/ui/reportviewer.cpp" line="110" />
        <source>Save As</source>
        <translation>名前を付けて保存</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="101" />
        <source>PDF File(*.pdf)</source>
        <translation>PDF ファイル(*.pdf)</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="105" />
        <source>create pdf failed</source>
        <translation>PDF ファイルを作成できませんでした</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="115" />
        <source>create jpg failed</source>
        <translation>JPG ファイルを作成できませんでした</translation>
    </message>
</context>
<context>
    <name>ReportViewerBase</name>
    <message>
        <location filename="../../../report/ui/reportviewerbase.cpp" line="81" />
        <source>The patient information could not be saved.</source>
        <translation>患者情報を保存できませんでした。</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewerbase.cpp" line="100" />
        <source>Message</source>
        <translation>メッセージ</translation>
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
<context>
    <name>SlmReportViewer</name>
    <message>
        <location filename="../../../report/ui/slmreportviewer.ui" line="14" />
        <source>Sleep Monitor Report</source>
        <translation>睡眠モニターレポート</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="26" />
        <source>Print report</source>
        <translation>レポートを印刷</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="27" />
        <source>Save as JPG file</source>
        <translation>JPG ファイルとして保存</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="28" />
        <source>Edit report</source>
        <translation>レポートを編集</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="29" />
        <source>Zoom in</source>
        <translation>拡大</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="30" />
        <source>Zoom out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="31" />
        <source>Edit information</source>
        <translation>情報を編集</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="90" />
        <source>Printing failed</source>
        <translation>印刷できませんでした</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="95" />
        <location filename="../../../report/ui/slmreportviewer.cpp" line="105" />
        <location filename="../../../report/ui/slmreportviewer.cpp" line="116" />
        <source>Save as</source>
        <translation>名前を付けて保存</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="96" />
        <source>PDF File(*.pdf)</source>
        <translation>PDF ファイル(*.pdf)</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="100" />
        <source>create pdf failed</source>
        <translation>PDF ファイルを作成できませんでした</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="110" />
        <source>create jpg failed</source>
        <translation>JPG ファイルを作成できませんでした</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="121" />
        <source>Create file failed.</source>
        <translation>ファイルを作成できませんでした。</translation>
    </message>
</context>
</TS>