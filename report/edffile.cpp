#include "report/edffile.h"

#include "app/base/privatefiles.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <edflib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// EDFlib keeps its open files in tables of its own, unguarded: one writer at
// a time in this process (a viewer's export and a running batch). The mutex
// also guards the scratch folder below.
QMutex g_edflibMutex;

// EDFlib's folder (0700), one for the process: a folder made and removed for
// every file cost more than the file itself in a batch of short ECGs. Made
// again when something removed it (a cleaner of /tmp).
QString scratchFolder(QString* error)
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir || !QFileInfo(dir->path()).isDir() || QFileInfo(dir->path()).isSymLink())
        dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid()) {
        *error = QStringLiteral("no temporary folder: %1").arg(dir->errorString());
        dir.reset();
        return QString();
    }
    return dir->path();
}

// Letters that keep their meaning only when spelled out.
const char* spelledOut(uint ch)
{
    switch (ch) {
    case 0x00DF: return "ss";  // ß
    case 0x00C6: return "AE";  // Æ
    case 0x00E6: return "ae";  // æ
    case 0x0152: return "OE";  // Œ
    case 0x0153: return "oe";  // œ
    case 0x00D8: return "O";   // Ø
    case 0x00F8: return "o";   // ø
    case 0x0141: return "L";   // Ł
    case 0x0142: return "l";   // ł
    case 0x0110: return "D";   // Đ
    case 0x0111: return "d";   // đ
    case 0x00D0: return "D";   // Ð
    case 0x00F0: return "d";   // ð
    case 0x00DE: return "TH";  // Þ
    case 0x00FE: return "th";  // þ
    case 0x0131: return "i";   // dotless i
    default: return nullptr;
    }
}

bool isMark(uint ch)
{
    const QChar::Category c = QChar::category(ch);
    return c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining || c == QChar::Mark_Enclosing;
}

// One character's ASCII form, or an empty text when it has none.
QByteArray asciiOf(uint ch)
{
    if (ch >= 0x20 && ch < 0x7F)
        return QByteArray(1, char(ch));
    if (QChar::isSpace(ch))
        return QByteArray(1, ' ');
    if (const char* spelled = spelledOut(ch))
        return QByteArray(spelled);
    // A compatibility decomposition turns accented letters into the letter
    // and its marks, and full-width or circled forms into plain ones.
    const QString decomposed = QString::fromUcs4(&ch, 1).normalized(QString::NormalizationForm_KD);
    QByteArray out;
    for (const uint part : decomposed.toUcs4()) {
        if (part >= 0x20 && part < 0x7F)
            out += char(part);
        else if (const char* spelledPart = spelledOut(part))
            out += spelledPart;
        else if (!isMark(part))
            return QByteArray();
    }
    return out;
}

#ifdef Q_OS_LINUX
// The whole of an open file while this lives: read, or mapped when it is
// large, so that a long recording is not copied once more on its way to
// the file (mapping a small one costs more than reading it).
class FileBytes
{
public:
    explicit FileBytes(int fd)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        if (st.st_size <= 0 || st.st_size > std::numeric_limits<int>::max()) {
            m_error = QStringLiteral("a file of %1 bytes").arg(qint64(st.st_size));
            return;
        }
        const size_t size = size_t(st.st_size);
        if (size > kMapFrom) {
            void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
            if (data == MAP_FAILED) {
                m_error = QString::fromLocal8Bit(std::strerror(errno));
                return;
            }
            m_mapped = data;
            m_size = size;
            m_bytes = QByteArray::fromRawData(static_cast<const char*>(data), int(size));
            m_valid = true;
            return;
        }
        m_bytes.resize(int(size));
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd, m_bytes.data() + done, size - done, off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("cut short");
                return;
            }
            done += size_t(n);
        }
        m_valid = true;
    }
    ~FileBytes()
    {
        m_bytes.clear();
        if (m_mapped)
            ::munmap(m_mapped, m_size);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    // Valid while this lives.
    const QByteArray& bytes() const { return m_bytes; }

private:
    static constexpr size_t kMapFrom = 1 << 20;

    QByteArray m_bytes;
    void* m_mapped = nullptr;
    size_t m_size = 0;
    bool m_valid = false;
    QString m_error;
};
#endif

int headerNumber(const QByteArray& header, int offset, int width, bool* ok)
{
    return header.mid(offset, width).trimmed().toInt(ok);
}

// Printable ASCII throughout, as most fields and annotations are.
bool isPlainAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            return false;
    }
    return true;
}

} // namespace

QByteArray EdfFile::asciiField(const QString& text)
{
    if (isPlainAscii(text))
        return text.toLatin1().simplified();
    QByteArray out;
    out.reserve(text.size());
    for (const uint ch : text.toUcs4()) {
        const QChar::Category category = QChar::category(ch);
        // Invisible characters (zero-width joiners, byte-order marks) and
        // marks of no letter carry nothing a reader could see.
        if (category == QChar::Other_Format || (category == QChar::Other_Control && !QChar::isSpace(ch))
            || isMark(ch))
            continue;
        const QByteArray ascii = asciiOf(ch);
        out += ascii.isEmpty() ? QByteArray("?") : ascii;
    }
    return out.simplified();
}

QByteArray EdfFile::annotationText(const QString& text)
{
    if (isPlainAscii(text))
        return text.toLatin1().left(kMaxAnnotationBytes);
    QByteArray out;
    for (uint ch : text.toUcs4()) {
        // Bytes 0, 20 and 21 separate the parts of an annotation list.
        if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r')
            ch = ' ';
        const QByteArray bytes = QString::fromUcs4(&ch, 1).toUtf8();
        if (out.size() + bytes.size() > kMaxAnnotationBytes)
            break;
        out += bytes;
    }
    return out;
}

int EdfFile::recordSplit(int count, int limit)
{
    if (count <= 0 || limit <= 0)
        return 0;
    for (int k = std::min(count, limit); k > 1; --k) {
        if (count % k == 0)
            return k;
    }
    return 1;
}

qint64 EdfFile::expectedSize(const QByteArray& header)
{
    bool ok = false;
    const int headerBytes = headerNumber(header, 184, 8, &ok);
    if (!ok || header.size() < headerBytes)
        return -1;
    const qint64 records = header.mid(236, 8).trimmed().toLongLong(&ok);
    if (!ok || records < 0)
        return -1;
    const int signalCount = headerNumber(header, 252, 4, &ok);
    if (!ok || signalCount <= 0 || headerBytes != 256 * (signalCount + 1))
        return -1;
    // The samples per data record of each signal follow eight earlier
    // fields of every signal: label, transducer, dimension, the four
    // ranges and the prefilter (216 bytes a signal).
    const int samplesField = 256 + signalCount * 216;
    qint64 recordBytes = 0;
    for (int i = 0; i < signalCount; ++i) {
        const int samples = headerNumber(header, samplesField + i * 8, 8, &ok);
        if (!ok || samples < 0)
            return -1;
        recordBytes += 2 * qint64(samples);
    }
    return headerBytes + records * recordBytes;
}

bool EdfFile::validate(QString* error) const
{
    auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (channels.isEmpty() || channels.size() + kMaxAnnotationSignals > EDFLIB_MAXSIGNALS)
        return refuse(QStringLiteral("no channels, or too many"));
    const int count = channels.first().samples.size();
    if (samplesPerRecord <= 0 || count == 0 || count % samplesPerRecord != 0)
        return refuse(QStringLiteral("%1 samples do not fill records of %2").arg(count).arg(samplesPerRecord));
    if (recordDuration < 100 || recordDuration > 6000000)
        return refuse(QStringLiteral("a data record of %1 x 10 us").arg(recordDuration));
    for (const Channel& c : channels) {
        if (c.samples.size() != count)
            return refuse(QStringLiteral("channels of different lengths"));
        if (c.digitalMin < -32768 || c.digitalMax > 32767 || c.digitalMin >= c.digitalMax
            || c.physicalMin == c.physicalMax)
            return refuse(QStringLiteral("the ranges of %1").arg(QString::fromLatin1(c.label)));
        // A plain loop: the compiler does it many samples at a time.
        qint16 low = c.samples.first();
        qint16 high = low;
        for (const qint16 v : c.samples) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (low < c.digitalMin || high > c.digitalMax)
            return refuse(QStringLiteral("a sample of %1 outside its digital range").arg(QString::fromLatin1(c.label)));
    }
    const QDate day = start.date();
    if (!start.isValid() || day.year() < 1985 || day.year() > 2084)
        return refuse(QStringLiteral("the start %1 lies outside the years 1985 to 2084 of EDF+")
                          .arg(start.toString(Qt::ISODate)));
    const qint64 records = count / samplesPerRecord;
    if (annotations.size() > kMaxAnnotationSignals * records)
        return refuse(QStringLiteral("%1 annotations in %2 data records").arg(annotations.size()).arg(records));
    for (const Annotation& a : annotations) {
        if (a.onset < 0)
            return refuse(QStringLiteral("an annotation before the start"));
    }
    return true;
}

bool EdfFile::writeWithEdflib(const QByteArray& localPath, QString* error) const
{
    const int channelCount = channels.size();
    const int records = channels.first().samples.size() / samplesPerRecord;
    // One annotation a data record in each annotation signal; EDFlib drops
    // what does not fit.
    const int annotationSignals = std::clamp(int((annotations.size() + records - 1) / records), 1,
                                             int(kMaxAnnotationSignals));

    const int handle = edfopen_file_writeonly(localPath.constData(), EDFLIB_FILETYPE_EDFPLUS, channelCount);
    if (handle < 0) {
        if (error)
            *error = QStringLiteral("EDFlib cannot open the file (%1)").arg(handle);
        return false;
    }
    bool ok = edf_set_datarecord_duration(handle, recordDuration) == 0
              && edf_set_number_of_annotation_signals(handle, annotationSignals) == 0;
    for (int i = 0; ok && i < channelCount; ++i) {
        const Channel& c = channels.at(i);
        ok = edf_set_samplefrequency(handle, i, samplesPerRecord) == 0
             && edf_set_digital_maximum(handle, i, c.digitalMax) == 0
             && edf_set_digital_minimum(handle, i, c.digitalMin) == 0
             && edf_set_physical_maximum(handle, i, c.physicalMax) == 0
             && edf_set_physical_minimum(handle, i, c.physicalMin) == 0
             && edf_set_label(handle, i, asciiField(QString::fromLatin1(c.label)).constData()) == 0
             && edf_set_physical_dimension(handle, i, asciiField(QString::fromLatin1(c.dimension)).constData()) == 0;
    }
    const QDate day = start.date();
    const QTime time = start.time();
    ok = ok
         && edf_set_startdatetime(handle, day.year(), day.month(), day.day(), time.hour(), time.minute(),
                                  time.second())
                == 0;
    // EDFlib writes "X" for every subfield left unset.
    const QByteArray code = asciiField(patientCode);
    const QByteArray name = asciiField(patientName);
    const QByteArray device = asciiField(equipment);
    const QByteArray additional = asciiField(recordingAdditional);
    if (ok && !code.isEmpty())
        ok = edf_set_patientcode(handle, code.constData()) == 0;
    if (ok && (sex == 0 || sex == 1))
        ok = edf_set_gender(handle, sex == 0 ? 1 : 0) == 0;
    if (ok && birthDate.isValid() && birthDate.year() >= 1800 && birthDate.year() <= 3000)
        ok = edf_set_birthdate(handle, birthDate.year(), birthDate.month(), birthDate.day()) == 0;
    if (ok && !name.isEmpty())
        ok = edf_set_patientname(handle, name.constData()) == 0;
    if (ok && !device.isEmpty())
        ok = edf_set_equipment(handle, device.constData()) == 0;
    if (ok && !additional.isEmpty())
        ok = edf_set_recording_additional(handle, additional.constData()) == 0;
    if (!ok) {
        edfclose_file(handle);
        if (error)
            *error = QStringLiteral("EDFlib refused the header");
        return false;
    }

    std::vector<short> buffer(static_cast<size_t>(samplesPerRecord));
    for (int r = 0; ok && r < records; ++r) {
        for (int i = 0; ok && i < channelCount; ++i) {
            const qint16* from = channels.at(i).samples.constData() + qint64(r) * samplesPerRecord;
            std::copy(from, from + samplesPerRecord, buffer.begin());
            ok = edfwrite_digital_short_samples(handle, buffer.data()) == 0;
        }
    }
    for (int a = 0; ok && a < annotations.size(); ++a) {
        const Annotation& note = annotations.at(a);
        ok = edfwrite_annotation_utf8(handle, note.onset, note.duration < 0 ? -1 : note.duration,
                                      annotationText(note.text).constData())
             == 0;
    }
    const bool closed = edfclose_file(handle) == 0;
    if (!ok || !closed) {
        if (error)
            *error = QStringLiteral("EDFlib could not write the samples or annotations");
        return false;
    }
    return true;
}

bool EdfFile::write(const QString& path, QString* error) const
{
    QString reason;
    const QString written = PrivateFiles::replacementPath(path);
    const bool whole = writeInPlace(written, error);
    if (!PrivateFiles::finishReplacement(written, path, whole, &reason) && whole) {
        qWarning() << "EDF+" << path << "not written:" << reason;
        if (error)
            *error = reason;
        return false;
    }
    return whole;
}

bool EdfFile::writeInPlace(const QString& path, QString* error) const
{
    if (!validate(error)) {
        qWarning() << "EDF+" << path << "not written:" << (error ? *error : QString());
        return false;
    }
    auto fail = [&](const QString& why) {
        qWarning() << "EDF+" << path << "not written:" << why;
        if (error)
            *error = why;
        return false;
    };

    // EDFlib opens files by name, following links and with the process's
    // permissions: it never sees the file the user named. That file is
    // opened here (a link, FIFO or device refused, a new file 0600) and
    // filled with what EDFlib wrote.
    QFile file;
    QString reason;
    if (!PrivateFiles::openForWriting(file, path, &reason))
        return fail(reason);
    auto discard = [&](const QString& why) {
        file.close();
        QFile::remove(path);
        return fail(why);
    };
    // EDFlib does not tell of every short write (a full disk): the header
    // says how long the file must be.
    auto fill = [&](const QByteArray& bytes) {
        if (expectedSize(bytes) != bytes.size())
            return discard(QStringLiteral("EDFlib wrote %1 bytes, the header asks for %2")
                               .arg(bytes.size())
                               .arg(expectedSize(bytes)));
        if (file.write(bytes) != bytes.size() || !file.flush())
            return discard(file.errorString());
        file.close();
        if (file.error() != QFileDevice::NoError)
            return discard(file.errorString());
        return true;
    };

#ifdef Q_OS_LINUX
    // EDFlib writes into a file that lives in memory only, reached by its
    // own name, and the file is filled from there in one write. The
    // patient's data touches no scratch file on a disk, and EDFlib's
    // reopening ("wb") cuts no file short: ext4 writes a file cut short and
    // written again to the disk when it closes, which cost more than the
    // export itself.
    const int memory = memfd_create("edf-export", MFD_CLOEXEC);
    const QString memoryName = QStringLiteral("/proc/self/fd/%1").arg(memory);
    if (memory >= 0 && QFileInfo::exists(memoryName)) {
        bool written = false;
        {
            QMutexLocker lock(&g_edflibMutex);
            written = writeWithEdflib(QFile::encodeName(memoryName), &reason);
        }
        if (!written) {
            ::close(memory);
            return discard(reason);
        }
        const FileBytes edf(memory);
        ::close(memory); // a mapping keeps the file
        if (!edf.isValid())
            return discard(QStringLiteral("cannot read EDFlib's file: %1").arg(edf.error()));
        return fill(edf.bytes());
    }
    if (memory >= 0)
        ::close(memory);
#endif

    // Elsewhere EDFlib writes into a folder of our own (0700), and the file
    // is filled from there.
    QByteArray bytes;
    {
        QMutexLocker lock(&g_edflibMutex);
        const QString folder = scratchFolder(&reason);
        if (folder.isEmpty())
            return discard(reason);
        const QString local = folder + QStringLiteral("/export.edf");
        const bool written = writeWithEdflib(QFile::encodeName(local), &reason);
        QFile scratch(local);
        if (written && scratch.open(QIODevice::ReadOnly))
            bytes = scratch.readAll();
        else if (written)
            reason = scratch.errorString();
        // The patient's data stays in the scratch folder no longer than needed.
        scratch.close();
        QFile::remove(local);
        if (bytes.isEmpty())
            return discard(reason.isEmpty() ? QStringLiteral("EDFlib wrote an empty file") : reason);
    }
    return fill(bytes);
}
