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
    <name>EdfExport</name>
    <message>
        <location filename="../../../report/edfexport.cpp" line="46" />
        <source>Export EDF+</source>
        <translation>EDF+ エクスポート</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="51" />
        <source>EDF+ File(*.edf)</source>
        <translation>EDF+ ファイル(*.edf)</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="60" />
        <source>This measurement holds no samples to export.</source>
        <translation>この測定にはエクスポートできるデータがありません。</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="62" />
        <source>The measurement's date cannot be written in EDF+ (years 1985 to 2084).</source>
        <translation>この測定の日付は EDF+ に書き込めません(1985年から2084年まで)。</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="66" />
        <source>create EDF+ file failed</source>
        <translation>EDF+ ファイルを作成できませんでした</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="71" />
        <source>Invalid samples (digital minimum)</source>
        <translation>無効区間(デジタル最小値)</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="149" />
        <source>Heart rate %1/min</source>
        <translation>心拍数 %1/分</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="151" />
        <source>QRS %1 ms</source>
        <translation>QRS %1 ms</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="153" />
        <source>QT %1 ms</source>
        <translation>QT %1 ms</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="155" />
        <source>QTc %1 ms</source>
        <translation>QTc %1 ms</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="157" />
        <source>ST %1 mV</source>
        <translation>ST %1 mV</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="168" />
        <source>Total duration %1</source>
        <translation>記録時間 %1</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="169" />
        <source>SpO2 below 90%: %1 drops, %2</source>
        <translation>SpO2 90%未満: %1回, %2</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="171" />
        <source>Average SpO2 %1%</source>
        <translation>平均SpO2 %1%</translation>
    </message>
    <message>
        <location filename="../../../report/edfexport.cpp" line="173" />
        <source>Lowest SpO2 %1%</source>
        <translation>最低SpO2 %1%</translation>
    </message>
</context>
<context>
    <name>EdfExportDlg</name>
    <message>
        <location filename="../../../report/ui/edfexportdlg.cpp" line="21" />
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <location filename="../../../report/ui/edfexportdlg.cpp" line="43" />
        <source>Choose the folder for the EDF+ files</source>
        <translation>EDF+ ファイルの保存先フォルダを選択</translation>
    </message>
    <message>
        <location filename="../../../report/ui/edfexportdlg.cpp" line="52" />
        <location filename="../../../report/ui/edfexportdlg.cpp" line="111" />
        <source>Message</source>
        <translation>メッセージ</translation>
    </message>
    <message>
        <location filename="../../../report/ui/edfexportdlg.cpp" line="53" />
        <source>%1 of these files exist in the folder already. Replace them?</source>
        <translation>このうち %1 個のファイルがフォルダに既に存在します。置き換えますか?</translation>
    </message>
    <message>
        <location filename="../../../report/ui/edfexportdlg.cpp" line="92" />
        <source>%1 of %2 files written</source>
        <translation>%2 個中 %1 個のファイルを書き込みました</translation>
    </message>
    <message>
        <location filename="../../../report/ui/edfexportdlg.cpp" line="106" />
        <source>The export was cancelled.</source>
        <translation>エクスポートはキャンセルされました。</translation>
    </message>
    <message>
        <location filename="../../../report/ui/edfexportdlg.cpp" line="107" />
        <source>%1 of %2 EDF+ files were written to %3.</source>
        <translation>%2 個中 %1 個の EDF+ ファイルを %3 に書き込みました。</translation>
    </message>
    <message>
        <location filename="../../../report/ui/edfexportdlg.cpp" line="109" />
        <source>Not written:</source>
        <translation>書き込めなかったファイル:</translation>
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
        <location filename="../../../report/ui/editdlg.cpp" line="30" />
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../../report/ui/editdlg.cpp" line="31" />
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>ReportHelper</name>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="279" />
        <source>bandwidth:</source>
        <translation>帯域幅:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="393" />
        <location filename="../../../report/reporthelper.cpp" line="435" />
        <location filename="../../../report/reporthelper.cpp" line="472" />
        <source>Measuring Mode:</source>
        <translation>測定モード:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="393" />
        <source>ECG Recorder</source>
        <translation>心電図レコーダー</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="394" />
        <location filename="../../../report/reporthelper.cpp" line="436" />
        <location filename="../../../report/reporthelper.cpp" line="473" />
        <source>Date/Time:</source>
        <translation>日時:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="398" />
        <location filename="../../../report/reporthelper.cpp" line="440" />
        <location filename="../../../report/reporthelper.cpp" line="481" />
        <source>Heart Rate:</source>
        <translation>心拍数:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="400" />
        <location filename="../../../report/reporthelper.cpp" line="441" />
        <location filename="../../../report/reporthelper.cpp" line="483" />
        <source>QRS:</source>
        <translation>QRS:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="402" />
        <location filename="../../../report/reporthelper.cpp" line="443" />
        <location filename="../../../report/reporthelper.cpp" line="484" />
        <source>QT:</source>
        <translation>QT:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="404" />
        <location filename="../../../report/reporthelper.cpp" line="444" />
        <location filename="../../../report/reporthelper.cpp" line="485" />
        <source>QTc:</source>
        <translation>QTc:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="408" />
        <source>ST:</source>
        <translation>ST:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="411" />
        <source>Description:</source>
        <translation>所見:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="430" />
        <location filename="../../../report/reporthelper.cpp" line="466" />
        <source>Name:</source>
        <translation>氏名:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="431" />
        <location filename="../../../report/reporthelper.cpp" line="467" />
        <source>Gender:</source>
        <translation>性別:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="432" />
        <source>Date of birth:</source>
        <translation>生年月日:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="435" />
        <source>Daily Check</source>
        <translation>デイリーチェック</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="447" />
        <location filename="../../../report/reporthelper.cpp" line="491" />
        <source>ECG:</source>
        <translation>心電図:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="450" />
        <location filename="../../../report/reporthelper.cpp" line="499" />
        <source>SpO2:</source>
        <translation>SpO2:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="465" />
        <source>Patient ID:</source>
        <translation>患者ID:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="468" />
        <source>Date of Birth:</source>
        <translation>生年月日:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="472" />
        <source>Spot Check</source>
        <translation>スポットチェック</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="490" />
        <location filename="../../../report/reporthelper.cpp" line="493" />
        <location filename="../../../report/reporthelper.cpp" line="502" />
        <source>Not applicable</source>
        <translation>未測定</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="500" />
        <source>PR:</source>
        <translation>脈拍数:</translation>
    </message>
    <message>
        <location filename="../../../report/reporthelper.cpp" line="507" />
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
        <location filename="../../../report/ui/reportviewer.cpp" line="28" />
        <source>Print report</source>
        <translation>レポートを印刷</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="29" />
        <source>Save as JPG file</source>
        <translation>JPG ファイルとして保存</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="31" />
        <location filename="../../../report/ui/reportviewer.cpp" line="36" />
        <source>Analysis wave</source>
        <translation>波形解析</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="32" />
        <source>Edit report</source>
        <translation>レポートを編集</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="33" />
        <source>Zoom in</source>
        <translation>拡大</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="34" />
        <source>Zoom out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="35" />
        <source>Share</source>
        <translation>共有</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="37" />
        <source>Edit information</source>
        <translation>情報を編集</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="64" />
        <source>Report</source>
        <translation>レポート</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="97" />
        <source>Printing failed</source>
        <translation>印刷できませんでした</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="102" />
        <location filename="../../../report/ui/reportviewer.cpp" line="112" />
        <location filename="../../../report/ui/reportviewer.cpp" line="122" />
        <source>Save As</source>
        <translation>名前を付けて保存</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="103" />
        <source>PDF File(*.pdf)</source>
        <translation>PDF ファイル(*.pdf)</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="107" />
        <source>create pdf failed</source>
        <translation>PDF ファイルを作成できませんでした</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewer.cpp" line="117" />
        <source>create jpg failed</source>
        <translation>JPG ファイルを作成できませんでした</translation>
    </message>
</context>
<context>
    <name>ReportViewerBase</name>
    <message>
        <location filename="../../../report/ui/reportviewerbase.cpp" line="83" />
        <source>The patient information could not be saved.</source>
        <translation>患者情報を保存できませんでした。</translation>
    </message>
    <message>
        <location filename="../../../report/ui/reportviewerbase.cpp" line="102" />
        <source>Message</source>
        <translation>メッセージ</translation>
    </message>
</context>
<context>
    <name>SlmReportHelper</name>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="51" />
        <source>hour</source>
        <translation>時間</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="51" />
        <location filename="../../../report/slmreporthelper.cpp" line="52" />
        <source>minute</source>
        <translation>分</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="51" />
        <location filename="../../../report/slmreporthelper.cpp" line="52" />
        <source>second</source>
        <translation>秒</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="110" />
        <source>SPO2(%)</source>
        <translation>SpO2(%)</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="113" />
        <source>PR(/min)</source>
        <translation>脈拍数(/分)</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="146" />
        <source>drops, Total time :</source>
        <translation>回低下、合計時間 :</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="153" />
        <source>Measuring Mode:</source>
        <translation>測定モード:</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="153" />
        <source>Sleep Monitor</source>
        <translation>睡眠モニター</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="154" />
        <source>Total Duration:</source>
        <translation>記録時間:</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="155" />
        <source>Average:</source>
        <translation>平均SpO2:</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="158" />
        <source>Date/Time:</source>
        <translation>日時:</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="159" />
        <source>&lt;90% Statistics:</source>
        <translation>90%未満の統計:</translation>
    </message>
    <message>
        <location filename="../../../report/slmreporthelper.cpp" line="160" />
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
        <location filename="../../../report/ui/slmreportviewer.cpp" line="27" />
        <source>Print report</source>
        <translation>レポートを印刷</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="28" />
        <source>Save as JPG file</source>
        <translation>JPG ファイルとして保存</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="30" />
        <source>Edit report</source>
        <translation>レポートを編集</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="31" />
        <source>Zoom in</source>
        <translation>拡大</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="32" />
        <source>Zoom out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="33" />
        <source>Edit information</source>
        <translation>情報を編集</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="92" />
        <source>Printing failed</source>
        <translation>印刷できませんでした</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="97" />
        <location filename="../../../report/ui/slmreportviewer.cpp" line="107" />
        <location filename="../../../report/ui/slmreportviewer.cpp" line="118" />
        <location filename="../../../report/ui/slmreportviewer.cpp" line="128" />
        <source>Save as</source>
        <translation>名前を付けて保存</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="98" />
        <source>PDF File(*.pdf)</source>
        <translation>PDF ファイル(*.pdf)</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="102" />
        <source>create pdf failed</source>
        <translation>PDF ファイルを作成できませんでした</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="112" />
        <source>create jpg failed</source>
        <translation>JPG ファイルを作成できませんでした</translation>
    </message>
    <message>
        <location filename="../../../report/ui/slmreportviewer.cpp" line="123" />
        <source>Create file failed.</source>
        <translation>ファイルを作成できませんでした。</translation>
    </message>
</context>
</TS>