/*
 * Traps, through __builtin_trap, on every record, user and device value the database readers hand
 * back that breaks their range or key rules. fuzzReadBack walks the device tree that
 * DeviceTreeBuilder builds into a QStandardItemModel: devices, then type nodes, then user nodes.
 * For each node it runs listOf, which runs every listed record through cardOf and runs the first
 * kLookedUp records through the single-record, check and user lookups. After the tree it also
 * queries the given serials and user ids and the odd types. All reads go through db, which must
 * already hold the data the target wrote.
 */
#include "fuzzreadback.h"

#include "browser/checkdispcontroller.h"
#include "browser/devicetreebuilder.h"
#include "cards/ecgwavedata.h"
#include "cards/slmwidget.h"
#include "cards/spotwidget.h"
#include "catalogue/checkhelper.h"
#include "db/dboperator.h"
#include "device/devicefiles.h"
#include "device/devicemanager.h"
#include "device/ecgwavefile.h"

#include <QFileInfo>
#include <QStandardItemModel>

namespace {

// Types the tree never asks for, next to the real ones: a reader must refuse
// them without touching a table.
const int kOddTypes[] = {0, 3, 512, -1, 1 << 20};

void checkUser(const UserInfo& user)
{
    // sex may be -1 up to 255 and isXUser only 0 or 1; anything else traps. The text and code
    // helpers then run on the value, and their results are discarded.
    if (user.sex < -1 || user.sex > 255 || user.isXUser > 1)
        __builtin_trap();
    CheckHelper::genderText(user.sex);
    CheckHelper::genderCode(user.sex);
}

void ecgWave(const QString& folder, const QString& key)
{
    // An empty folder means DeviceFiles found no wave folder for this serial and type, so there is
    // nothing to load.
    if (folder.isEmpty())
        return;
    EcgWaveData wave;
    // A file that fails to load is a normal outcome for fuzzed data; only a loaded wave is
    // checked.
    if (!wave.load(folder + QLatin1Char('/') + key))
        return;
    const EcgWaveHeader& h = wave.header();
    EcgWaveData::hrText(h.hr);
    EcgWaveData::qrsText(h.qrs);
    EcgWaveData::qtQtcText(h.qt, h.qtc);
    EcgWaveData::stText(h.st);
    EcgWaveData::lengthText(h);
    EcgWaveData::resultText(h.result);
    CheckHelper::bandwidthText(h.filterMode);
    // A loaded wave must not report a negative sample count, or samples without a buffer.
    if (wave.sampleCount() < 0 || (wave.sampleCount() > 0 && !wave.samples()))
        __builtin_trap();
}

// What the card of this type and its delete question make of a record.
void cardOf(int type, const void* record, const QString& sn, const QString& dataDir)
{
    // Every record type is read through its leading DevDateTime; the 14-character form of that
    // time is the key that names wave files and, followed by the serial, the flow id.
    const auto* dt = static_cast<const DevDateTime*>(record);
    const QString key = CheckHelper::formatCheckTime(dt, QString());
    if (key.size() != 14 || CheckHelper::formatCheckTime(dt, QStringLiteral("/")).isEmpty())
        __builtin_trap(); // rows without a check time are skipped by the readers
    CheckDispController::deleteQuestion(type, record);
    // The wave folder depends on the serial and type only, so each case below can look in it for
    // the file named key.
    const QString folder = DeviceFiles::waveFolder(dataDir, sn, CHECKFUNC(type));
    QString lead;
    QString cable;
    int stFlag = 0;
    QString text;
    QString face;
    switch (type) {
    case FUNC_ECG:
    case FUNC_PELINDRA: {
        const auto* r = static_cast<const EcgRecord*>(record);
        CheckHelper::leadInfo(r->way, lead, cable, stFlag);
        CheckHelper::faceIcon(quint8(r->face));
        ecgWave(folder, key);
        break;
    }
    case FUNC_OXI: {
        const auto* r = static_cast<const OxiRecord*>(record);
        CheckHelper::faceIcon(quint8(r->face));
        CheckHelper::spo2ResultText(r->face);
        break;
    }
    case FUNC_TEMP: {
        const auto* r = static_cast<const TempRecord*>(record);
        CheckHelper::formatTemperature(r->temp, true);
        CheckHelper::formatTemperature(r->temp, false);
        CheckHelper::faceIcon(quint8(r->tempFace));
        break;
    }
    case FUNC_SLM: {
        const auto* r = static_cast<const SlmRecord*>(record);
        CheckHelper::slmResult(r->smile, text, face);
        SlmWidget::durationText(r->totalTime);
        SlmWidget::durationText(r->lowOxiTime);
        if (!folder.isEmpty()) {
            const auto trend = DeviceFiles::readSleepTrend(folder + QLatin1Char('/') + key, r->totalTime);
            // The trend may hold at most one entry per two seconds of totalTime. For example,
            // totalTime 3600 allows at most 1800 entries.
            if (quint32(trend.size()) > r->totalTime / 2)
                __builtin_trap();
        }
        break;
    }
    case FUNC_DAILY: {
        const auto* r = static_cast<const DailyCheckRecord*>(record);
        CheckHelper::faceIcon(quint8(r->ECGFace));
        CheckHelper::faceIcon(quint8(r->SpO2Face));
        CheckHelper::spo2ResultText(r->SpO2Face);
        ecgWave(folder, key);
        break;
    }
    case FUNC_SPOT: {
        const auto* r = static_cast<const SpotCheckRecord*>(record);
        SpotWidget::ecgMeasured(r->checkFunc);
        SpotWidget::oxiMeasured(r->checkFunc);
        SpotWidget::tempMeasured(r->checkFunc);
        EcgWaveData::hrText(r->HR);
        EcgWaveData::qrsText(r->QRS);
        EcgWaveData::resultText(r->ECGResult);
        CheckHelper::faceIcon(r->ECGFace);
        CheckHelper::faceIcon(r->OxiFace);
        CheckHelper::spo2ResultText(r->OxiFace);
        CheckHelper::faceIcon(r->tempFace);
        CheckHelper::formatTemperature(r->temp, true);
        CheckHelper::formatTemperature(r->temp, false);
        ecgWave(folder, key);
        break;
    }
    case FUNC_PEDO:
        break;
    case FUNC_NIBP: {
        const auto* r = static_cast<const NibpRecord*>(record);
        CheckHelper::bpResultText(r->sys, r->dia);
        break;
    }
    default:
        __builtin_trap(); // no list of another type holds records
    }
}

void singleRecords(DbOperator& db, int type, const QString& flowid)
{
    EcgRecord ecg;
    PelindraRecord pelindra;
    DailyCheckRecord daily;
    SpotCheckRecord spot;
    SlmRecord slm;
    // Starts true, so types without a single-record reader always pass.
    bool found = true;
    switch (type) {
    case FUNC_ECG: found = db.ecgRecord(flowid, ecg); break;
    case FUNC_PELINDRA: found = db.pelindraRecord(flowid, pelindra); break;
    case FUNC_DAILY: found = db.dailyCheckRecord(flowid, daily); break;
    case FUNC_SPOT: found = db.spotCheckRecord(flowid, spot); break;
    case FUNC_SLM: found = db.slmRecord(flowid, slm); break;
    default: break;
    }
    if (!found)
        __builtin_trap(); // listed, so it reads on its own as well
}

// Every record of a list goes through its card; the first few also through
// the lookups of its card and delete question (each a statement: all of
// them for every record would make a run slow for nothing new).
constexpr int kLookedUp = 3;

void listOf(DbOperator& db, const QString& sn, int type, const QString& userid, const QString& dataDir)
{
    CheckDispController list;
    list.setFilter(sn, type, userid);
    // A type that is not a check function must yield an empty list.
    if (!CheckHelper::isCheckFunc(type) && list.hasRecords())
        __builtin_trap();
    int lookedUp = 0;
    for (const CheckDispController::CheckEntry& entry : list.entries()) {
        if (!entry.record)
            __builtin_trap();
        cardOf(type, entry.record, sn, dataDir);
        // The post-increment lets entries 0, 1 and 2 through; from the fourth entry on only the
        // card runs.
        if (lookedUp++ >= kLookedUp)
            continue;
        const QString key = CheckHelper::formatCheckTime(static_cast<const DevDateTime*>(entry.record), QString());
        if (!db.checkExists(sn, key))
            __builtin_trap(); // the key the list deletes by names the measurement
        // The flow id is the check-time key followed by the serial, the same order as the
        // dictionary's time-and-serial texts.
        singleRecords(db, type, key + sn);
        const UserInfo patient = db.reportUser(key + sn);
        // A default patient or an owner equal to kNoUserId means there is no user, so no range
        // check applies.
        if (!patient.isDefault)
            checkUser(patient);
        const UserInfo owner = db.userOfCheck(key + sn);
        if (owner.userid != UserInfo::kNoUserId)
            checkUser(owner);
        if (entry.userid != UserInfo::kNoUserId) {
            const UserInfo user = db.user(entry.userid);
            if (!user.isDefault)
                checkUser(user);
        }
    }
}

} // namespace

void fuzzReadBack(DbOperator& db, const QString& dataDir, const QStringList& serials, const QStringList& userids)
{
    // The tree asks for the devices, their counts and their users; each of
    // its nodes is then opened as a click on it would.
    QStandardItemModel model;
    // loadAll fills the model with one top-level item per device. Each has a child per type, and
    // each type a child per user; the loops below open them in that order.
    DeviceTreeBuilder tree;
    tree.setModel(&model);
    tree.loadAll();
    QStringList listed;
    for (int d = 0; d < model.rowCount(); ++d) {
        const QStandardItem* node = model.item(d);
        const QString sn = node->data(ROLE_SN).toString();
        const DeviceInfo device = db.device(sn);
        // The tree's serial must be non-empty and must name a device row with the same serial and
        // an hwMajor between 0 and 255.
        if (sn.isEmpty() || device.sn != sn || device.hwMajor < 0 || device.hwMajor > 255)
            __builtin_trap();
        deviceManager::modelName(device.hwMajor);
        DeviceFiles::versionText(quint32(device.appVer));
        listed << sn;
        for (int t = 0; t < node->rowCount(); ++t) {
            const QStandardItem* typeNode = node->child(t);
            const int type = typeNode->data(ROLE_FUNC).toInt();
            listOf(db, sn, type, QString(), dataDir);
            for (int u = 0; u < typeNode->rowCount(); ++u) {
                const QString userid = typeNode->child(u)->data(ROLE_USERID).toString();
                if (userid.isEmpty())
                    __builtin_trap();
                listOf(db, sn, type, userid, dataDir);
            }
        }
    }
    // Each device row must appear exactly once in the tree, so both counts must be equal.
    if (db.allDevices().size() != model.rowCount())
        __builtin_trap();

    // Measurements of serial numbers without a device row, and the types of
    // no tree.
    for (const QString& sn : serials) {
        for (const CHECKFUNC type : kAllCheckFuncs) {
            db.checkFlowids(sn, type);
            // Serials already listed through the tree were opened there; only the others get their
            // lists here.
            if (!listed.contains(sn))
                listOf(db, sn, type, QString(), dataDir);
        }
    }
    // The first device in the tree, otherwise the first given serial, otherwise an empty string
    // when both lists are empty.
    const QString first = listed.value(0, serials.value(0));
    for (const int type : kOddTypes) {
        db.checkCount(first, type);
        listOf(db, first, type, QString(), dataDir);
    }
    if (!listed.isEmpty()) {
        // refreshDevice and decrementCount run only when the tree has a device to act on.
        tree.refreshDevice(first);
        for (const DbOperator::DeviceUser& user : db.deviceUsers(first, FUNC_SPOT, 1))
            tree.decrementCount(first, FUNC_SPOT, user.userid);
    }
    for (const QString& userid : userids) {
        // Each given user id is looked up whether stored or not; only a non-default result is
        // range-checked.
        const UserInfo user = db.user(userid);
        if (!user.isDefault)
            checkUser(user);
        db.userExists(userid);
    }
}
